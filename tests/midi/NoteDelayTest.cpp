#include "MMIDIProcessor_NoteDelay.h"
#include "ProcessorCase.h"

namespace
{
using P = MMIDIProcessor_NoteDelay;

struct DelayCase
{
    const char* name;
    std::vector<ParamEdit> setup;
    MidiEvents in;        // positions from the start of the run
    int totalSamples;
    int blockSize;
    MidiEvents expected;
};

MidiEvents echoSeries()
{
    // 500 ms at 48 kHz, Feedback 50: each repeat halves the velocity and is preceded by a note-off.
    MidiEvents e { noteOn (24000, 60, 100) };
    int position = 24000;
    for (int v : { 50, 25, 12, 6, 3, 1 })
    {
        position += 24000;
        e.push_back (noteOff (position, 60));
        e.push_back (noteOn (position, 60, v));
    }
    return e;
}

const DelayCase delayCases[] = {
    { "500 ms, 50 %, measured from the block's start", { { P::delay, 500 }, { P::feedback, 50 } },
      { noteOn (10, 60, 100) }, 200000, 512, echoSeries() },
    { "feedback 0: each event once, transposed, beside the original",
      { { P::delay, 10 }, { P::transpose, 12 }, { P::echoOriginal, 1 } },
      { noteOn (5, 60), controller (6, 1, 1), noteOff (100, 60, 1, 30) }, 2048, 512,
      { noteOn (5, 60), controller (6, 1, 1), noteOff (100, 60, 1, 30), noteOn (480, 72), noteOff (480, 72, 1, 0) } },
    { "echoes count from the block's start, even before the event's own position", { { P::delay, 1 } }, { noteOn (63, 60), noteOff (100, 60) }, 256, 64,
      { noteOn (48, 60), noteOff (112, 60) } },
    { "delay 0: the echo comes at the block's first sample", { { P::transpose, 200 } }, { noteOn (40, 60) }, 64, 64,
      { noteOn (0, 127) } },
};

TEST (NoteDelay, Echoes)
{
    for (auto& c : delayCases)
    {
        P p;
        for (auto& e : c.setup)
            p.parameters[e.index]->value = e.value;
        p.setSampleRate (48000);
        EXPECT_EQ (processBlocks (p, c.in, c.totalSamples, c.blockSize), c.expected) << c.name;
        EXPECT_EQ (p.getNumPending(), 0u) << c.name;
    }
}

TEST (NoteDelay, FullFeedbackNeverStopsButStaysBounded)
{
    P p;
    p.parameters[P::delay]->value = 1;  // 48 samples
    p.parameters[P::feedback]->value = 100;
    p.setSampleRate (48000);
    auto out = processBlocks (p, { noteOn (0, 60, 90) }, 4800, 64);
    EXPECT_EQ (noteOnsOf (out).size(), 99u);
    EXPECT_EQ (noteOnsOf (out).back(), noteOn (4752, 60, 90));
    EXPECT_EQ (p.getNumPending(), 1u);

    // A stream of key presses cannot grow the pending list past its bound: the oldest go first.
    P q;
    q.parameters[P::delay]->value = 1;
    q.parameters[P::feedback]->value = 100;
    q.setSampleRate (48000);
    MidiEvents presses;
    for (int i = 0; i < 5000; ++i)
        presses.push_back (noteOn (0, i % 128));
    auto echoes = processBlock (q, presses, 64);
    EXPECT_EQ (q.getNumPending(), P::maxPending);
    ASSERT_EQ (echoes.size(), P::maxPending);
    EXPECT_EQ (echoes.front(), noteOn (48, (5000 - (int) P::maxPending) % 128));
}

TEST (NoteDelay, EchoesOfManyBlocksComeOutInCreationOrderPerSample)
{
    // Distinct due times over several blocks, some sharing a sample: what the sample-skipping must keep.
    P p;
    p.parameters[P::delay]->value = 3;  // 144 samples
    p.parameters[P::feedback]->value = 50;
    p.setSampleRate (48000);
    const MidiEvents in { noteOn (0, 60, 64), noteOn (1, 61, 64), noteOn (64, 62, 8), noteOn (200, 63, 2) };
    MidiEvents expected { noteOn (144, 60, 64), noteOn (144, 61, 64), noteOn (208, 62, 8),
                          noteOff (288, 60), noteOn (288, 60, 32), noteOff (288, 61), noteOn (288, 61, 32),
                          noteOn (336, 63, 2), noteOff (352, 62), noteOn (352, 62, 4) };
    auto out = processBlocks (p, in, 384, 64);
    EXPECT_EQ (out, expected);
}
}
