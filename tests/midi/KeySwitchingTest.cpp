/*
 * Runs tables of MIDI blocks through the key switch processor, which lets events pass or drops
 * them depending on which zone key was played. Each case sets parameters and then plays its blocks
 * in order on the same processor, so the on or off state carries from one block to the next. A
 * separate test checks when the default state takes effect.
 */
#include "midi/MMIDIProcessor_KeySwitching.h"
#include "ProcessorCase.h"

namespace
{
using KeySwitchingProcessor = MMIDIProcessor_KeySwitching;

class KeySwitching : public testing::TestWithParam<ProcessorCase> {};

TEST_P (KeySwitching, Events)
{
    runProcessorCase<KeySwitchingProcessor> (GetParam());
}

const std::vector<ParamEdit> switchZone { { KeySwitchingProcessor::keySwitch, 24 }, { KeySwitchingProcessor::lowZone, 35 } };
// The first list is taken by value, so switchZone stays unchanged, and the additions follow its
// entries.
std::vector<ParamEdit> with (std::vector<ParamEdit> a, const std::vector<ParamEdit>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// Note-offs pass even while the switch is off, so notes started earlier can still end. Zone key
// presses are swallowed: 24 turns the switch on, and 30, between 24 and 35, turns it off in switch
// mode but changes nothing in inverted hold. In the learning case 30 and 40 fill the two keys, and
// 60 is dropped until a later press of 30.
INSTANTIATE_TEST_SUITE_P (Cases, KeySwitching, testing::Values (
    ProcessorCase { "switch: off until the key switch, off again by another zone key", switchZone,
        { { {}, { noteOn (0, 60), controller (1, 7, 100), noteOff (2, 60) }, { noteOff (2, 60) } },
          { {}, { noteOn (0, 24), noteOn (1, 60), controller (2, 7, 1), noteOff (3, 24) },
                { noteOn (1, 60), controller (2, 7, 1), noteOff (3, 24) } },
          { {}, { noteOn (0, 30), noteOn (1, 62), pitchBend (2, 100), noteOff (3, 62), noteOff (4, 30) },
                { noteOff (3, 62), noteOff (4, 30) } } } },
    ProcessorCase { "hold normal: notes pass while the key switch is down", with (switchZone, { { KeySwitchingProcessor::type, 1 } }),
        { { {}, { noteOn (0, 60), noteOn (1, 24), noteOn (2, 61), noteOff (3, 24), noteOn (4, 62) },
                { noteOn (2, 61), noteOff (3, 24) } } } },
    ProcessorCase { "hold inverted: notes pass while the key switch is up",
        with (switchZone, { { KeySwitchingProcessor::type, 1 }, { KeySwitchingProcessor::hold, 1 } }),
        { { {}, { noteOn (0, 24), noteOn (1, 61), noteOff (2, 24), noteOn (3, 62), noteOn (4, 30), noteOn (5, 63) },
                { noteOff (2, 24), noteOn (3, 62), noteOn (5, 63) } } } },
    ProcessorCase { "default on starts active", with (switchZone, { { KeySwitchingProcessor::defaultOn, 1 } }),
        { { {}, { noteOn (0, 60), controller (1, 1, 1) }, { noteOn (0, 60), controller (1, 1, 1) } } } },
    ProcessorCase { "learning fills the key switch then the zone, and the same block uses them", {},
        { { {}, { noteOn (0, 30), noteOn (1, 40), noteOn (2, 60) }, {} },
          { {}, { noteOn (0, 30), noteOn (1, 60) }, { noteOn (1, 60) } } },
        { { KeySwitchingProcessor::keySwitch, 30 }, { KeySwitchingProcessor::lowZone, 40 } } }));

TEST (KeySwitchingState, DefaultIsTakenFromTheParameterOnlyWhenAnnounced)
{
    KeySwitchingProcessor p;
    // Writing the value alone leaves the active state untouched; setSampleRate makes the processor
    // take it over.
    p.parameters[KeySwitchingProcessor::defaultOn]->value = 1;
    EXPECT_FALSE (p.isActive());
    p.setSampleRate (44100);
    EXPECT_TRUE (p.isActive());

    // An empty block is left alone, learning included.
    juce::MidiBuffer empty;
    p.process (empty, 64, nullptr);
    EXPECT_FALSE (p.parametersChanged);
}
}
