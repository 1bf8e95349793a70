/*
 * Packs MIDI events behind a byte count and unpacks them again. read checks the whole run of
 * events once through isValid and keeps a pointer into the reader's memory, so that memory must
 * stay alive and unchanged until addTo has walked it.
 */
#include "MidiEventBytes.h"
#include "LinkBytes.h"

size_t MidiEventBytes::appendEvents (LinkWriter& w, const juce::MidiBuffer& midi, size_t maxTotal,
                                     const std::function<bool (const juce::MidiMessageMetadata&)>& keep)
{
    size_t total = 0;

    for (const auto meta : midi)
    {
        if (keep && ! keep (meta))
            continue;

        auto size = eventSize (meta.numBytes);
        // Unlike a filtered event, one that does not fit ends the loop, so what was sent has no
        // gap. With maxTotal 20, two three-byte events take 18 and a third stops it.
        if (meta.numBytes <= 0 || total + size > maxTotal)
            break;

        w.writeInt32 ((int32_t) meta.samplePosition);
        w.writeUint16 ((uint16_t) meta.numBytes);
        w.writeBytes (meta.data, (size_t) meta.numBytes);
        total += size;
    }

    return total;
}

void MidiEventBytes::write (LinkWriter& w) const
{
    const auto n = juce::jmin (numBytes, maxBytes);
    w.writeInt16 ((int16_t) n);
    w.writeBytes (bytes, n);
}

bool MidiEventBytes::read (LinkReader& r)
{
    const auto count = r.readInt16();
    if (r.hasFailed() || count < 0)
        return false;

    numBytes = (size_t) count;
    bytes = r.take (numBytes);
    return bytes != nullptr && isValid (bytes, numBytes);
}

bool MidiEventBytes::isValid (const uint8_t* data, size_t size)
{
    LinkReader r (data, size);
    // Starting at 0 makes the first comparison refuse a negative position; equal positions pass.
    int32_t lastPosition = 0;

    while (r.getRemaining() > 0)
    {
        auto position = r.readInt32();
        auto length = r.readUint16();

        if (r.hasFailed() || position < lastPosition || length == 0 || r.take (length) == nullptr)
            return false;

        lastPosition = position;
    }

    return true;
}

void MidiEventBytes::addTo (juce::MidiBuffer& midi, int offset, int limit) const
{
    if (limit < 0)
        offset = 0;

    LinkReader r (bytes, numBytes);

    while (r.getRemaining() > 0)
    {
        auto position = r.readInt32();
        auto length = r.readUint16();
        auto* data = r.take (length);
        if (data == nullptr || (limit >= 0 && position >= limit))
            break;   // read is validated; events are in time order, so the rest are past the limit too

        // With offset 64 and limit 32, an event at 10 lands at 74.
        midi.addEvent (data, (int) length, (int) position + offset);
    }
}
