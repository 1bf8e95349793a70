// Notes played through the real processor's block as a host sends them: a note on a lane that played
// before starts as cleanly as on a fresh one, mono and unison end a note whose keys are all up, and the
// channel mode controllers all notes off and all sound off act as the host's panic.
#include "BlockTestSupport.h"

#include "engine/dsp/DspCpu.h"

#include <cmath>
#include <string>

namespace
{
    constexpr int releaseValue = SynthCore::amplitudeEnvelope + SynthCore::envRelease;

    juce::MidiMessage controller (int number)   { return juce::MidiMessage::controllerEvent (1, number, 0); }

    // "M.Mode" and "Quality" as normalized values.
    constexpr float mono = 0.0f, voices16 = 0.6f, voices32 = 1.0f;
    constexpr float qualities[] = { 0.0f, 0.34f, 0.67f, 1.0f };   // 8, 16, 32, 64 sub-samples

    /** The largest sample-to-sample step of channel 0 in [from, to). */
    float largestStep (const juce::AudioBuffer<float>& out, int from, int to)
    {
        const float* x = out.getReadPointer (0);
        float step = 0.0f;
        for (int i = juce::jmax (1, from); i < juce::jmin (to, out.getNumSamples()); ++i)
            step = juce::jmax (step, std::abs (x[i] - x[i - 1]));
        return step;
    }

    double rms (const juce::AudioBuffer<float>& out, int from, int to)
    {
        double sum = 0.0;
        for (int c = 0; c < out.getNumChannels(); ++c)
            for (int i = from; i < to; ++i)
                sum += (double) out.getSample (c, i) * out.getSample (c, i);
        return std::sqrt (sum / (double) (out.getNumChannels() * (to - from)));
    }

    /** The cpu levels this machine runs: SSE2 always, AVX where it has it. */
    std::vector<int> cpuLevels (int detected)
    {
        std::vector<int> levels { DspCpu::sse2 };
        if (detected >= DspCpu::avx)
            levels.push_back (DspCpu::avx);
        return levels;
    }
}

class NoteBlock : public BlockFixture
{
protected:
    /** The "Sine" program's zone 0 without its limiter (whose look-ahead would move the onsets). */
    MirvoTqAudioProcessor& createSine (int cpuLevel)
    {
        auto& p = createPrepared();
        EXPECT_EQ (p.getModelForTests().getProgram (0)->name, "Sine");
        p.getDataFiles()->folder.cpuLevel = cpuLevel;
        p.getModelForTests().getProgram (0)->zoneValues[0][SynthCore::masterLimiterValue] = 0.0f;
        return p;
    }
};

TEST_F (NoteBlock, ARepeatedNoteStartsWithoutAStepAtEveryWidthAndQuality)
{
    // Note 57 again and again, each after the last one's release ended: lane 0 plays them all, its renderer
    // running on silently in between, so each note finds it elsewhere in the cycle. The note's first samples
    // may change no faster than the note itself does once it sounds (a fresh lane's start is 1.3 times that).
    constexpr int held = 12000, repeats = 6;
    const auto onsetOf = [] (int k) { return 1000 + k * 48000 + k * k * 1111; };
    const int detected = DspCpu::detectLevel();
    for (int level : cpuLevels (detected))
        for (float q : qualities)
        {
            auto& p = createSine (level);
            p.getModelForTests().getProgram (0)->zoneValues[0][SynthCore::qualityValue] = q;
            std::vector<ScriptedEvent> script;
            for (int k = 0; k < repeats; ++k)
            {
                script.push_back ({ onsetOf (k), noteOn (57) });
                script.push_back ({ onsetOf (k) + held, noteOff (57) });
            }
            BlockPlayer player (p, blockSize);
            const auto out = player.play (onsetOf (repeats), script);

            for (int k = 0; k < repeats; ++k)
            {
                const int onset = onsetOf (k);
                ASSERT_TRUE (isSilent (out, onset - 100, onset)) << "the last note had ended";
                const float slope = largestStep (out, onset + 2400, onset + 9600);
                const float start = largestStep (out, onset, onset + 16);
                ASSERT_GT (slope, 0.0f);
                EXPECT_LT (start / slope, 1.5f) << "cpu level " << level << ", quality " << q << ", note " << k;
            }
            processor.reset();
        }
}

TEST_F (NoteBlock, NoLaneStepsWhenItsNoteStartsInChordsWithSteals)
{
    // Staggered held notes, more than the voices, after a first pass that used every lane: every lane's
    // sound (its filtered sample times its envelope) is followed sample by sample, one-sample blocks, and a
    // lane's new note (on a lane at rest or after the 4 ms fade of the note it steals) may change no faster
    // than the notes the lane plays before and after.
    struct Case { float voiceMode; int voices; int notes; };
    const Case cases[] = { { voices16, 16, 40 }, { voices32, 32, 32 } };
    constexpr int spacing = 1600;
    const int detected = DspCpu::detectLevel();

    for (int level : cpuLevels (detected))
        for (const auto& c : cases)
        {
            auto& p = createSine (level);
            p.getModelForTests().getProgram (0)->zoneValues[0][SynthCore::voiceModeValue] = c.voiceMode;
            BlockPlayer player (p, 1);

            std::vector<ScriptedEvent> script;
            int at = 0;
            for (int pass = 0; pass < 2; ++pass)
            {
                for (int i = 0; i < c.notes; ++i)
                    script.push_back ({ at + i * spacing, noteOn (45 + (i * 7 + pass * 3) % 40) });
                at += c.notes * spacing;
                if (pass == 0)
                {
                    for (int i = 0; i < c.notes; ++i)
                        script.push_back ({ at, noteOff (45 + (i * 7) % 40) });
                    at += 48000;   // every release over: the lanes rest with what they played
                }
            }
            const int total = at + spacing;

            std::vector<std::vector<float>> lanes (32, std::vector<float> ((size_t) total));
            std::vector<std::vector<int>> ages (32, std::vector<int> ((size_t) total));
            std::vector<ScriptedEvent> now;
            size_t next = 0;
            for (int s = 0; s < total; ++s)
            {
                now.clear();
                while (next < script.size() && script[next].sample == s)
                    now.push_back (script[next++]);
                player.play (1, now);
                const auto& amplitude = p.getSynth().amplitudeBanks[0];
                for (int i = 0; i < 32; ++i)
                {
                    lanes[(size_t) i][(size_t) s] = p.getSynth().laneLeft[i] * amplitude.output[i];
                    ages[(size_t) i][(size_t) s] = amplitude.age[i];
                }
            }
            ASSERT_EQ (p.getSynth().amplitudeBanks[0].voiceCount, c.voices);

            const auto step = [] (const std::vector<float>& x, int from, int to) {
                float largest = 0.0f;
                for (int i = juce::jmax (1, from); i < juce::jmin (to, (int) x.size()); ++i)
                    largest = juce::jmax (largest, std::abs (x[(size_t) i] - x[(size_t) i - 1]));
                return largest;
            };
            int starts = 0, steps = 0;
            std::string which;
            for (int i = 0; i < c.voices; ++i)
            {
                const auto& x = lanes[(size_t) i];
                for (int s = 0; s + spacing < total; ++s)
                {
                    if (ages[(size_t) i][(size_t) s] == (s > 0 ? ages[(size_t) i][(size_t) s - 1] : 0))
                        continue;
                    ++starts;
                    // Before: the note the lane played (or its silence); the start, with a steal's fade; after.
                    const float before = step (x, s - 1000, s);
                    const float onset = step (x, s, s + 400);
                    const float after = step (x, s + 600, s + 1500);
                    if (onset > 1.5f * juce::jmax (before, after))
                    {
                        ++steps;
                        which += " lane " + std::to_string (i) + " at " + std::to_string (s) + ": "
                               + std::to_string (onset / juce::jmax (before, after));
                    }
                }
            }
            EXPECT_EQ (starts, 2 * c.notes) << c.voices << " voices";
            EXPECT_EQ (steps, 0) << "cpu level " << level << ", " << c.voices << " voices:" << which;
            processor.reset();
        }
}

TEST_F (NoteBlock, MonoAndUnisonEndANoteWhoseKeysAreAllUp)
{
    // Overlapping notes of one pitch, as a piano roll sends them, and a stray note-off: once no key is
    // held the voice dies away in its release and never goes on at another pitch.
    struct Case { const char* what; float voiceMode; float unisonValue; };
    const Case cases[] = { { "mono", mono, 0.0f }, { "unison", voices16, 0.5f }, { "poly", voices16, 0.0f } };
    for (const auto& c : cases)
    {
        auto& p = createSine (DspCpu::sse2);
        p.getModelForTests().getProgram (0)->zoneValues[0][SynthCore::voiceModeValue] = c.voiceMode;
        p.getModelForTests().getProgram (0)->zoneValues[0][SynthCore::unisonValue] = c.unisonValue;
        BlockPlayer player (p, blockSize);
        const auto out = player.play (48000 * 3, { { 0, noteOn (57) }, { 4800, noteOn (57) },
                                                   { 9600, noteOff (57) }, { 14400, noteOff (57) } });
        EXPECT_GT (rms (out, 2400, 4800), 0.01) << c.what;
        EXPECT_TRUE (isSilent (out, 9600 + 48000)) << c.what << ": the release (0.48 s) is long over; "
                                                  << rms (out, 9600 + 48000, out.getNumSamples());
        processor.reset();
    }

    // A note-off with no key held leaves the release where it is: at its pitch.
    auto& p = createSine (DspCpu::sse2);
    p.getModelForTests().getProgram (0)->zoneValues[0][SynthCore::voiceModeValue] = mono;
    p.getModelForTests().getProgram (0)->zoneValues[0][releaseValue] = 0.5f;   // 3 s
    BlockPlayer player (p, blockSize);
    const auto out = player.play (48000, { { 0, noteOn (57) }, { 4800, noteOff (57) }, { 9600, noteOff (62) } });
    EXPECT_NEAR (measuredFrequency (out, 12000, 48000, rate) / noteFrequency (57), 1.0, 0.01);
}

TEST_F (NoteBlock, AllNotesOffReleasesAndAllSoundOffSilencesAtOnce)
{
    struct Case { const char* what; float voiceMode; int controllerNumber; bool releases; };
    const Case cases[] = {
        { "poly, all notes off", voices16, 123, true },
        { "mono, all notes off", mono, 123, true },
        { "poly, all sound off", voices16, 120, false },
        { "mono, all sound off", mono, 120, false },
    };
    constexpr int panic = 9600;
    for (const auto& c : cases)
    {
        auto& p = createSine (DspCpu::sse2);
        p.getModelForTests().getProgram (0)->zoneValues[0][SynthCore::voiceModeValue] = c.voiceMode;
        BlockPlayer player (p, blockSize);
        const auto out = player.play (48000 * 2, { { 0, noteOn (57) }, { 10, noteOn (64) }, { 20, noteOn (69) },
                                                   { panic, controller (c.controllerNumber) } });
        EXPECT_GT (rms (out, panic - 2400, panic), 0.01) << c.what;
        if (c.releases)
        {
            EXPECT_GT (rms (out, panic + 480, panic + 960), 0.001) << c.what << ": dying away in the release";
            EXPECT_TRUE (isSilent (out, panic + 30000)) << c.what << ": the release (0.48 s) is over";
        }
        else
        {
            EXPECT_TRUE (isSilent (out, panic + 2)) << c.what;
        }

        // The keys are forgotten: their note-offs change nothing, and a new note plays as usual.
        const auto later = player.play (24000, { { player.position + 100, noteOff (64) },
                                                 { player.position + 200, noteOn (60) } });
        EXPECT_TRUE (isSilent (later, 0, 200)) << c.what;
        EXPECT_NEAR (measuredFrequency (later, 4800, 24000, rate) / noteFrequency (60), 1.0, 0.01) << c.what;
        processor.reset();
    }
}
