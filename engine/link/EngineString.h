#pragma once

#include <juce_core/juce_core.h>
#include <cstdint>

class LinkWriter;

/** A text reply on the control pipe: int16 byte count (0..1024), then that many UTF-8 bytes. */
namespace EngineString
{
    /** The UTF-8 bytes that travel for text: cut to at most 1024 bytes, never inside a character. */
    juce::String limit (const juce::String& text);

    void write (LinkWriter&, const juce::String& text);

    /** Decodes received bytes (invalid UTF-8 is replaced by the framework's rules). */
    juce::String decode (const void* bytes, int numBytes);
}
