#pragma once

#include <juce_core/juce_core.h>

/** Replaces a stored file whole: the bytes go into a hidden temporary file beside it, which is checked (opened,
    written, flushed, of the right size: a full disk does not flag a short write) and only then moved over the
    target. A failed write leaves the old file as it was. */
namespace MFileWriter
{
    bool replaceWithData (const juce::File& target, const void* data, size_t numBytes);
}
