#pragma once

#include <juce_core/juce_core.h>

/** Replaces a stored file whole: the bytes go into a hidden temporary file beside it, which is checked (opened,
    written, flushed, of the right size: a full disk does not flag a short write) and only then moved over the
    target. A failed write leaves the old file as it was and no new one, not even an empty one. */
namespace MFileWriter
{
    bool replaceWithData (const juce::File& target, const void* data, size_t numBytes);

    /** replaceWithData, saying why it failed ("No space left on device"); empty when the file was replaced. */
    juce::String replace (const juce::File& target, const void* data, size_t numBytes);

    /** For tests, which cannot fill a disk: while one exists, every write fails after its temporary file was
        made, as a write to a full disk does, with the error's text. */
    class ScopedFailure
    {
    public:
        explicit ScopedFailure (int errorNumber);
        ~ScopedFailure();
        JUCE_DECLARE_NON_COPYABLE (ScopedFailure)
    };
}
