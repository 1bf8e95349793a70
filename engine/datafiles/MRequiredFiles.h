#pragma once

#include <juce_core/juce_core.h>

/** The rules of "Required File.xml": plain text, one prefixed path per line. */
namespace MRequiredFiles
{
    /** The list's lines from its bytes; false for bytes that are no UTF-8 text (JUCE's decoding of a cut or
        stray sequence reads past the text). */
    bool readLines (const juce::MemoryBlock& bytes, juce::StringArray& lines);

    /** The path a line names ("{DATA}" and then "{SKIN}" expanded, "\" read as a path separator), or an
        empty text when the line is skipped: shorter than 4 characters or a prefix other than "{ANY}" and
        the engine's own ("{W64}", in the 32-bit engine "{W32}"). */
    juce::String getRequiredPath (const juce::String& line, const juce::String& dataFolder,
                                  const juce::String& skinName, bool is32BitEngine);

    /** The first required path that does not exist, or an empty text. */
    juce::String findFirstMissing (const juce::StringArray& lines, const juce::String& dataFolder,
                                   const juce::String& skinName, bool is32BitEngine);
}
