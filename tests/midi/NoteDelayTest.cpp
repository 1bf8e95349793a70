/*
 * Checks which echoes the note delay processor makes, at which sample and at what velocity. Tables
 * and hand-worked lists cover single rules, and a plain model of the rules runs beside the
 * processor on random input. Pending echoes carry over from block to block, so model and processor
 * must get the same blocks in the same order. An echo's time counts from the start of the block
 * that held its event, which makes the block size part of the expected result.
 */
#include "midi/MMIDIProcessor_NoteDelay.h"
#include "ProcessorCase.h"

#include <algorithm>

namespace
{
using NoteDelayProcessor = MMIDIProcessor_NoteDelay;

/** The echo rules visited literally: every sample, every pending entry in creation order. */
class ReferenceDelay
{
public:
    ReferenceDelay (double rate, double delayMs, double feedback, int transpose)
        : step (rate / 1000.0 * delayMs), feedback (feedback), transpose (transpose) {}

    // Queues the block's events, then plays whatever falls due in it. The input must hold only
    // note-ons and note-offs, because each event is queued as a note and its third byte is read as
    // the velocity.
    MidiEvents process (const MidiEvents& in, int numSamples)
    {
        MidiEvents out;
        for (auto& e : in)
        {
            const bool on = (e.bytes[0] & 0xf0) == 0x90 && e.bytes[2] > 0;
            // The due time is the block's start plus the delay and leaves out e.position.
            pending.push_back ({ juce::jlimit (0, 127, e.bytes[1] + transpose), (e.bytes[0] & 15) + 1, e.bytes[2],
                                 clock + step, on, true });
        }
        // A fractional due time sounds at the next whole sample: 44.1 kHz and 1 ms give 44.1 and
        // 88.2, so samples 45 and 89. An entry is visited once per sample, so with delay 0 its
        // repeats fall on successive samples instead of all on one.
        for (int i = 0; i < numSamples; ++i)
            for (auto& d : pending)
                if (d.due != -1 && d.due <= clock + i)
                {
                    if (! d.first && d.on)
                        out.push_back (noteOff (i, d.note, d.channel));
                    d.first = false;
                    out.push_back (d.on ? noteOn (i, d.note, d.velocity, d.channel) : noteOff (i, d.note, d.channel));
                    // A note-off that came in with velocity 0 plays once and ends here, whatever
                    // the feedback.
                    if (feedback > 0 && d.velocity > 0)
                    {
                        d.due += step;
                        // The cast truncates, which is what ends a series below 100 percent: at
                        // feedback 50, velocity 25 gives 12, 6, 3, 1 and then 0.
                        d.velocity = (int) (d.velocity * feedback / 100.0);
                        if (d.velocity == 0)
                            d.due = -1;
                    }
                    else
                        d.due = -1;
                }
        pending.erase (std::remove_if (pending.begin(), pending.end(), [] (auto& d) { return d.due == -1; }), pending.end());
        clock += numSamples;
        std::stable_sort (out.begin(), out.end(), [] (auto& a, auto& b) { return a.position < b.position; });
        return out;
    }

private:
    struct Entry { int note, channel, velocity; double due; bool on, first; };
    std::vector<Entry> pending;
    double clock = 0, step, feedback;
    int transpose;
};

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

// At 48 kHz one millisecond is 48 samples. In the third row the note-off at 100 lies in the block
// that starts at 64, so its echo comes at 64 + 48 = 112. The last row also shows the clamping, as
// 60 + 200 gives 127.
const DelayCase delayCases[] = {
    { "500 ms, 50 %, measured from the block's start", { { NoteDelayProcessor::delay, 500 }, { NoteDelayProcessor::feedback, 50 } },
      { noteOn (10, 60, 100) }, 200000, 512, echoSeries() },
    { "feedback 0: each event once, transposed, beside the original",
      { { NoteDelayProcessor::delay, 10 }, { NoteDelayProcessor::transpose, 12 }, { NoteDelayProcessor::echoOriginal, 1 } },
      { noteOn (5, 60), controller (6, 1, 1), noteOff (100, 60, 1, 30) }, 2048, 512,
      { noteOn (5, 60), controller (6, 1, 1), noteOff (100, 60, 1, 30), noteOn (480, 72), noteOff (480, 72, 1, 0) } },
    { "echoes count from the block's start, even before the event's own position", { { NoteDelayProcessor::delay, 1 } }, { noteOn (63, 60), noteOff (100, 60) }, 256, 64,
      { noteOn (48, 60), noteOff (112, 60) } },
    { "delay 0: the echo comes at the block's first sample", { { NoteDelayProcessor::transpose, 200 } }, { noteOn (40, 60) }, 64, 64,
      { noteOn (0, 127) } },
};

TEST (NoteDelay, Echoes)
{
    for (auto& c : delayCases)
    {
        NoteDelayProcessor p;
        for (auto& e : c.setup)
            p.parameters[e.index]->value = e.value;
        p.setSampleRate (48000);
        EXPECT_EQ (processBlocks (p, c.in, c.totalSamples, c.blockSize), c.expected) << c.name;
        // Each run is long enough for its echoes to die out. The 500 ms series ends at 7 x 24000 =
        // 168000, within the 200000 samples.
        EXPECT_EQ (p.getNumPending(), 0u) << c.name;
    }
}

TEST (NoteDelay, FullFeedbackNeverStopsButStaysBounded)
{
    NoteDelayProcessor p;
    p.parameters[NoteDelayProcessor::delay]->value = 1;  // 48 samples
    p.parameters[NoteDelayProcessor::feedback]->value = 100;
    p.setSampleRate (48000);
    auto out = processBlocks (p, { noteOn (0, 60, 90) }, 4800, 64);
    // Echoes fall on 48, 96 and so on up to 99 x 48 = 4752. The next, at 4800, is just past the
    // run and is the one still pending.
    EXPECT_EQ (noteOnsOf (out).size(), 99u);
    EXPECT_EQ (noteOnsOf (out).back(), noteOn (4752, 60, 90));
    EXPECT_EQ (p.getNumPending(), 1u);

    // A stream of key presses cannot grow the pending list past its bound: the oldest go first.
    NoteDelayProcessor q;
    q.parameters[NoteDelayProcessor::delay]->value = 1;
    q.parameters[NoteDelayProcessor::feedback]->value = 100;
    q.setSampleRate (48000);
    MidiEvents presses;
    for (int i = 0; i < 5000; ++i)
        presses.push_back (noteOn (0, i % 128));
    auto echoes = processBlock (q, presses, 64);
    const auto kept = q.getNumPending();
    EXPECT_LE (kept, NoteDelayProcessor::maxPending);
    EXPECT_GT (kept, NoteDelayProcessor::maxPending - NoteDelayProcessor::dropBatch);
    // Each kept entry is due at 48 and again at 96, so it sounds once in this block of 64. The
    // loop's expected notes count from press 5000 - kept, so the newest presses must have survived
    // in their order.
    ASSERT_EQ (echoes.size(), kept);
    for (size_t k = 0; k < kept; ++k)
        ASSERT_EQ (echoes[k], noteOn (48, (int) (5000 - kept + k) % 128)) << k;
}

TEST (NoteDelay, EchoesOfManyBlocksComeOutInCreationOrderPerSample)
{
    // Distinct due times over several blocks, some sharing a sample: what the sample-skipping must keep.
    NoteDelayProcessor p;
    p.parameters[NoteDelayProcessor::delay]->value = 3;  // 144 samples
    p.parameters[NoteDelayProcessor::feedback]->value = 50;
    p.setSampleRate (48000);
    // Blocks start at multiples of 64, so note 62 is first due at 64 + 144 = 208, and note 63,
    // played in the block from 192, at 336. The next echo after those listed would come at 432,
    // past the run's 384 samples.
    const MidiEvents in { noteOn (0, 60, 64), noteOn (1, 61, 64), noteOn (64, 62, 8), noteOn (200, 63, 2) };
    MidiEvents expected { noteOn (144, 60, 64), noteOn (144, 61, 64), noteOn (208, 62, 8),
                          noteOff (288, 60), noteOn (288, 60, 32), noteOff (288, 61), noteOn (288, 61, 32),
                          noteOn (336, 63, 2), noteOff (352, 62), noteOn (352, 62, 4) };
    auto out = processBlocks (p, in, 384, 64);
    EXPECT_EQ (out, expected);
}

TEST (NoteDelay, MatchesTheSampleBySampleRulesOnRandomStreams)
{
    struct Row { double rate; double delayMs; double feedback; int transpose; int blockSize; };
    const Row rows[] = { { 44100, 1, 50, 0, 64 }, { 44100, 3, 90, 5, 37 }, { 48000, 0, 50, 0, 64 },
                         { 48000, 2, 100, -3, 128 }, { 96000, 0.7, 33.3, 0, 16 } };
    for (auto& row : rows)
    {
        NoteDelayProcessor p;
        p.parameters[NoteDelayProcessor::delay]->value = row.delayMs;
        p.parameters[NoteDelayProcessor::feedback]->value = row.feedback;
        p.parameters[NoteDelayProcessor::transpose]->value = row.transpose;
        p.setSampleRate (row.rate);
        ReferenceDelay reference (row.rate, row.delayMs, row.feedback, row.transpose);

        // The fixed seed gives a row the same stream on every run, so a reported block can be
        // reproduced.
        juce::Random random (row.blockSize);
        for (int block = 0; block < 200; ++block)
        {
            MidiEvents in;
            for (int n = random.nextInt (4); --n >= 0;)
            {
                const int position = random.nextInt (row.blockSize);
                const int note = random.nextInt (128);
                in.push_back (random.nextBool() ? noteOn (position, note, 1 + random.nextInt (127), 1 + random.nextInt (16))
                                                : noteOff (position, note));
            }
            // Events that share a position keep the order they were drawn in, which decides the
            // order of their echoes.
            std::stable_sort (in.begin(), in.end(), [] (auto& a, auto& b) { return a.position < b.position; });
            ASSERT_EQ (processBlock (p, in, row.blockSize), reference.process (in, row.blockSize))
                << row.rate << " Hz, " << row.delayMs << " ms, block " << block;
        }
    }
}
}
