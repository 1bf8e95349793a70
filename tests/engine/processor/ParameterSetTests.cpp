// The 67764 parameters: where each index points, what each shows, and forwarding to an effect slot.
#include "engine/dsp/StepDecode.h"
#include "ProcessorFixture.h"

#include <limits>

namespace
{
    // Position in each of these tables is the field number within its group, so the order must
    // match the parameter layout: zoneNames[12] is the name of index 12 in zone 0 and of 16941 +
    // 12 in zone 1.
    const char* const zoneNames[45] = {
        "M.Volume", "M.Stereo Pan", "MIDI CH Input", "M.Mode", "Unison", "U Vol Spread", "U Pan Spread", "Quality",
        "Pitch Bend", "Octave", "M.Tune", "M.Fine",
        "A.ADSR.A", "A.ADSR.D", "A.ADSR.S", "A.ADSR.R", "A.ADSR.V", "A.ADSR.Cp", "A.ADSR.C", "A.ADSR.Mode",
        "F.ADSR.A", "F.ADSR.D", "F.ADSR.S", "F.ADSR.R", "F.ADSR.V", "F.ADSR.Cp", "F.ADSR.C", "F.ADSR.Mode",
        "P.ADSR.A", "P.ADSR.D", "P.ADSR.S", "P.ADSR.R", "P.ADSR.V", "P.ADSR.Cp", "P.ADSR.C", "P.ADSR.Mode",
        "F.Mode", "F.Freq", "F.Rezo", "F.Smooth", "F.Envelope", "F.Limit", "MasterLmt", "Glide", "AutoGlide" };
    const char* const layerNames[14] = { "L.Add", "L.Mute", "L.Solo", "L.Volume", "L.Pan", "L.Tune", "L.Fine",
                                         "L.PEnv", "L.Wave", "L.Sync", "L.Time 1", "L.Time 2", "L.Loop To", "L.Mode" };
    const char* const stepNames[8] = { "S.Vol", "S.Pan", "S.Tune", "S.Fine", "S.Filter", "S.Time", "S.Wave", "S.XFade" };

    // The switches, by short name. For effects the ending decides: "SFX3ON" is one, "SFX3WetDry"
    // and "SFX3P1" are not. Mode fields with several choices, such as "M.Mode", count as
    // continuous.
    bool reportsBoolean (const juce::String& name)
    {
        static const juce::StringArray booleans { "L.Add", "L.Mute", "L.Solo", "MasterLmt", "AutoGlide", "L.Sync",
                                                  "A.ADSR.Mode", "F.ADSR.Mode", "P.ADSR.Mode" };
        return booleans.contains (name) || (name.startsWith ("SFX") && name.endsWith ("ON"));
    }

    /** Records what a parameter forwards to its effect slot. */
    struct RecordingSlot : MEffectsDetails
    {
        // Reads and writes of the value are logged, while name, label and text requests are
        // answered without an entry, so the log shows the value traffic alone. The constant 0.25
        // tells a forwarded read from one of the parameter's own storage.
        RecordingSlot() : MEffectsDetails (typePlugin) {}
        float getParameter (int index) override                  { asked.add ("get " + juce::String (index)); return 0.25f; }
        void setParameter (int index, float v) override          { asked.add ("set " + juce::String (index) + " " + juce::String (v)); }
        juce::String getParameterName (int index) override       { return "name " + juce::String (index); }
        juce::String getParameterLabel (int index) override      { return "label " + juce::String (index); }
        juce::String getParameterText (int index) override      { return "text " + juce::String (index); }
        juce::StringArray asked;
    };

    struct CountingKnob : MirvoTQParameter::Knob
    {
        void parameterValueChanged() override { ++changes; }
        int changes = 0;
    };

    /** What a processor's listener hears, one entry per call: "index=value", "begin index", "end index". */
    struct HeardChanges : juce::AudioProcessorListener
    {
        // Registration lasts as long as this object, which must therefore be destroyed before the
        // processor it refers to. As a local of a test it is, since the fixture holds the
        // processor.
        explicit HeardChanges (juce::AudioProcessor& p) : processor (p)   { processor.addListener (this); }
        ~HeardChanges() override                                         { processor.removeListener (this); }

        void audioProcessorParameterChanged (juce::AudioProcessor* from, int index, float value) override
        {
            heard.add ((from == &processor ? "" : "other ") + juce::String (index) + "=" + juce::String (value));
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { heard.add ("begin " + juce::String (index)); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override   { heard.add ("end " + juce::String (index)); }

        juce::AudioProcessor& processor;
        juce::StringArray heard;
    };
}

class ParameterSet : public ProcessorFixture
{
};

TEST_F (ParameterSet, EveryIndexDecodesToItsFieldWithItsName)
{
    auto& p = create();
    const auto& list = p.getParameterList();
    ASSERT_EQ (list.size(), 67764);
    EXPECT_TRUE (p.getParameters().isEmpty()) << "the framework holds no parameter objects of its own";

    using Kind = MParameterLayout::Kind;
    // Compares one index with its expected place, -1 standing for a coordinate that the kind does
    // not have. A failed ASSERT leaves just this lambda, so the walk goes on and reports later
    // indices too.
    auto check = [&] (int index, Kind kind, int z, int l, int s, int e, int field, const juce::String& name)
    {
        auto& parameter = this->parameter (index);
        const auto at = MParameterLayout::locate (index);
        ASSERT_TRUE (at.kind == kind && at.zone == z && at.layer == l && at.step == s && at.effect == e
                     && at.field == field) << index;
        ASSERT_EQ (parameter.getName (100), name) << index;
        ASSERT_EQ (parameter.zone, z) << index;
        // Checks addresses, not values: the parameters must lie in one contiguous array, so that
        // an index is also an offset from begin().
        ASSERT_EQ (&parameter, list.begin() + index) << "side by side in index order";
        ASSERT_EQ (parameter.isBoolean(), reportsBoolean (name)) << name;
        ASSERT_EQ (parameter.isDiscrete(), reportsBoolean (name)) << name;
        ASSERT_EQ (parameter.getNumSteps(), reportsBoolean (name) ? 2 : juce::AudioProcessor::getDefaultNumParameterSteps());
        ASSERT_TRUE (parameter.isAutomatable());
        ASSERT_EQ (parameter.remoteCC, -1);
    };

    // Counts the parameters visited, so that a gap or an overlap in the ranges below shows up as a
    // wrong total.
    int walked = 0;
    for (int z = 0; z < 4; ++z)
    {
        // A zone takes 45 own values, 16 layers of 1038 and 12 effects of 24, which is 45 + 16608
        // + 288 = 16941; four zones make 67764.
        const int base = 16941 * z;
        EXPECT_EQ (MParameterLayout::zoneParameter (z, 0), base);
        for (int k = 0; k < 45; ++k, ++walked)
        {
            check (base + k, Kind::zone, z, -1, -1, -1, k, zoneNames[k]);
            // The address is compared, so a write through the parameter lands in program 0's own
            // array and not in a copy.
            EXPECT_EQ (parameter (base + k).storage, &p.getModelForTests().getProgram (0)->zoneValues[z][k]) << "bound to the current program";
        }

        for (int l = 0; l < 16; ++l)
        {
            // A layer's 14 own fields come before its 128 steps of 8 fields: 14 + 1024 = 1038
            // indices.
            const int layer = base + 45 + 1038 * l;
            EXPECT_EQ (MParameterLayout::layerParameter (z, l, 0), layer);
            for (int j = 0; j < 14; ++j, ++walked)
                check (layer + j, Kind::layer, z, l, -1, -1, j, layerNames[j]);
            for (int s = 0; s < 128; ++s)
                for (int i = 0; i < 8; ++i, ++walked)
                    check (layer + 14 + 8 * s + i, Kind::step, z, l, s, -1, i, stepNames[i]);
        }

        for (int e = 0; e < 12; ++e)
        {
            // Effects follow the zone values and all layers: 45 + 16 * 1038 = 16653. Their printed
            // names count from 1, the layout from 0.
            const int effect = base + 16653 + 24 * e;
            const auto n = "SFX" + juce::String (e + 1);
            EXPECT_EQ (MParameterLayout::effectParameter (z, e, 0), effect);
            check (effect, Kind::effect, z, -1, -1, e, 0, n + "ON");
            check (effect + 1, Kind::effect, z, -1, -1, e, 1, n + "WetDry");
            // Field 0 is the switch and field 1 the mix, so numbered parameter m sits at field 1 +
            // m and the last one, P22, at field 23.
            for (int m = 1; m <= 22; ++m)
                check (effect + 1 + m, Kind::effect, z, -1, -1, e, 1 + m, n + "P" + juce::String (m));
            walked += 24;
        }
    }
    EXPECT_EQ (walked, 67764);
    EXPECT_EQ (MParameterLayout::locate (-1).kind, Kind::none);
    EXPECT_EQ (MParameterLayout::locate (67764).kind, Kind::none);
    EXPECT_EQ (p.getMirvoParameter (67764), nullptr);
    EXPECT_EQ (p.getMirvoParameter (-1), nullptr);

    EXPECT_EQ (parameter (3).row.longName, "Master Mode");
    EXPECT_EQ (parameter (3).row.choices.size(), 6);
    EXPECT_EQ (parameter (4).row.longName, "Unison") << "an empty long name stays the short name";
    EXPECT_EQ (parameter (2).getTooltip(), "MIDI Channel Input");
    // Zone 3, effect slot 2, field 18: the long name carries the parameter's number within the
    // slot, without that of the slot.
    EXPECT_EQ (parameter (16941 * 3 + 16653 + 24 * 2 + 1 + 17).row.longName, "SFX Par 17");
    EXPECT_EQ (parameter (12).getLabel(), "Attack");
    EXPECT_EQ (parameter (12).row.longName, "Envelope Attack");
}

TEST_F (ParameterSet, TextsFollowTheirRuleInOrder)
{
    create();
    struct Case { int index; float value; const char* text; };
    const int layer = 45, step = 45 + 14, effect = 16653;
    // Some values sit where rounding and truncation differ. M.Tune at 0.49 gives 0.49 * 24 - 12 =
    // -0.24 and reads "0", not "-1". Pan is not symmetric about the middle: 0.49 still reads
    // "Center", while 0.52 already reads "R0". The 0.6 volume is 20 * log10 (0.6) = -4.44 dB.
    const Case cases[] = {
        { 0, 0.6f, "-4.44 dB" }, { 0, 0.0f, "-INF dB" }, { 0, 1.0f, "+0.00 dB" },           // decibels
        { 1, 0.5f, "Center" }, { 1, 0.49f, "Center" }, { 1, 0.0f, "L9" }, { 1, 1.0f, "R9" },  // bipolar
        { 1, 0.52f, "R0" }, { 1, 0.25f, "L4" },
        { 2, 0.0f, "Omni" }, { 2, 0.03f, "Omni" }, { 2, 0.0625f, "1" }, { 2, 1.0f, "16" },     // raised limit
        { 8, 0.0f, "Off" }, { 8, 0.25f, "12" }, { 8, 1.0f, "48" },
        { 3, 4.0f / 6.0f, "16 Voices" }, { 3, 0.0f, "Mono" }, { 3, 1.0f / 6.0f, "Mono" },    // choices
        { 3, 1.0f, "32 Voices" }, { 7, 0.0f, "Draft" }, { 7, 1.0f, "Higher" }, { 36, 1.0f, "Notch+" },
        { 19, 0.0f, "Normal" }, { 19, 1.0f, "Looped" }, { layer + 13, 0.5f, "<<" },
        { 9, 0.5f, "Center" }, { 9, 0.0f, "-6" }, { 9, 1.0f, "6" },                          // octave
        { 12, 0.5f, "3.00s" }, { 12, 1.0f, "12.00s" }, { 15, 0.0f, "0.00s" },                 // seconds
        { 16, 0.0f, "Off" }, { 16, 0.5f, "0.50" }, { 18, 0.0f, "Linear" }, { 4, 0.0f, "Off" }, // text at minimum
        { 14, 0.5f, "0.50" }, { 40, 0.5f, "0.00" }, { 40, 0.0f, "-1.00" }, { 11, 1.0f, "1.00" },  // numbers
        { 10, 0.75f, "6" }, { 10, 0.49f, "0" }, { 10, 0.0f, "-12" }, { 42, 1.0f, "1" },       // integers, truncated
        { layer + 5, 0.25f, "-24" }, { layer + 12, 0.0f, "1" }, { layer + 12, 1.0f, "128" },
        { layer + 3, 1.0f, "+0.00 dB" }, { layer + 4, 0.0f, "L9" },
        { layer + 9, 1.0f, "BPM" }, { layer + 9, 0.0f, "HZ" }, { layer + 9, 0.5f, "BPM" },     // sync reads as the rate
        { layer + 1038 + 10, 0.5f, "0.50" },                                                   // rate text, slot unbound
        { step + 5, 0.0f, "1" }, { step + 1, 1.0f, "R9" }, { step + 8 * 127 + 6, 1.0f, "47" },
        { effect, 1.0f, "1" }, { effect + 1, 0.5f, "0.50" }, { effect + 24 * 11 + 23, 1.0f, "1.00" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parameter (c.index).getText (c.value, 3), c.text)
            << parameter (c.index).row.shortName << " at " << c.value;

    // The length argument is 1 here and the whole text still comes back, so a caller with little
    // room has to shorten it itself.
    EXPECT_EQ (parameter (16941 * 2 + 0).getText (0.6f, 1), "-4.44 dB") << "every zone alike, no length limit";
    // Text is not parsed back into a value; this input gives 1.
    EXPECT_EQ (parameter (0).getValueForText ("anything"), 1.0f);
}

TEST_F (ParameterSet, WholeNumberTextsShowWhatTheEngineDecodes)
{
    // Every whole step as it is stored (n over the range, in float), and values a hair either side of a
    // step: the text is the step the engine plays.
    create();
    const int layer = 45, step = 45 + 14;
    // The two functions are opposite directions: stored turns a whole number into the normalized
    // float kept in the model, engine turns that float back as playback does.
    struct Sweep { int index; int first, last; std::function<int (float)> engine; std::function<float (int)> stored; };
    // Spreads first..last evenly over 0..1: for 1..128, tick 2 is stored as 1/127. The quotient is
    // rounded to float, so multiplying back can land just under the whole number, where plain
    // truncation would show the step below.
    const auto over = [] (int first, int last) { return [=] (int n) { return (float) (n - first) / (float) (last - first); }; };
    // Pitch Bend is swept from 1 although its range starts at 0, because 0 shows as "Off" and not
    // as a number. Loop To adds 1 to the engine's zero-based step to match the displayed one.
    const Sweep sweeps[] = {
        { step + 5, 1, 128, [] (float v) { return LayerRecord::decodeStepTicks (v); }, over (1, 128) },          // S.Time
        { layer + 12, 1, 128, [] (float v) { return LayerRecord::decodeLoopStep (v) + 1; }, over (1, 128) },     // L.Loop To
        { layer + 5, -48, 48, [] (float v) { return LayerRecord::decodeSemitones (v); }, over (-48, 48) },       // L.Tune
        { step + 2, -48, 48, [] (float v) { return LayerRecord::decodeSemitones (v); }, over (-48, 48) },        // S.Tune
        { layer + 7, -48, 48, [] (float v) { return StepDecode::truncate (96.0 * v - 48.0); }, over (-48, 48) }, // L.PEnv
        { 10, -12, 12, [] (float v) { return StepDecode::truncate (v * 24.0 - 12.0); }, over (-12, 12) },        // M.Tune
        { 8, 1, 48, [] (float v) { return StepDecode::truncate (48.0 * v); }, over (0, 48) },                    // Pitch Bend
        // The waveform selector stores waveform i as i / 47 + 0.001.
        { layer + 8, 0, 47, [] (float v) { return LayerRecord::decodeWaveIndex (v); },
          [] (int i) { return juce::jmin (1.0f, (float) i * (1.0f / 47.0f) + 0.001f); } },
        { step + 6, 0, 47, [] (float v) { return LayerRecord::decodeWaveIndex (v); }, over (0, 47) },
    };
    for (const auto& sweep : sweeps)
        for (int n = sweep.first; n <= sweep.last; ++n)
        {
            const float v = sweep.stored (n);
            // The decoder must return n first; this proves that the stored value is the right one
            // before the text is held against it.
            ASSERT_EQ (sweep.engine (v), n) << parameter (sweep.index).row.shortName << " " << n;
            EXPECT_EQ (parameter (sweep.index).getText (v, 0), juce::String (n)) << parameter (sweep.index).row.shortName << " at " << v;
        }

    struct Case { int index; float value; const char* text; };
    // The tolerance is narrow. For M.Mode with six choices, 2/5 - 0.000001 still reads as choice
    // 2, "8 Voices", but 0.39 * 5 = 1.95 falls to choice 1, "4 Voices". The switches have no such
    // slack below 1, as 0.9995 is still off, while L.Sync turns to BPM at the smallest value above
    // 0.
    const Case cases[] = {
        { 3, 2.0f / 5.0f - 1.0e-6f, "8 Voices" }, { 3, 0.39f, "4 Voices" }, { 3, 1.0f, "32 Voices" },  // M.Mode
        { 7, 1.0f / 3.0f - 1.0e-6f, "Normal" }, { 7, 0.33f, "Draft" }, { 7, 2.0f / 3.0f, "High" },    // Quality
        { 36, 3.0f / 7.0f - 1.0e-6f, "Notch" }, { layer + 13, 2.0f / 3.0f - 1.0e-6f, "><" },          // F.Mode, L.Mode
        { 8, 1.0f / 48.0f - 1.0e-6f, "1" }, { 8, 0.02f, "Off" }, { 2, 0.0625f - 1.0e-6f, "1" },      // bend, channel
        { 9, 7.0f / 12.0f - 1.0e-6f, "1" }, { 9, 5.0f / 12.0f, "-1" },                               // Octave
        { layer + 8, 1.0f, "47" }, { layer + 8, 0.0f, "0" }, { step + 6, 0.5f, "23" },                 // waveforms
        { layer + 9, 1.0e-6f, "BPM" }, { layer + 9, 0.0f, "HZ" },                                     // L.Sync
        { 19, 0.9995f, "Normal" }, { 42, 0.9995f, "0" }, { layer, 0.9995f, "0" },                     // exact at 1
    };
    for (const auto& c : cases)
        EXPECT_EQ (parameter (c.index).getText (c.value, 3), c.text) << parameter (c.index).row.shortName << " at " << c.value;
}

TEST_F (ParameterSet, RateTextReadsTheLayersFieldsAsTheStepClockDoes)
{
    create();
    // Divisions are 1 + time * 127, cut to a whole number: 0.025 gives 1 + 3.175 and reads as 4,
    // hence "1/4". In hertz, time2 scales time1: 0.1 makes the factor 100, so 0.5 becomes 50,
    // while 0.0005 would give less than 1 and is raised to 1.
    struct Case { float sync, time1, time2; const char* text; };
    const Case cases[] = {
        { 0.5f, 0.0f, 0.025f, "1/4 BPM" },                        // any sync above 0 follows the tempo
        { 1.0f, 3.0f / 127.0f - 1.0e-6f, 1.0f, "4/128 BPM" },    // a hair below a division is that division
        { 0.0f, 0.5f, 0.0005f, "0.5000 HZ" },                     // the hertz factor is at least 1
        { 0.0f, 0.5f, 0.1f, "50.0000 HZ" },
    };
    auto layer = std::make_unique<LayerRecord>();
    for (auto c : cases)
    {
        // Index 55 is the first layer's "L.Time 1". Its text comes from the record behind
        // rateLayer; the 0.9 passed to getText has no influence.
        auto& p = parameter (45 + 10);
        layer->sync = c.sync;
        layer->time1 = c.time1;
        layer->time2 = c.time2;
        p.rateLayer = layer.get();
        EXPECT_EQ (p.getText (0.9f, 0), c.text) << c.sync << " " << c.time1 << " " << c.time2;
    }
}

TEST_F (ParameterSet, AValueThatIsNoNumberNeverReachesTheModel)
{
    // The shell's changes, remote control and knobs all set through here.
    create();
    auto& volume = parameter (0);
    volume.setValue (0.25f);
    // The earlier 0.25 must survive each of these. Infinities are refused as a whole, not clamped
    // to the end of the range.
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity() })
    {
        volume.setValue (bad);
        EXPECT_EQ (volume.getValue(), 0.25f) << bad;
    }

    // Forwarding takes another path than plain storage, so the refusal is checked there as well:
    // the slot must see neither a write nor a read.
    RecordingSlot slot;
    auto& forwarded = parameter (16653 + 2);
    forwarded.effectSlot = &slot;
    forwarded.setValue (std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE (slot.asked.isEmpty()) << "nor the effect's plug-in";
    // The slot is a local and the processor outlives it, so the pointer is taken back before the
    // slot goes.
    forwarded.effectSlot = nullptr;
}

TEST_F (ParameterSet, RateTextReadsTheLayersFieldsNotTheValue)
{
    create();
    auto layer = std::make_unique<LayerRecord>();
    // Both time fields show the same complete rate, since neither means anything without the other
    // and the sync switch.
    for (int j : { 10, 11 })
    {
        auto& p = parameter (45 + j);
        p.rateLayer = layer.get();
        layer->sync = 1.0f; layer->time1 = 0.0f; layer->time2 = 0.025f;
        EXPECT_EQ (p.getText (0.9f, 0), "1/4 BPM");
        layer->sync = 0.0f; layer->time1 = 0.5f; layer->time2 = 0.1f;
        EXPECT_EQ (p.getText (0.9f, 0), "50.0000 HZ");
    }
}

TEST_F (ParameterSet, DefaultsAreStoredNormalized)
{
    auto& p = create();
    struct Case { int k; float normalized; };
    // Stored defaults are positions in the range, not natural values: Pitch Bend's 0.25 is 12 of
    // 48, M.Tune's 0.5 is 0 between -12 and 12, and M.Mode's 4/6 decodes to "16 Voices".
    const Case zoneCases[] = { { 0, 0.6f }, { 1, 0.5f }, { 2, 0.0f }, { 3, 4.0f / 6.0f }, { 5, 0.8f }, { 7, 0.5f },
                               { 8, 0.25f }, { 9, 0.5f }, { 10, 0.5f }, { 11, 0.5f }, { 14, 1.0f }, { 15, 0.2f },
                               { 40, 0.5f }, { 42, 1.0f }, { 44, 1.0f } };
    // Program 0 is the one the parameters are bound to; the other two show that defaults also
    // reach programs no parameter points at.
    for (auto* program : { p.getModelForTests().getProgram (0), p.getModelForTests().getProgram (77), p.getModelForTests().getProgram (127) })
        for (int z = 0; z < 4; ++z)
            for (const auto& c : zoneCases)
                EXPECT_FLOAT_EQ (program->zoneValues[z][c.k], c.normalized) << zoneNames[c.k] << " zone " << z;
    EXPECT_EQ (p.getModelForTests().getProgram (5)->zoneValues[1][SynthCore::numZoneValues], 0.0f) << "entries without a parameter stay zero";

    // Offset and bipolar ranges of the other tables, through one parameter each.
    const auto& table = MParameterTable::get();
    struct RowCase { const MParameterRow& row; float normalized; };
    // Ranges that do not start at 0 show whether the offset is taken off before scaling: Loop To
    // and S.Time begin at 1, so their default of 1 is stored as 0, and L.Tune's middle between -48
    // and 48 is stored as 0.5.
    const RowCase rows[] = { { table.layer[12], 0.0f }, { table.layer[5], 0.5f }, { table.layer[4], 0.5f },
                             { table.layer[1], 1.0f }, { table.step[5], 0.0f }, { table.step[0], 0.6f },
                             { table.effectRow (0, 0), 1.0f }, { table.effectRow (3, 1), 0.5f } };
    for (const auto& c : rows)
    {
        // No normalized value is negative, so -1 would remain visible if the constructor did not
        // write the default through the pointer.
        float storage = -1.0f;
        const MirvoTQParameter parameter (0, &storage, c.row);
        EXPECT_FLOAT_EQ (storage, c.normalized) << c.row.shortName;
        EXPECT_FLOAT_EQ (parameter.getValue(), c.normalized);
        // The default reported to the host is 0 for each of these rows, whatever was stored; the
        // table's default is read from the storage instead.
        EXPECT_EQ (parameter.getDefaultValue(), 0.0f);
    }
}

TEST_F (ParameterSet, AnEffectParameterForwardsEverythingToItsSlot)
{
    create();
    RecordingSlot slot;
    CountingKnob knob;
    auto& p = parameter (16653 + 5);
    p.effectSlot = &slot;
    // This number, not the host index 16658, is what the slot is asked for, so a slot can be
    // addressed independently of the parameter's place in the layout.
    p.effectParameterIndex = 4;
    p.knob = &knob;

    EXPECT_EQ (p.getValue(), 0.25f);
    p.setValue (0.75f);
    // RecordingSlot's setParameter leaves this flag alone, so it is the parameter that marks the
    // slot as changed.
    EXPECT_TRUE (slot.dirty);
    EXPECT_EQ (p.getName (2), "name 4");
    EXPECT_EQ (p.getLabel(), "label 4");
    EXPECT_EQ (p.getText (0.1f, 2), "text 4");
    // One read and one write in all: setting does not read the value back, and the slot receives
    // 0.75 as it was given.
    EXPECT_EQ (slot.asked, juce::StringArray ({ "get 4", "set 4 0.75" }));
    EXPECT_EQ (knob.changes, 1);

    // Without a slot the same parameter falls back to its storage float, here the scratch one, so
    // setting still works and reads back.
    p.effectSlot = nullptr;
    p.setValue (0.3f);
    EXPECT_EQ (p.getValue(), 0.3f);
    EXPECT_FALSE (processor->isParameterBound (16653 + 5));
    // The neighbour was never set, yet it reads 0.3; a value held by an unbound effect parameter
    // lasts only until another one is written.
    EXPECT_EQ (parameter (16653 + 6).getValue(), 0.3f) << "an unbound effect parameter writes the scratch float all unbound ones share";
    EXPECT_EQ (knob.changes, 2);
}

TEST_F (ParameterSet, ListenersHearTheHostChangesAndGesturesOfEveryIndex)
{
    // What the engine program forwards to the shell: the index and the value of each change made for the
    // host, in every zone and table, to whoever registered with the processor.
    auto& p = create();
    auto& list = p.getParameterList();
    HeardChanges listener (p);
    CountingKnob knob;
    const int last = list.size() - 1;
    // The picks are edges of the layout: the first and last zone value, the last step field of the
    // last layer (16652, right before the effects), the first effect switch of zone 2, and the
    // very last index.
    for (int index : { 0, 44, 45 + 1038 * 15 + 14 + 8 * 127 + 7, 16941 * 2 + 16653, last })
    {
        auto& parameter = *list.get (index);
        const bool bound = p.isParameterBound (index);
        parameter.attachKnob (&knob);
        listener.heard.clear();
        // The count is taken after attaching, so a call made by attachKnob itself would not be
        // mistaken for the change. One knob serves all rounds, hence the comparison with a
        // starting count.
        const int toldBefore = knob.changes;

        list.beginChangeGesture (index);
        list.setValueNotifyingHost (index, 0.25f);
        list.endChangeGesture (index);
        const juce::String expected[] = { "begin " + juce::String (index), juce::String (index) + "=0.25",
                                          "end " + juce::String (index) };
        // The comparison is exact: one begin, one change and one end in that order, with no second
        // report of the value.
        EXPECT_EQ (listener.heard, juce::StringArray (expected, 3));
        EXPECT_EQ (parameter.getValue(), 0.25f) << index << (bound ? " bound" : " unbound");
        EXPECT_EQ (knob.changes, toldBefore + 1) << "the knob hears it too";
        // The knob is released before the next index takes it, and before it goes out of scope
        // ahead of the processor.
        parameter.detachKnob (&knob);
    }

    listener.heard.clear();
    // One below and one above the valid range: all three calls must ignore such an index without
    // reporting it.
    for (int outside : { -1, list.size() })
    {
        list.setValueNotifyingHost (outside, 0.5f);
        list.beginChangeGesture (outside);
        list.endChangeGesture (outside);
    }
    // The list's notifying call is bypassed here. Setting the parameter directly stores the value
    // but sends nothing to listeners, which keeps a change that came from the shell from being
    // echoed back to it.
    list.get (3)->setValue (0.5f);   // a change from the shell or remote control: nobody is told
    EXPECT_TRUE (listener.heard.isEmpty()) << listener.heard.joinIntoString (" ");

    // The second listener proves that the change was really announced, so the silence of the first
    // is due to its removal.
    HeardChanges second (p);
    p.removeListener (&listener);
    list.setValueNotifyingHost (7, 0.75f);
    EXPECT_TRUE (listener.heard.isEmpty()) << "a removed listener hears nothing";
    EXPECT_EQ (second.heard, juce::StringArray ("7=0.75"));
    p.addListener (&listener);   // for its destructor's removal
}

TEST (RemoteCodes, OnlyControllersAftertouchAndPitchWheel)
{
    // -1 is the value a parameter starts with when no code is assigned, and it counts as valid. 0
    // to 127 form a range, 200 and 400 are single codes.
    for (int code : { -1, 0, 64, 127, 200, 400 })
        EXPECT_TRUE (MirvoTQParameter::isValidRemoteCode (code)) << code;
    // Direct neighbours of the accepted codes, so that a range check one too wide on either side
    // would fail.
    for (int code : { -2, 128, 199, 201, 399, 401 })
        EXPECT_FALSE (MirvoTQParameter::isValidRemoteCode (code)) << code;
}
