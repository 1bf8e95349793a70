/*
 * Runs tables of MIDI blocks through a filter that passes notes by key and velocity and leaves
 * controllers alone. The cases also cover learning the key zone, and releasing passed notes when a
 * parameter changes or the processor is reset.
 */
#include "midi/MMIDIProcessor_KeyVelSplit.h"
#include "ProcessorCase.h"

namespace
{
using KeyVelSplitProcessor = MMIDIProcessor_KeyVelSplit;

class KeyVelSplit : public testing::TestWithParam<ProcessorCase> {};

TEST_P (KeyVelSplit, Events)
{
    runProcessorCase<KeyVelSplitProcessor> (GetParam());
}

// The velocity zone applies to note-offs as well, so one with velocity 70 passes a lower limit of
// 64. In the learning case 50 sets the low end without passing, while 70 sets the high end and
// passes. In the release case both notes end at sample 0, each on its own channel, and the later
// reset releases only 62 because 60 and 61 are already done.
INSTANTIATE_TEST_SUITE_P (Cases, KeyVelSplit, testing::Values (
    ProcessorCase { "velocity zone: a note-off with velocity 0 is removed", { { KeyVelSplitProcessor::velocityLow, 64 } },
        { { {}, { noteOn (0, 60, 100), noteOff (1, 60), noteOnZero (2, 60), noteOn (3, 61, 30), noteOff (4, 61, 1, 70) },
                { noteOn (0, 60, 100), noteOff (4, 61, 1, 70) } } } },
    ProcessorCase { "key zone ends are included", { { KeyVelSplitProcessor::keyLow, 48 }, { KeyVelSplitProcessor::keyHigh, 72 } },
        { { {}, { noteOn (0, 47), noteOn (1, 48), noteOn (2, 72), noteOn (3, 73), controller (4, 1, 1) },
                { noteOn (1, 48), noteOn (2, 72), controller (4, 1, 1) } } } },
    ProcessorCase { "learning fills low then high", { { KeyVelSplitProcessor::keyLow, -1 }, { KeyVelSplitProcessor::keyHigh, -1 } },
        { { {}, { noteOn (0, 50), noteOn (1, 70), noteOn (2, 60), noteOn (3, 71) },
                { noteOn (1, 70), noteOn (2, 60) } } },
        { { KeyVelSplitProcessor::keyLow, 50 }, { KeyVelSplitProcessor::keyHigh, 70 } } },
    ProcessorCase { "a change or reset releases what passed, once", {},
        { { {}, { noteOn (0, 60), noteOn (1, 61, 9, 2) }, { noteOn (0, 60), noteOn (1, 61, 9, 2) } },
          { { { KeyVelSplitProcessor::velocityHigh, 127 } }, { noteOff (4, 60) }, { noteOff (0, 60), noteOff (0, 61, 2), noteOff (4, 60) } },
          { {}, { noteOn (2, 62) }, { noteOn (2, 62) } },
          { {}, {}, { noteOff (0, 62) }, true } } }));
}
