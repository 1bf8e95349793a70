// The fuzz input as a file named fileName in a folder of the run's own, which is removed at exit: the
// readers under test read files, not memory.
#pragma once

#include <juce_core/juce_core.h>

inline juce::File writeFuzzInputFile (const char* fileName, const uint8_t* data, size_t size)
{
    struct ScratchFolder
    {
        ScratchFolder() : folder (juce::File::createTempFile ("mirvo-fuzz")) { folder.createDirectory(); }
        ~ScratchFolder() { folder.deleteRecursively(); }
        juce::File folder;
    };

    static const ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile (fileName);
    file.replaceWithData (data, size);
    return file;
}
