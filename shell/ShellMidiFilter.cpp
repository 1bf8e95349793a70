#include "ShellMidiFilter.h"
#include "wire/MidiEventBytes.h"

bool ShellMidiFilter::keep (const juce::uint8* data, int numBytes) noexcept
{
    if (numBytes < 2 || (data[0] & 0xf0) != 0xb0)
        return true;

    // All sound off and all notes off are the host's panic, which the engine acts on; the other channel
    // mode messages it would take for ordinary controllers.
    const int controller = data[1];
    if (controller == 120 || controller == 123)
        return true;
    return ! ((controller >= 98 && controller <= 101) || controller >= 120);
}

void ShellMidiFilter::copyBlockPart (const juce::MidiBuffer& source, int start, int numSamples,
                                     juce::MidiBuffer& dest, size_t maxBytes)
{
    dest.clear();
    size_t total = 0;

    for (auto it = source.findNextSamplePosition (start); it != source.cend(); ++it)
    {
        const auto meta = *it;
        if (meta.samplePosition >= start + numSamples)
            break;

        if (meta.numBytes <= 0 || ! keep (meta.data, meta.numBytes))
            continue;

        total += MidiEventBytes::eventSize (meta.numBytes);
        if (total > maxBytes)
            break;

        dest.addEvent (meta.data, meta.numBytes, meta.samplePosition - start);
    }
}
