#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <optional>

/** The one place the editor runs its menus, boxes and folder chooser. Every call waits for the answer on the
    message thread (the editor's actions happen in the order the user gave them). Tests replace the runner to
    answer menus and choosers without a window; boxes stay real modal windows that a test can dismiss through
    the modal component manager.

    The editor is shown in the shell's window, not in a window of its own: the boxes open centred over the
    window the user last clicked in (as the remote editor host found it), and before any menu, box or chooser
    opens, the hover of the editor ends (the pointer is on the dialog now). */
namespace MEditorDialogs
{
    /** Shows the menu at the mouse; the chosen item's id, 0 when dismissed. */
    int showMenu (const juce::PopupMenu& menu);

    struct Button
    {
        juce::String text;
        int result;
        juce::KeyPress key;   // or none
    };

    /** The open box's property holding its message. */
    constexpr const char* messageProperty = "message";

    /** A box with the title, message and buttons (no icon); the pressed button's result, 0 when closed. */
    int showBox (const juce::String& title, const juce::String& message, const std::vector<Button>& buttons);

    /** A box with one "OK" button (no icon). */
    void showMessage (const juce::String& title, const juce::String& message);

    /** The native folder chooser; an invalid file when cancelled. */
    juce::File chooseFolder (const juce::String& title);

    /** A box with one text field (named fieldName, labelled label, holding initialText) and the buttons
        okText (Return) and "Cancel" (Escape): the field's text when okText was pressed, none otherwise. */
    std::optional<juce::String> askText (const juce::String& title, const juce::String& message,
                                         const juce::String& fieldName, const juce::String& label,
                                         const juce::String& initialText, const juce::String& okText);

    /** The native file chooser on a folder, showing the files matching pattern: to save (asking before an
        existing file is replaced) or to open one. An invalid file when cancelled. */
    juce::File chooseFile (const juce::String& title, const juce::File& folder, const juce::String& pattern,
                           bool forSaving);

    /** A box of that size centred over the window the editor is shown in, kept inside screen (the user area of
        the display the window is on). */
    juce::Rectangle<int> centredOver (juce::Rectangle<int> window, int width, int height, juce::Rectangle<int> screen);

    /** What tests put in place of the real menu, text box and choosers; an empty function keeps the real one. */
    struct Runner
    {
        std::function<int (const juce::PopupMenu&)> menu;
        std::function<juce::File (const juce::String& title)> folder;
        std::function<std::optional<juce::String> (const juce::String& title, const juce::String& initialText)> text;
        std::function<juce::File (const juce::String& title, const juce::File& folder, const juce::String& pattern,
                                  bool forSaving)> file;
    };
    void setRunner (Runner runner);
}
