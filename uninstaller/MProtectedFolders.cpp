/*
 * Builds a list of absolute folder paths from environment variables, fixed names under the home
 * folder and the user-dirs.dirs file. current() gathers them and reads the file last, passing its
 * decoded text to parseUserDirs. Relative values are dropped on the way, and a file that cannot be
 * read adds nothing, leaving the rest of the list intact.
 */
#include "MProtectedFolders.h"
#include "platform/MFileReader.h"

#include "MUtf8Text.h"

namespace
{
    juce::String absolutePathFromEnv (const char* name)
    {
        // A relative value counts as unset; current() clears out the resulting empty string.
        const auto value = juce::SystemStats::getEnvironmentVariable (name, {});
        return value.startsWithChar ('/') ? value : juce::String();
    }

    /** The value of one shell assignment: "..." with backslash escapes, or a bare word. */
    juce::String unquote (const juce::String& value)
    {
        if (! value.startsWithChar ('"'))
            return value.upToFirstOccurrenceOf (" ", false, false);

        juce::String result;
        for (auto p = value.getCharPointer() + 1; ! p.isEmpty(); ++p)
        {
            auto c = *p;
            if (c == '"')
                return result;
            // The escaped character is taken as it is, so "a\"b" gives a"b and the inner quote
            // does not end the value.
            if (c == '\\' && ! (p + 1).isEmpty())
                c = *++p;
            result += juce::String::charToString (c);
        }
        return {};   // no closing quote: not a value
    }
}

juce::StringArray MProtectedFolders::parseUserDirs (const juce::String& text, const juce::String& home)
{
    juce::StringArray folders;
    for (auto line : juce::StringArray::fromLines (text))
    {
        line = line.trim();
        const auto name = line.upToFirstOccurrenceOf ("=", false, false);
        if (! line.containsChar ('=') || ! name.startsWith ("XDG_") || ! name.endsWith ("_DIR"))
            continue;

        auto value = unquote (line.fromFirstOccurrenceOf ("=", false, false));
        // "$HOME" is five characters: with home /home/u, "$HOME/Music" keeps "/Music" and becomes
        // /home/u/Music. "$HOMEX/a" does not match and is dropped below.
        if (value == "$HOME" || value.startsWith ("$HOME/"))
            value = home + value.substring (5);
        if (value.startsWithChar ('/'))
            folders.addIfNotAlreadyThere (value);
    }
    return folders;
}

juce::StringArray MProtectedFolders::current()
{
    const auto home = absolutePathFromEnv ("HOME");
    juce::StringArray folders;
    if (home.isNotEmpty())
    {
        folders.add (home);
        for (auto* name : { "Desktop", "Documents", "Downloads", "Music", "Pictures", "Public", "Templates",
                            "Videos", ".local", ".local/share", ".local/state", ".config", ".cache" })
            folders.add (home + "/" + name);
    }
    for (auto* variable : { "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" })
        folders.addIfNotAlreadyThere (absolutePathFromEnv (variable));

    auto configHome = absolutePathFromEnv ("XDG_CONFIG_HOME");
    if (configHome.isEmpty() && home.isNotEmpty())
        configHome = home + "/.config";
    if (configHome.isNotEmpty())
    {
        const juce::File userDirs (configHome + "/user-dirs.dirs");
        // A config file of a few lines: a huge one, a FIFO or a device is not read (links are: dotfile managers).
        juce::MemoryBlock bytes;
        if (MFileReader::read (userDirs, { 65535, MFileReader::Links::follow }, bytes).wasOk())
            folders.addArray (parseUserDirs (MUtf8Text::decode (static_cast<const char*> (bytes.getData()), bytes.getSize()),
                                             home));
    }
    // Unset variables left an empty string, and the file may name the default folders again. Paths
    // that differ only in case stay separate.
    folders.removeEmptyStrings();
    folders.removeDuplicates (false);
    return folders;
}
