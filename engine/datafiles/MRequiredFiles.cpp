/*
 * Checks a list of required paths against the disk: readLines splits the bytes into lines, and
 * findFirstMissing passes each one through getRequiredPath and stops at the first path that does
 * not exist.
 */
#include "MRequiredFiles.h"
#include "platform/MUtf8.h"

namespace MRequiredFiles
{
bool readLines (const juce::MemoryBlock& bytes, juce::StringArray& lines)
{
    // Cleared first, so a rejected list leaves no earlier lines behind.
    lines.clear();
    if (! MUtf8::isValid (bytes.getData(), bytes.getSize()))
        return false;
    lines.addLines (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize()));
    return true;
}

juce::String getRequiredPath (const juce::String& line, const juce::String& dataFolder,
                              const juce::String& skinName, bool is32BitEngine)
{
    if (line.length() < 4)
        return {};
    // A 4-character line gives a 4-character prefix here, which matches no tag.
    const auto prefix = line.substring (0, 5);
    if (prefix != "{ANY}" && prefix != (is32BitEngine ? "{W32}" : "{W64}"))
        return {};

    // The lists are written with Windows separators; convert before expanding so that a "\" inside the
    // data folder's own name stays as it is.
    return line.substring (5)
               .replaceCharacter ('\\', juce::File::getSeparatorChar())
               .replace ("{DATA}", dataFolder)
               .replace ("{SKIN}", skinName);
}

juce::String findFirstMissing (const juce::StringArray& lines, const juce::String& dataFolder,
                               const juce::String& skinName, bool is32BitEngine)
{
    const juce::File base (dataFolder);
    for (const auto& line : lines)
    {
        const auto path = getRequiredPath (line, dataFolder, skinName, is32BitEngine);
        // A bare "{ANY}" is skipped here too, as nothing follows its prefix.
        if (path.isEmpty())
            continue;
        // A relative path counts from the data folder; an existing folder passes as well as a
        // file.
        const auto file = juce::File::isAbsolutePath (path) ? juce::File (path) : base.getChildFile (path);
        if (! file.exists())
            return path;
    }
    return {};
}
}
