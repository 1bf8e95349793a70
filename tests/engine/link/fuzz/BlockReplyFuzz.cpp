// A block reply as the shell receives it from the engine. The first two bytes stand for the block message it
// answers (channels, samples / 4), the rest is the reply, used the way the shell uses it: MIDI moved by the
// part's offset, audio copied into the host's buffer, changes and flags read.
#include "engine/link/BlockMessage.h"
#include "wire/LinkBytes.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;

    BlockReply reply;
    reply.numChannels = data[0] % 9;
    reply.numSamples = data[1] * 4;

    LinkReader r (data + 2, size - 2);
    if (! reply.read (r))
        return 0;

    juce::AudioBuffer<float> host (juce::jmax (1, reply.numChannels), reply.numSamples + 1000);
    for (int c = 0; c < reply.numChannels; ++c)
        reply.copyChannel (c, host.getWritePointer (c, 1000));

    juce::MidiBuffer midi;
    if (reply.numSamples > 0)
        reply.midi.addTo (midi, 1000, reply.numSamples);
    else
        reply.midi.addTo (midi);

    for (int i = 0; i < reply.changes.count; ++i)
        (void) reply.changes[i].value;
    (void) (reply.flags & 0x1e);
    return 0;
}
