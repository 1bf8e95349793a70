#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <optional>

/** Everything the plug-in table asks the user, as replaceable functions: each starts with the real JUCE
    window or menu (MPluginListDialogs::standard) and tests put in their own answers. Every answer comes
    through a callback on the message thread; a window closed without an answer gives 0, false or nothing. */
struct MPluginListDialogs
{
    using MenuDone = std::function<void (int result)>;
    using BoolDone = std::function<void (bool ok)>;
    using TextsDone = std::function<void (std::optional<juce::StringArray> texts)>;
    using FoldersDone = std::function<void (std::optional<juce::FileSearchPath> folders)>;

    /** A popup menu at the mouse, or below target when it is given. */
    std::function<void (const juce::PopupMenu& menu, juce::Component* target, MenuDone done)> showMenu;

    /** A message box with one button; done may be empty. */
    std::function<void (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                        std::function<void()> done)> showMessage;

    /** A box with an OK and a Cancel button (empty texts: the framework's own). */
    std::function<void (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                        const juce::String& okText, const juce::String& cancelText, BoolDone done)> askOkCancel;

    /** A dialog with one text field per label ("Value1", "Value2", ...), each holding its value; "OK" gives
        the fields' texts, "CANCEL" nothing. */
    std::function<void (const juce::String& title, const juce::String& message, const juce::StringArray& labels,
                        const juce::StringArray& values, TextsDone done)> editTexts;

    /** The folder chooser: a list of folders to scan; "Scan" gives the list, "Cancel" nothing. */
    std::function<void (const juce::String& title, const juce::FileSearchPath& folders, FoldersDone done)> chooseFolders;

    /** Shows a file or folder in the desktop's file browser. */
    std::function<void (const juce::File& fileOrFolder)> openInFileBrowser;

    static MPluginListDialogs standard();
};
