#pragma once

#include <juce_core/juce_core.h>

/** The folders no uninstall may remove, nor any folder holding them: the home folder, the XDG user
    folders (Desktop, Documents, ... from user-dirs.dirs and their default names) and the XDG base folders
    (data, config, cache, state). */
namespace MProtectedFolders
{
    /** The absolute folders named by the XDG_*_DIR lines of a user-dirs.dirs text ("$HOME" expanded);
        the text is well-formed (MUtf8Text::decode). */
    juce::StringArray parseUserDirs (const juce::String& text, const juce::String& home);

    /** The protected folders for the current environment (HOME, XDG_* variables, user-dirs.dirs). */
    juce::StringArray current();
}
