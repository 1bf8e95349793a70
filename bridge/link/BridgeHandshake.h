#pragma once

#include <juce_core/juce_core.h>
#include <functional>

class BridgeFieldReader;
class LinkWriter;

/** What the bridge tells the engine once it has loaded the plug-in, on the stream pipe: uint8 capability
    bits, int16 parameter count, int16 program count (both read as unsigned), int64 name block size, and the
    name block, a zlib stream of the parameters' names and labels (alternating, 0-terminated UTF-8) followed
    by the program names. */
struct BridgeHandshake
{
    uint8_t capabilityFlags = 0;
    // The presets the engine keeps for fields that never arrive.
    int numParameters = 9999, numPrograms = 9999;
    juce::StringArray parameterNames, parameterLabels, programNames;

    bool hasEditor() const noexcept;
    bool acceptsMidi() const noexcept;
    bool producesMidi() const noexcept;

    /** Writes every field; names missing from the arrays go as empty texts. Counts are limited to 65535. */
    void write (LinkWriter&) const;

    /** Reads a handshake. The first byte is awaited with reads of the engine's field time-out for as long as
        keepWaiting() says so (at most BridgeTimeOuts::engineHandshakeWaitMs); each later field within its
        own. False when a field does not arrive whole, the name block's size is outside the format or the
        block does not hold the names the counts promise; the fields read up to then keep what they got, the
        rest their presets. */
    bool receive (BridgeFieldReader&, const std::function<bool()>& keepWaiting);

    /** The name block for the given texts (each array as long as its count). */
    static juce::MemoryBlock makeNameBlock (const juce::StringArray& names, const juce::StringArray& labels,
                                            const juce::StringArray& programs, int numParameters, int numPrograms);

    /** Fills the names from a name block; false when it does not inflate or holds fewer texts than the
        counts need. Texts that are not UTF-8 read as empty. */
    bool readNameBlock (const void* data, size_t size);
};
