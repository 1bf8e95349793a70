/*
 * Checks which note-ons the round robin processor lets through. The table rows go through
 * runProcessorCase, which sets the sample rate before the first block. The last test calls
 * processBlock on a processor that has had neither a sample rate nor a reset.
 */
#include "midi/MMIDIProcessor_RoundRobin.h"
#include "ProcessorCase.h"

namespace
{
using RoundRobinProcessor = MMIDIProcessor_RoundRobin;

class RoundRobin : public testing::TestWithParam<ProcessorCase> {};

TEST_P (RoundRobin, Events)
{
    runProcessorCase<RoundRobinProcessor> (GetParam());
}

// In the first row the note-ons count 1 to 6, so with slot 2 of 3 notes 61 and 64 pass. Note-offs
// are not matched to them: the one for 60 passes although its note-on was removed.
INSTANTIATE_TEST_SUITE_P (Cases, RoundRobin, testing::Values (
    ProcessorCase { "slot 2 of 3 passes the 2nd and 5th note-on", { { RoundRobinProcessor::slot, 2 }, { RoundRobinProcessor::total, 3 } },
        { { {}, { noteOn (0, 60), noteOn (1, 61), noteOff (2, 60), noteOn (3, 62), noteOn (4, 63), noteOn (5, 64),
                  controller (6, 1, 1), noteOn (7, 65) },
                { noteOn (1, 61), noteOff (2, 60), noteOn (5, 64), controller (6, 1, 1) } } } },
    ProcessorCase { "the reset button restarts the count and springs back", { { RoundRobinProcessor::slot, 1 }, { RoundRobinProcessor::total, 2 } },
        { { {}, { noteOn (0, 60), noteOn (1, 61) }, { noteOn (0, 60) } },
          { { { RoundRobinProcessor::resetButton, 1 } }, { noteOn (0, 62), noteOn (1, 63) }, { noteOn (0, 62) } } },
        { { RoundRobinProcessor::resetButton, 0 } } }));

TEST (RoundRobinStart, BeforeAnyResetTheFirstNoteOnIsRemoved)
{
    RoundRobinProcessor p;
    EXPECT_EQ (processBlock (p, { noteOn (0, 60), noteOn (1, 61), noteOn (2, 62) }, 64),
               (MidiEvents { noteOn (1, 61), noteOn (2, 62) }));
    p.reset();
    EXPECT_EQ (processBlock (p, { noteOn (0, 60) }, 64), (MidiEvents { noteOn (0, 60) }));
}
}
