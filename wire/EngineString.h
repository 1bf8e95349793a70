#pragma once

#include <juce_core/juce_core.h>
#include <cstdint>

class LinkWriter;
class LinkReader;

/** A text reply on the control pipe: int16 byte count (0..1024), then that many UTF-8 bytes. */
struct EngineString
{
    juce::String text;

    /** The UTF-8 bytes that travel for text: cut to at most 1024 bytes, never inside a character. */
    static juce::String limit (const juce::String& text);

    void write (LinkWriter&) const;

    /** Reads the count and the bytes. False when the count is outside 0..1024 or the bytes are short; bytes
        that are not valid UTF-8 are consumed and read as an empty text. */
    bool read (LinkReader&);
};
