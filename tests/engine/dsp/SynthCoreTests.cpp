/*
 * Drives the synth core through the harness and compares the rendered samples, the held notes and
 * the renderers' fields with values worked out beforehand. A sounding test writes normalized
 * settings into `values`, calls bind(), and then play(), which prepares the zone at block starts
 * and hands the due events to the core's block render. Tests of an exact onset switch the filter
 * to high-pass first, so that the first non-zero sample is the note's own. The decoding tests
 * render nothing: they change a setting and ask the core at once how it reads it.
 */
#include "SynthTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    using H = SynthHarness;
    using Z = SynthCore;

    // A high-pass lets a note's first sample through; the low-pass starts from its cleared state.
    constexpr float highPass = 2.0f / 7.0f;

    /** The first sample at or after `from` whose left value is not 0, or -1. */
    int firstSound (const SynthHarness& h, int from)
    {
        // A sample of -0.0 compares equal to 0 and counts as silence, while a NaN compares unequal
        // and counts as sound.
        for (int i = from; i < (int) h.left.size(); ++i)
            if (h.left[(size_t) i] != 0.0f)
                return i;
        return -1;
    }
}

TEST (SynthCore, TranspositionAddsOctavesAndTunesAndClamps)
{
    struct Case { int octave, tune, note, expected; };
    // The expected note is note + 12 * octave + tune, limited to 0 to 127: 60 + 12 - 2 = 70, 126 +
    // 12 = 138 becomes 127, and 10 - 72 - 12 = -74 becomes 0.
    const Case cases[] = {
        { 1, -2, 60, 70 }, { 1, 0, 126, 127 }, { 0, 0, 60, 60 }, { -6, -12, 10, 0 },
        { 6, 12, 0, 84 }, { -1, 5, 60, 53 }, { 0, 12, 127, 127 },
    };
    H h;
    for (const auto& c : cases)
    {
        // No bind or prepare follows these writes. The core was given the array by the harness's
        // constructor and has to read it in place, so a copy kept from then would fail here.
        h.values[Z::octaveValue] = H::step (c.octave, -6, 6);
        h.values[Z::tuneValue] = H::step (c.tune, -12, 12);
        EXPECT_EQ (h.core->transposeNote (0, c.note), c.expected) << c.octave << " " << c.tune << " " << c.note;
    }

    // Damaged stored values are read as the nearest end of the range (NaN as the lowest).
    struct Damaged { float octave, tune; int expected; };
    // A value of 0.5 is the middle of both ranges and shifts by nothing. An octave of 1e30 reads
    // as +6 (60 + 72, limited to 127); -1e30 and NaN read as -6 (60 - 72, limited to 0). A tune of
    // 3.0 reads as +12 and gives 72, a NaN tune as -12 and gives 48.
    const Damaged damaged[] = { { 1.0e30f, 0.5f, 127 }, { -1.0e30f, 0.5f, 0 }, { NAN, 0.5f, 0 }, { 0.5f, 3.0f, 72 },
                                { 0.5f, NAN, 48 } };
    for (const auto& d : damaged)
    {
        h.values[Z::octaveValue] = d.octave;
        h.values[Z::tuneValue] = d.tune;
        EXPECT_EQ (h.core->transposeNote (0, 60), d.expected) << d.octave << " " << d.tune;
    }
    // Too large a value ends at setting 16. The NaN below ends at setting 0, which is omni, so
    // channel 5 is taken.
    h.values[Z::channelValue] = 1.0e30f;
    EXPECT_TRUE (h.core->zoneTakesChannel (0, 16));
    h.values[Z::channelValue] = NAN;
    EXPECT_TRUE (h.core->zoneTakesChannel (0, 5));
}

TEST (SynthCore, EveryWholeStepOfOctaveAndTuneDecodesToItself)
{
    H h;
    for (int k = -6; k <= 6; ++k)
    {
        // step() often gives a float that is not exact, such as 7/12 for k = 1, so the decoder has
        // to round to the nearest step; plain truncation could drop to the step below.
        h.values[Z::octaveValue] = H::step (k, -6, 6);
        h.values[Z::tuneValue] = H::step (0, -12, 12);
        const int note = k < 0 ? 100 : 20;   // far enough from both ends that no shift is clamped
        EXPECT_EQ (h.core->transposeNote (0, note), note + 12 * k) << "octave " << k;
    }
    for (int k = -12; k <= 12; ++k)
    {
        h.values[Z::octaveValue] = H::step (0, -6, 6);
        h.values[Z::tuneValue] = H::step (k, -12, 12);
        EXPECT_EQ (h.core->transposeNote (0, 60), 60 + k) << "tune " << k;
    }
}

TEST (SynthCore, ChannelFilterTakesItsChannelOrEveryChannelForOmni)
{
    struct Case { int setting, channel; bool takes; };
    // Setting 0 takes channel 0 as well, but setting 3 turns it away: an event's channel 0 is no
    // wildcard.
    const Case cases[] = {
        { 3, 3, true }, { 3, 4, false }, { 3, 0, false }, { 0, 1, true }, { 0, 16, true }, { 0, 0, true },
        { 16, 16, true }, { 16, 15, false }, { 1, 1, true }, { 1, 2, false },
    };
    H h;
    for (const auto& c : cases)
    {
        h.values[Z::channelValue] = H::step (c.setting, 0, 16);
        EXPECT_EQ (h.core->zoneTakesChannel (0, c.channel), c.takes) << c.setting << " " << c.channel;
    }
    // Every whole step of "MIDI CH Input" selects exactly its own channel.
    for (int k = 1; k <= 16; ++k)
    {
        h.values[Z::channelValue] = H::step (k, 0, 16);
        EXPECT_TRUE (h.core->zoneTakesChannel (0, k)) << k;
        // The next channel up is what a decode off by one would let in; 16 has none above it, so
        // 15 stands in.
        EXPECT_FALSE (h.core->zoneTakesChannel (0, k == 16 ? 15 : k + 1)) << k;
    }
}

TEST (SynthCore, NotesOfOtherChannelsAndTransposedNotesReachTheLanes)
{
    H h;
    h.values[Z::channelValue] = H::step (3, 0, 16);
    h.values[Z::filterModeValue] = highPass;
    h.values[Z::octaveValue] = H::step (1, -6, 6);
    h.values[Z::tuneValue] = H::step (-2, -12, 12);
    h.bind();
    // The note on channel 4 comes first, so if the filter let it through, sound would start at 0
    // and two notes would be held. The other becomes 60 + 12 - 2 = 70, and the held list stores
    // that transposed number.
    h.play ({ H::on (0, 50, 100, 4), H::on (10, 60, 100, 3) }, 40);
    ASSERT_EQ (h.amplitude().heldNotes.size(), 1);
    EXPECT_EQ (h.amplitude().heldNotes[0], 70);
    EXPECT_EQ (h.renderer().note[0], 70);
    EXPECT_EQ (firstSound (h, 0), 10);
}

TEST (SynthCore, PitchWheelTargetsAndTheEightyMillisecondGlide)
{
    struct Case { int wheel; float target; };
    // The distance from 8192 is scaled to 127 steps and cut towards zero: 12288 gives 63.5, so
    // 63/127, and 8000 gives -2.98, so -2/127. Positions 0 and 1 both end at -127 steps, which is
    // why they share the target -1.
    const Case cases[] = {
        { 16383, 1.0f }, { 8192, 0.0f }, { 0, -1.0f }, { 1, -1.0f },
        { 12288, (float) (int) (4096.0 * 127.0 / 8191.0) / 127.0f }, { 8000, (float) (int) (-192.0 * 127.0 / 8191.0) / 127.0f },
    };
    for (const auto& c : cases)
    {
        SynthCore core;
        core.setPitchWheel (c.wheel);
        EXPECT_EQ (core.bendTarget, c.target) << c.wheel;
    }

    // Full wheel at 44.1 kHz: 3528 samples of 80 ms, moving linearly.
    SynthCore core;
    core.sampleRate = 44100.0;
    core.setPitchWheel (16383);
    for (int s = 0; s < 3527; ++s)
        core.smoothBend();
    EXPECT_LT (core.bendCurrent, 1.0f);
    EXPECT_NEAR (core.bendCurrent, 3527.0f / 3528.0f, 1.0e-4f);
    // The 3528th call should arrive; one more leaves room for rounding in the summed steps, and
    // shows that the bend lands on the target exactly and does not run past it.
    core.smoothBend();
    core.smoothBend();
    EXPECT_EQ (core.bendCurrent, 1.0f);

    // Back to the centre from there: the step is taken from the new distance.
    core.setPitchWheel (8192);
    for (int s = 0; s < 3529; ++s)
        core.smoothBend();
    EXPECT_EQ (core.bendCurrent, 0.0f);
}

TEST (SynthCore, NotesSoundAtTheirPitchAndFullWheelBendsAnOctave)
{
    struct Case { double sampleRate; int note, quality; double hz; };
    const Case cases[] = {
        { 44100.0, 69, 0, 440.0 }, { 44100.0, 81, 1, 880.0 }, { 48000.0, 57, 0, 220.0 }, { 48000.0, 69, 2, 440.0 },
    };
    for (auto width : H::widths())
        for (const auto& c : cases)
        {
            H h (width, c.sampleRate);
            h.values[Z::qualityValue] = (float) c.quality / 3.0f;
            h.bind();
            const int second = (int) c.sampleRate;
            h.play ({ H::on (0, c.note) }, second);
            // The first tenth of a second is left out of the measurement. The tolerance of 1.0e-4
            // of the pitch is about 0.17 cent.
            EXPECT_NEAR (h.measuredFrequency (second / 10, second), c.hz, c.hz * 1.0e-4) << c.note << " at " << c.sampleRate;
        }

    // "Pitch Bend" 12 and the wheel at its maximum: 440 Hz becomes 880 Hz once the bend has arrived.
    H h;
    h.play ({ H::on (0, 69), H::wheel (0, 16383) }, 44100);
    // The glide takes 3528 samples at this rate, so measuring from 8000 sees the bent pitch alone.
    EXPECT_EQ (h.core->bendCurrent, 1.0f);
    EXPECT_NEAR (h.measuredFrequency (8000, 44100), 880.0, 0.1);
}

TEST (SynthCore, EveryWholeStepOfPitchBendBendsByItsSemitones)
{
    H h;
    h.play ({ H::on (0, 69) }, 4);
    // The short play gives lane 0 its note; writing the bend directly then skips the 80 ms glide,
    // so each range can be checked at full wheel.
    h.core->bendCurrent = 1.0f;
    for (int k = 0; k <= 48; ++k)
    {
        h.values[Z::bendRangeValue] = H::step (k, 0, 48);
        h.core->prepareZone (0, h.values, h.layerPointers.data(), 1);
        const double expected = 440.0 * std::pow (2.0, k / 12.0);
        EXPECT_NEAR (h.renderer().computeFrequency (0), expected, expected * 1.0e-6) << k;
    }
}

// Samples 63 and 64 lie on either side of the harness's block boundary, 1 and 100 inside a block,
// where the core has to split its rendering at the event.
TEST (SynthCore, AnEventAtSampleSIsHeardFromS)
{
    for (auto width : H::widths())
        for (int at : { 0, 1, 63, 64, 100 })
        {
            H h (width);
            h.values[Z::filterModeValue] = highPass;
            h.bind();
            h.play ({ H::on (at, 69) }, 200);
            EXPECT_EQ (firstSound (h, 0), at);
        }
}

TEST (SynthCore, AnIdleZoneStopsRenderingAfter199999SamplesAndANoteWakesIt)
{
    H h;
    h.core->plainRendering = true;   // lanes without a note render too: their phase shows each rendered sample
    h.values[Z::filterModeValue] = highPass;
    h.bind();
    h.run (199990);
    auto& r = h.renderer();
    float before = r.phase[0];
    h.run (8);   // samples 199990 to 199997 still render: the phase moves
    EXPECT_NE (r.phase[0], before);
    h.run (1);   // sample 199998 is the 199999th idle one
    before = r.phase[0];
    h.run (100);
    EXPECT_EQ (r.phase[0], before);
    for (float v : h.left)
        ASSERT_EQ (v, 0.0f);

    // The position is now 199990 + 8 + 1 + 100 = 200099, so the note falls in the middle of a
    // block: the zone must wake at the event and not at the next block start.
    const int at = h.position + 5;
    h.play ({ H::on (at, 69) }, 50);
    EXPECT_EQ (firstSound (h, 0), at);
    EXPECT_EQ (h.core->idleCounter[0], 0);
}

TEST (SynthCore, BindingGivesStaticLayersOneRendererAndSequencedLayersTwo)
{
    H h (DspCpu::Width::sse2, 44100.0, 0);
    h.addLayer (true);
    // The reference stays valid through the next addLayer(), because the vector holds pointers and
    // growing it does not move the records.
    auto& sequenced = h.addLayer (false);
    sequenced.stepCount = 2;
    sequenced.mergeType = 0.42f;
    h.addLayer (true).pitchEnvelope = 0.25f;
    h.bind();
    // One renderer for each of the two static layers and two for the sequenced one make four.
    ASSERT_EQ (h.core->zoneVoiceEngines[0]->renderers.size(), 4u);
    EXPECT_TRUE (h.core->isZoneActive (0));
    EXPECT_FALSE (h.core->isZoneActive (1));
    EXPECT_EQ (h.layers[0]->renderers[1], nullptr);
    EXPECT_NE (h.layers[1]->renderers[1], nullptr);
    for (size_t l = 0; l < 3; ++l)
        for (auto* r : h.layers[l]->renderers)
            if (r != nullptr)
            {
                EXPECT_EQ (r->engine, h.core->zoneVoiceEngines[0]);
                EXPECT_EQ (r->aFrequency, &h.aFrequency);
                EXPECT_EQ (r->pitchEnvelopeAmount, &h.layers[l]->pitchEnvelope);
                EXPECT_EQ (r->wave[31], h.waves[0].samples);
                EXPECT_EQ (r->addMode, l != 1);
                EXPECT_EQ (r->boost, l == 1 ? 2.0f : 1.0f);
            }
    EXPECT_EQ (h.layers[2]->zoneWaveforms, h.waves.get());

    // A new binding replaces the renderers; an empty one leaves the zone inactive.
    h.layerPointers.resize (1);
    // The records stay owned by `layers`; just the list handed to the core gets shorter.
    h.bind();
    EXPECT_EQ (h.core->zoneVoiceEngines[0]->renderers.size(), 1u);
    h.core->bindZone (0, nullptr, 0, &h.aFrequency, h.waves.get());
    EXPECT_FALSE (h.core->isZoneActive (0));
}

TEST (SynthCore, ZoneGainFollowsVolumePanAndUnisonCompensation)
{
    // Mono, so unison changes nothing but the 1% per voice compensation.
    struct Case { float volume, pan, unison, leftRatio, rightRatio; };
    // Ratios are against the reference at full volume and centre pan, where each side gets half.
    // Pan 1 therefore doubles the right side and silences the left.
    const Case cases[] = {
        { 1.0f, 1.0f, 0.0f, 0.0f, 2.0f }, { 1.0f, 0.0f, 0.0f, 2.0f, 0.0f },
        { 0.5f, 0.5f, 0.0f, 0.5f, 0.5f }, { 1.0f, 0.5f, 0.5f, 0.79f / 0.8f, 0.79f / 0.8f },
    };
    auto render = [] (float volume, float pan, float unison)
    {
        // The harness can be neither copied nor moved, so it is returned through a pointer.
        auto h = std::make_unique<H>();
        h->values[Z::volumeValue] = volume;
        h->values[Z::panValue] = pan;
        h->values[Z::unisonValue] = unison;
        h->values[Z::voiceModeValue] = H::voiceMode (1);
        h->bind();
        h->play ({ H::on (0, 69) }, 2000);
        return h;
    };
    const auto reference = render (1.0f, 0.5f, 0.0f);
    for (const auto& c : cases)
    {
        const auto h = render (c.volume, c.pan, c.unison);
        for (size_t i = 0; i < h->left.size(); i += 7)
        {
            ASSERT_NEAR (h->left[i], reference->left[i] * c.leftRatio, 1.0e-6f) << i;
            ASSERT_NEAR (h->right[i], reference->right[i] * c.rightRatio, 1.0e-6f) << i;
        }
    }
}
