#pragma once

#include "BridgeCommand.h"

#include <juce_core/juce_core.h>

class BridgeFieldReader;
class LinkWriter;

/** The parts of a command frame that both ends encode: the frame's start with its argument, the text and
    state results, and the state argument. */
namespace BridgeCommandFrame
{
    /** '*', the letter and, for a command with an int16 argument, the argument. */
    void writeStart (LinkWriter&, BridgeCommand, int16_t argument = 0);

    /** A text result: int16 byte count, then the UTF-8 bytes without terminator, cut to 32767 bytes (never
        inside a character). */
    void writeText (LinkWriter&, const juce::String&);
    /** Reads a text result; bytes that are not UTF-8 read as an empty text. False when the count is negative
        or the bytes do not all arrive. */
    bool receiveText (BridgeFieldReader&, juce::String&, int timeOutMs);

    /** A state argument or result: int64 length, then the bytes. */
    void writeState (LinkWriter&, const void* data, size_t size);
    /** Reads a state's length and bytes into out. A length below 1 is an empty state; one above
        BridgeProtocol::maxStateBytes, or bytes that do not all arrive, fail. */
    bool receiveState (BridgeFieldReader&, juce::MemoryBlock& out, int timeOutMs);
}
