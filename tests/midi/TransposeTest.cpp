/*
 * Checks how the transpose processor shifts notes, limits them to 0 to 127 and handles a shift
 * that changes while a note sounds. Parameter edits are announced before their block runs, so the
 * releases they cause appear at its position 0.
 */
#include "midi/MMIDIProcessor_Transpose.h"
#include "ProcessorCase.h"

namespace
{
using TransposeProcessor = MMIDIProcessor_Transpose;

class Transpose : public testing::TestWithParam<ProcessorCase> {};

TEST_P (Transpose, Events)
{
    runProcessorCase<TransposeProcessor> (GetParam());
}

// Semitones and octaves add up: 5 - 12 = -7 takes note 60 to 53. Both forms of note-off come out
// with velocity 0. When semitones change from 2 to 4, the sounding 62 is released first, and the
// note-off for 60 then goes out as 64.
INSTANTIATE_TEST_SUITE_P (Cases, Transpose, testing::Values (
    ProcessorCase { "semitones and octaves", { { TransposeProcessor::semitones, 5 }, { TransposeProcessor::octave, -1 } },
        { { {}, { noteOn (0, 60, 90, 4), noteOff (1, 60, 4, 64), noteOnZero (2, 60, 4) },
                { noteOn (0, 53, 90, 4), noteOff (1, 53, 4), noteOff (2, 53, 4) } } } },
    ProcessorCase { "clamped at both ends", { { TransposeProcessor::semitones, 96 } },
        { { {}, { noteOn (0, 120) }, { noteOn (0, 127) } },
          { { { TransposeProcessor::semitones, -96 } }, { noteOn (1, 10) }, { noteOff (0, 127), noteOn (1, 0) } } } },
    ProcessorCase { "a half octave moves by six", { { TransposeProcessor::octave, 0.5 } },
        { { {}, { noteOn (0, 60) }, { noteOn (0, 66) } } } },
    ProcessorCase { "a change releases at position 0, the later note-off uses the new shift", { { TransposeProcessor::semitones, 2 } },
        { { {}, { noteOn (0, 60) }, { noteOn (0, 62) } },
          { { { TransposeProcessor::semitones, 4 } }, { noteOff (5, 60) }, { noteOff (0, 62), noteOff (5, 64) } },
          { {}, { noteOn (0, 61) }, { noteOn (0, 65) } } } },
    ProcessorCase { "other events pass", { { TransposeProcessor::semitones, 1 } },
        { { {}, { controller (0, 1, 2), pitchBend (3, 8192) }, { controller (0, 1, 2), pitchBend (3, 8192) } } } }));
}
