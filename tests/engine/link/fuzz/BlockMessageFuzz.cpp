// A block message body as the engine receives it from the shell, used the way the audio server uses it.
#include "engine/link/BlockMessage.h"
#include "wire/LinkBytes.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    BlockMessage block;
    LinkReader r (data, size);
    if (! block.read (r))
        return 0;

    juce::AudioBuffer<float> buffer (juce::jmax (1, (int) block.numChannels), block.numSamples);
    for (int c = 0; c < block.numChannels; ++c)
        block.copyChannel (c, buffer.getWritePointer (c));

    for (int i = 0; i < block.changes.count; ++i)
        (void) block.changes[i].index;

    juce::MidiBuffer midi;
    block.midi.addTo (midi);
    (void) block.position.toPositionInfo();
    return 0;
}
