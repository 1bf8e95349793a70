/*
 * Checks how the sticky keys processor holds notes after their keys are let go, and what releases
 * them. Each row runs all its blocks on one processor, so notes held in one block are still held
 * in the next, where a later event or a reset can release them.
 */
#include "midi/MMIDIProcessor_StickyKeys.h"
#include "ProcessorCase.h"

namespace
{
using StickyKeysProcessor = MMIDIProcessor_StickyKeys;

class StickyKeys : public testing::TestWithParam<ProcessorCase> {};

TEST_P (StickyKeys, Events)
{
    runProcessorCase<StickyKeysProcessor> (GetParam());
}

// With the key left at its default, the first note-on is swallowed as the new panic key, as the
// learning row shows. The other rows therefore set it.
const ParamEdit panicKey20 { StickyKeysProcessor::panicKey, 20 };

// A release goes out on the channel the note came in on, as note 64 on channel 2 shows. In the
// panic velocity row, note 61 triggers the release by its velocity of 127 alone, and like the
// panic key it is not passed on.
INSTANTIATE_TEST_SUITE_P (Cases, StickyKeys, testing::Values (
    ProcessorCase { "hold: note-offs never pass, a held note again is a second note-on", { panicKey20 },
        { { {}, { noteOn (0, 60, 100), noteOff (1, 60), noteOn (2, 60, 90), pitchBend (3, 0), controller (4, 1, 2) },
                { noteOn (0, 60, 100), noteOn (2, 60, 90) } },
          { {}, { noteOn (5, 20) }, { noteOff (5, 60) } } } },
    ProcessorCase { "hold: the panic key releases every held note at its position", { panicKey20 },
        { { {}, { noteOn (0, 60), noteOn (1, 64, 80, 2), noteOn (9, 20) },
                { noteOn (0, 60), noteOn (1, 64, 80, 2), noteOff (9, 60), noteOff (9, 64, 2) } },
          { {}, { noteOn (0, 20) }, {} } } },
    ProcessorCase { "switch: the second press ends the note", { panicKey20, { StickyKeysProcessor::type, 1 } },
        { { {}, { noteOn (0, 60), noteOff (1, 60), controller (2, 7, 7), noteOn (3, 60), noteOn (4, 60, 100, 3) },
                { noteOn (0, 60), noteOff (3, 60), noteOn (4, 60, 100, 3) } } } },
    ProcessorCase { "panic velocity", { panicKey20, { StickyKeysProcessor::panicVelocity, 127 } },
        { { {}, { noteOn (0, 60), noteOn (1, 61, 127) }, { noteOn (0, 60), noteOff (1, 60) } } } },
    ProcessorCase { "learning takes the panic key, then the panic velocity", { { StickyKeysProcessor::panicVelocity, -1 } },
        { { {}, { noteOn (0, 20, 80), noteOn (1, 30, 77), noteOn (2, 60) }, { noteOn (2, 60) } } },
        { { StickyKeysProcessor::panicKey, 20 }, { StickyKeysProcessor::panicVelocity, 77 } } },
    ProcessorCase { "reset releases at position 0 of the next block", { panicKey20 },
        { { {}, { noteOn (0, 60) }, { noteOn (0, 60) } },
          { {}, { noteOn (3, 62) }, { noteOff (0, 60), noteOn (3, 62) }, true },
          { {}, { noteOn (3, 20) }, { noteOff (3, 62) } } } }));
}
