#include "MEditorDialogs.h"
#include "MEditorHost.h"
#include "platform/MUserMessages.h"
#include "platform/MWindowFocus.h"

// The synchronous forms below (runModalLoop, FileChooser::browseFor...) need JUCE_MODAL_LOOPS_PERMITTED, which
// cmake/MirvoJuce.cmake sets to 1: the editor's actions must happen in the order the user gave them, so each
// one waits for its answer.
//
// Every menu, box and chooser is given the input focus as soon as it is on the screen: the user clicked in the
// shell's window, another process's, and a framework menu in a process without a focused window closes itself
// at once (MWindowFocus).
namespace MEditorDialogs
{
namespace
{
    Runner& currentRunner()
    {
        static Runner runner;
        return runner;
    }

    /** The editor's hover ends: a value label or a highlight would otherwise stay in the frames the shell
        shows, as the pointer on the dialog gives the editor no exit. */
    void dialogOpens()
    {
        if (auto* host = MEditorHost::getCurrent())
            host->dialogOpens();
    }

    /** Over the shell's window rather than in the middle of the screen; where it is not known, the box stays
        where the framework puts it. */
    void placeOverShownWindow (juce::Component& box)
    {
        auto* host = MEditorHost::getCurrent();
        const auto shown = host != nullptr ? host->getShownWindowBounds() : std::nullopt;
        if (! shown.has_value())
            return;
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (*shown);
        box.setBounds (centredOver (*shown, box.getWidth(), box.getHeight(), display != nullptr ? display->userArea : *shown));
    }

    /** Shows the box, gives it the focus (its text field, when it has one, takes the keys) and waits for its
        answer. */
    int runBox (juce::AlertWindow& box, juce::Component* field = nullptr)
    {
        dialogOpens();
        placeOverShownWindow (box);
        // A box that wants the keys itself would take them back from its field whenever its window gains
        // the focus; its buttons' keys still reach it through the field.
        if (field != nullptr)
            box.setWantsKeyboardFocus (false);
        box.enterModalState (true);
        MWindowFocus::takeWhenShown (box, field);
        return box.runModalLoop();
    }
}

juce::Rectangle<int> centredOver (juce::Rectangle<int> window, int width, int height, juce::Rectangle<int> screen)
{
    return juce::Rectangle<int> (width, height).withCentre (window.getCentre()).constrainedWithin (screen);
}

int showMenu (const juce::PopupMenu& menu)
{
    dialogOpens();
    if (auto& run = currentRunner().menu)
        return run (menu);
    // Without a display the framework's windows crash: every dialog then ends as if cancelled.
    if (! MUserMessages::canShowWindows())
        return 0;
    // Opened without waiting, so it has the focus before its first look at it; then waited for as show()
    // does. The menu is not const to the framework; the caller's stays as it was.
    auto copy = menu;
    copy.showMenuAsync (juce::PopupMenu::Options());
    auto* window = juce::Component::getCurrentlyModalComponent();
    if (window == nullptr)
        return 0;
    MWindowFocus::holdWhileShown (*window);
    return window->runModalLoop();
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
    return runBox (box);
}

std::optional<juce::String> askText (const juce::String& title, const juce::String& message,
                                     const juce::String& fieldName, const juce::String& label,
                                     const juce::String& initialText, const juce::String& okText)
{
    if (auto& run = currentRunner().text)
    {
        dialogOpens();
        return run (title, initialText);
    }

    if (! MUserMessages::canShowWindows())
        return std::nullopt;

    juce::AlertWindow box (title, message, juce::MessageBoxIconType::NoIcon);
    box.addTextEditor (fieldName, initialText, label);
    box.addButton (okText, 1, juce::KeyPress (juce::KeyPress::returnKey));
    box.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    box.getProperties().set (messageProperty, message);
    if (runBox (box, box.getTextEditor (fieldName)) != 1)
        return std::nullopt;
    return box.getTextEditorContents (fieldName);
}

juce::File chooseFile (const juce::String& title, const juce::File& folder, const juce::String& pattern,
                       bool forSaving)
{
    dialogOpens();
    if (auto& run = currentRunner().file)
        return run (title, folder, pattern, forSaving);

    if (! MUserMessages::canShowWindows())
        return {};

    juce::FileChooser chooser (title, folder, pattern);
    const MWindowFocus::ForNewWindows focus;
    const bool chosen = forSaving ? chooser.browseForFileToSave (true) : chooser.browseForFileToOpen();
    return chosen ? chooser.getResult() : juce::File();
}

void showMessage (const juce::String& title, const juce::String& message)
{
    showBox (title, message, { { "OK", 1, juce::KeyPress (juce::KeyPress::returnKey) } });
}

juce::File chooseFolder (const juce::String& title)
{
    dialogOpens();
    if (auto& run = currentRunner().folder)
        return run (title);
    if (! MUserMessages::canShowWindows())
        return {};
    juce::FileChooser chooser (title);
    const MWindowFocus::ForNewWindows focus;
    return chooser.browseForDirectory() ? chooser.getResult() : juce::File();
}

void setRunner (Runner runner)
{
    currentRunner() = std::move (runner);
}
}
