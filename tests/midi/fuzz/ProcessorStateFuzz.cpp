// A processor's state blob comes back from saved projects: any bytes must restore safely, and what is restored must
// save and restore to the same bytes. The first byte picks the processor, the rest is the blob.
#include "midi/MMIDIProcessor.h"
#include "midi/MidiProcessorFactory.h"

#include <cstdlib>

namespace
{
juce::MidiBuffer someEvents()
{
    juce::MidiBuffer midi;
    const uint8_t events[][3] = { { 0x90, 36, 100 }, { 0x90, 60, 90 }, { 0xb0, 1, 64 }, { 0x80, 36, 0 },
                                  { 0x90, 37, 0 }, { 0xe0, 0, 64 }, { 0x91, 127, 127 } };
    int position = 0;
    for (auto& e : events)
        midi.addEvent (e, 3, (position += 9) % 64);
    return midi;
}

std::unique_ptr<MMIDIProcessor> make (uint8_t selector)
{
    juce::StringArray names;
    getMidiProcessorNames (names);
    std::unique_ptr<MMIDIProcessor> p;
    createMidiProcessor (names[selector % names.size()], p, 0);
    return p;
}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    auto p = make (data[0]);
    p->setSampleRate (48000);
    p->setState (data + 1, (int) (size - 1));

    juce::MemoryBlock saved;
    p->getState (saved);
    auto copy = make (data[0]);
    copy->setSampleRate (48000);
    copy->setState (saved.getData(), (int) saved.getSize());
    juce::MemoryBlock again;
    copy->getState (again);
    if (again != saved)
        std::abort();

    for (int i = -1; i <= p->getNumParameters(); ++i)
        (void) p->getParameterText (i);

    juce::AudioBuffer<float> control (1, 64);
    for (int block = 0; block < 3; ++block)
    {
        auto midi = someEvents();
        p->process (midi, 64, &control);
        if (block == 1)
            p->reset();
    }
    return 0;
}
