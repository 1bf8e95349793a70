#include "MEditorDialogs.h"
#include "MUserMessages.h"

// The synchronous forms below (PopupMenu::show, runModalLoop, FileChooser::browseFor...) need
// JUCE_MODAL_LOOPS_PERMITTED, which cmake/MirvoJuce.cmake sets to 1: the editor's actions must happen in the
// order the user gave them, so each one waits for its answer.
namespace MEditorDialogs
{
namespace
{
    Runner& currentRunner()
    {
        static Runner runner;
        return runner;
    }
}

int showMenu (const juce::PopupMenu& menu)
{
    if (auto& run = currentRunner().menu)
        return run (menu);
    // Without a display the framework's windows crash: every dialog then ends as if cancelled.
    if (! MUserMessages::canShowWindows())
        return 0;
    // show() is not const; the caller's menu stays as it was.
    auto copy = menu;
    return copy.show();
}

int showBox (const juce::String& title, const juce::String& message, const std::vector<Button>& buttons)
{
    if (! MUserMessages::canShowWindows())
    {
        MUserMessages::log (title, message);
        return 0;
    }

    juce::AlertWindow box (title, message, juce::MessageBoxIconType::NoIcon);
    for (const auto& button : buttons)
        box.addButton (button.text, button.result, button.key);
    // AlertWindow keeps its message private; whoever looks at the open box (a test) reads it here.
    box.getProperties().set (messageProperty, message);
    return box.runModalLoop();
}

std::optional<juce::String> askText (const juce::String& title, const juce::String& message,
                                     const juce::String& fieldName, const juce::String& label,
                                     const juce::String& initialText, const juce::String& okText)
{
    if (auto& run = currentRunner().text)
        return run (title, initialText);

    if (! MUserMessages::canShowWindows())
        return std::nullopt;

    juce::AlertWindow box (title, message, juce::MessageBoxIconType::NoIcon);
    box.addTextEditor (fieldName, initialText, label);
    box.addButton (okText, 1, juce::KeyPress (juce::KeyPress::returnKey));
    box.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    box.getProperties().set (messageProperty, message);
    if (box.runModalLoop() != 1)
        return std::nullopt;
    return box.getTextEditorContents (fieldName);
}

juce::File chooseFile (const juce::String& title, const juce::File& folder, const juce::String& pattern,
                       bool forSaving)
{
    if (auto& run = currentRunner().file)
        return run (title, folder, pattern, forSaving);

    if (! MUserMessages::canShowWindows())
        return {};

    juce::FileChooser chooser (title, folder, pattern);
    const bool chosen = forSaving ? chooser.browseForFileToSave (true) : chooser.browseForFileToOpen();
    return chosen ? chooser.getResult() : juce::File();
}

void showMessage (const juce::String& title, const juce::String& message)
{
    showBox (title, message, { { "OK", 1, juce::KeyPress (juce::KeyPress::returnKey) } });
}

juce::File chooseFolder (const juce::String& title)
{
    if (auto& run = currentRunner().folder)
        return run (title);
    if (! MUserMessages::canShowWindows())
        return {};
    juce::FileChooser chooser (title);
    return chooser.browseForDirectory() ? chooser.getResult() : juce::File();
}

void setRunner (Runner runner)
{
    currentRunner() = std::move (runner);
}
}
