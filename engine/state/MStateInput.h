#pragma once

#include "wire/LinkBytes.h"

/** Reads the numbers and strings of a state blob from memory and never past its end (the link's bounded
    reader underneath). A read beyond the end or a string without its closing zero makes the input fail for
    good; a failed input returns zeros and empty strings, so a parser checks ok() before it trusts what it
    read. */
class MStateInput
{
public:
    MStateInput (const void* data, size_t size) noexcept : reader (data, size) {}

    bool ok() const noexcept          { return ! failed && ! reader.hasFailed(); }
    size_t remaining() const noexcept { return ok() ? reader.getRemaining() : 0; }

    juce::int32 readInt32() noexcept  { return reader.readInt32(); }
    juce::int64 readInt64() noexcept  { return reader.readInt64(); }
    /** The float as stored, which may be any bit pattern: the parser decides what a value may be. */
    float readFloat() noexcept        { return reader.readFloat32(); }
    /** Any byte but zero is true. */
    bool readBool() noexcept          { return reader.readBool(); }
    /** UTF-8 up to its closing zero; bytes that are not UTF-8 fail the input. */
    juce::String readString();
    /** Replaces the block's content with the next size bytes. */
    void readBytes (juce::MemoryBlock& destination, size_t size);

    /** A count stored as int64 whose elements take at least minimumBytes each: it fails the input when it is
        negative or more than the remaining bytes could hold. */
    int readCount (size_t minimumBytes) noexcept;

private:
    LinkReader reader;
    bool failed = false;
};
