/*
 * Turns a MIDI buffer into a flat run of events and back. Reading goes over the same bytes twice,
 * first to check them and then to add them, so a bad event late in the data cannot leave the
 * buffer half filled.
 */
#include "MidiEventBytes.h"
#include "LinkBytes.h"

size_t MidiEventBytes::write (LinkWriter& w, const juce::MidiBuffer& midi, size_t maxBytes,
                              const std::function<bool (const juce::MidiMessageMetadata&)>& keep)
{
    size_t total = 0;

    for (const auto meta : midi)
    {
        if (keep && ! keep (meta))
            continue;

        auto size = eventSize (meta.numBytes);
        // The run ends at the first event that does not fit, even if a later one would: with
        // maxBytes 20, 3-byte messages take 9 each, so two go out (18) and the third would reach
        // 27.
        if (meta.numBytes <= 0 || total + size > maxBytes)
            break;

        w.writeInt32 ((int32_t) meta.samplePosition);
        w.writeUint16 ((uint16_t) meta.numBytes);
        w.writeBytes (meta.data, (size_t) meta.numBytes);
        total += size;
    }

    return total;
}

bool MidiEventBytes::isValid (const uint8_t* bytes, size_t numBytes)
{
    LinkReader r (bytes, numBytes);
    int32_t lastPosition = 0;

    while (r.getRemaining() > 0)
    {
        auto position = r.readInt32();
        auto length = r.readUint16();

        // Equal positions pass, so simultaneous events are kept; starting from 0 rejects negative
        // ones.
        if (r.hasFailed() || position < lastPosition || length == 0 || r.take (length) == nullptr)
            return false;

        lastPosition = position;
    }

    return true;
}

bool MidiEventBytes::readInto (juce::MidiBuffer& midi, const uint8_t* bytes, size_t numBytes)
{
    if (! isValid (bytes, numBytes))
        return false;

    LinkReader r (bytes, numBytes);

    while (r.getRemaining() > 0)
    {
        auto position = r.readInt32();
        auto length = r.readUint16();
        midi.addEvent (r.take (length), (int) length, (int) position);
    }

    return true;
}
