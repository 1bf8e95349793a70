#include "MMIDIProcessor_RoundRobin.h"
#include "ProcessorCase.h"

namespace
{
using P = MMIDIProcessor_RoundRobin;

class RoundRobin : public testing::TestWithParam<ProcessorCase> {};

TEST_P (RoundRobin, Events)
{
    runProcessorCase<P> (GetParam());
}

INSTANTIATE_TEST_SUITE_P (Cases, RoundRobin, testing::Values (
    ProcessorCase { "slot 2 of 3 passes the 2nd and 5th note-on", { { P::slot, 2 }, { P::total, 3 } },
        { { {}, { noteOn (0, 60), noteOn (1, 61), noteOff (2, 60), noteOn (3, 62), noteOn (4, 63), noteOn (5, 64),
                  controller (6, 1, 1), noteOn (7, 65) },
                { noteOn (1, 61), noteOff (2, 60), noteOn (5, 64), controller (6, 1, 1) } } } },
    ProcessorCase { "the reset button restarts the count and springs back", { { P::slot, 1 }, { P::total, 2 } },
        { { {}, { noteOn (0, 60), noteOn (1, 61) }, { noteOn (0, 60) } },
          { { { P::resetButton, 1 } }, { noteOn (0, 62), noteOn (1, 63) }, { noteOn (0, 62) } } },
        { { P::resetButton, 0 } } }));

TEST (RoundRobinStart, BeforeAnyResetTheFirstNoteOnIsRemoved)
{
    P p;
    EXPECT_EQ (processBlock (p, { noteOn (0, 60), noteOn (1, 61), noteOn (2, 62) }, 64),
               (MidiEvents { noteOn (1, 61), noteOn (2, 62) }));
    p.reset();
    EXPECT_EQ (processBlock (p, { noteOn (0, 60) }, 64), (MidiEvents { noteOn (0, 60) }));
}
}
