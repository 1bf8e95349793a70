#include "MEditorDialogs.h"

// The synchronous forms below (PopupMenu::show, runModalLoop, FileChooser::browseForDirectory) need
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
    // show() is not const; the caller's menu stays as it was.
    auto copy = menu;
    return copy.show();
}

int showBox (const juce::String& title, const juce::String& message, const std::vector<Button>& buttons)
{
    juce::AlertWindow box (title, message, juce::MessageBoxIconType::NoIcon);
    for (const auto& button : buttons)
        box.addButton (button.text, button.result, button.key);
    return box.runModalLoop();
}

void showMessage (const juce::String& title, const juce::String& message)
{
    showBox (title, message, { { "OK", 1, juce::KeyPress (juce::KeyPress::returnKey) } });
}

juce::File chooseFolder (const juce::String& title)
{
    if (auto& run = currentRunner().folder)
        return run (title);
    juce::FileChooser chooser (title);
    return chooser.browseForDirectory() ? chooser.getResult() : juce::File();
}

void setRunner (Runner runner)
{
    currentRunner() = std::move (runner);
}
}
