/*
 * Builds the rows that describe the parameters, one list per kind, using helpers that start from a
 * basic row and add choices, a text at the minimum or a label. The order of the rows is the
 * contract: in the zone, layer and step lists a row's position is the field number that
 * MParameterLayout::locate returns, so inserting or moving a row changes what the following
 * indices mean. The lists are filled once, when the table is constructed, and reached through
 * get().
 */
#include "MParameterTable.h"

namespace
{
    using T = MParameterText;

    // Fields without an argument keep the defaults of MParameterRow. An empty long name falls back
    // to the short one, which is why a row that wants only a tooltip passes an empty string before
    // it.
    MParameterRow row (const juce::String& shortName, float minimum, float maximum, float defaultValue, float interval,
                       T text = T::number, const juce::String& longName = {}, const juce::String& tooltip = {})
    {
        MParameterRow r;
        r.shortName = shortName;
        r.longName = longName.isNotEmpty() ? longName : shortName;
        r.tooltip = tooltip;
        r.minimum = minimum;
        r.maximum = maximum;
        r.defaultValue = defaultValue;
        r.interval = interval;
        r.text = text;
        return r;
    }

    // Overwrites the text kind, so the T::number that callers hand to row() merely fills the place
    // before the long name. L.Sync passes T::sync to keep its own kind along with its two choices.
    MParameterRow withChoices (MParameterRow r, const char* lines, T text = T::choices)
    {
        r.choices = juce::StringArray::fromLines (lines);
        r.text = text;
        return r;
    }

    // Takes and returns the row by value, like the other helpers, so the calls can be nested. A
    // raisedLimit of 0 leaves the special limit off.
    MParameterRow withMinimumText (MParameterRow r, const char* text, float raisedLimit = 0.0f)
    {
        r.textAtMinimum = text;
        r.raisedMinimumTextLimit = raisedLimit;
        return r;
    }

    MParameterRow withLabel (MParameterRow r, const char* label)
    {
        r.label = label;
        return r;
    }

    // Appends eight rows in a fixed order. zoneRows calls this three times after its first 12
    // rows, so the envelopes start at fields 12, 20 and 28, and a row added here would move
    // everything behind it.
    void addEnvelope (std::vector<MParameterRow>& rows, const char* prefix)
    {
        const juce::String p (prefix);
        juce::String n;

        n = p + ".ADSR.A";  rows.push_back (withLabel (row (n, 0, 1, 0, 0.0001f, T::seconds, "Envelope Attack"), "Attack"));
        n = p + ".ADSR.D";  rows.push_back (withLabel (row (n, 0, 1, 0, 0.0001f, T::seconds, "Envelope Decay"), "Decay"));
        n = p + ".ADSR.S";  rows.push_back (withLabel (row (n, 0, 1, 1, 0.0001f, T::number, "Envelope Sustain"), "Sustain"));
        n = p + ".ADSR.R";  rows.push_back (withLabel (row (n, 0, 1, 0.2f, 0.0001f, T::seconds, "Envelope Release"), "Release"));
        n = p + ".ADSR.V";  rows.push_back (withLabel (withMinimumText (row (n, 0, 1, 0.5f, 0.0001f, T::number, "Envelope Velocity"), "Off"), "Velocity"));
        n = p + ".ADSR.Cp"; rows.push_back (withLabel (withMinimumText (row (n, 0, 1, 0, 0.0001f, T::number, "Envelope Clip",
                                                                             "Results in a HOLD effect on the attack, decay and release stages."), "Off"), "Clip"));
        n = p + ".ADSR.C";  rows.push_back (withLabel (withMinimumText (row (n, 0, 1, 0, 0.0001f, T::number, "Envelope Curve"), "Linear"), "Curve"));
        n = p + ".ADSR.Mode"; rows.push_back (withChoices (row (n, 0, 2, 0, 1, T::number, "Envelope Mode"), "Normal\nLooped"));
    }

    std::vector<MParameterRow> zoneRows()
    {
        std::vector<MParameterRow> r;
        r.push_back (row ("M.Volume", 0, 1, 0.6f, 0.00001f, T::decibels, "Master Volume", "Master Volume"));
        // T::bipolar stores (value + 1) / 2 whatever the row's limits are, so it fits only a range
        // of -1 to 1; the centre 0 is stored as 0.5.
        r.push_back (row ("M.Stereo Pan", -1, 1, 0, 0.00001f, T::bipolar, "Master Pan"));
        // The limit 0.0625 is 1 / 16, one channel step in normalized form, so Omni shows for
        // values below channel 1.
        r.push_back (withMinimumText (row ("MIDI CH Input", 0, 16, 0, 1, T::number, "", "MIDI Channel Input"), "Omni", 0.0625f));
        // The maximum equals the number of choices, six here, as in the other choice rows except
        // L.Sync. The default 4 is therefore stored as 4 / 6, about 0.667.
        r.push_back (withChoices (row ("M.Mode", 0, 6, 4, 1, T::number, "Master Mode"),
                                  "Mono\n4 Voices\n8 Voices\n16 Voices\n24 Voices\n32 Voices"));
        r.push_back (withMinimumText (row ("Unison", 0, 1, 0, 0.0001f, T::number, "", "Use the number of voices"), "Off"));
        r.push_back (withMinimumText (row ("U Vol Spread", 0, 1, 0.8f, 0.0001f, T::number, "", "Unison Volume Spread"), "Off"));
        r.push_back (withMinimumText (row ("U Pan Spread", 0, 1, 1, 0.0001f, T::number, "", "Unison Stereo Spread"), "Off"));
        r.push_back (withChoices (row ("Quality", 0, 4, 2, 1), "Draft\nNormal\nHigh\nHigher"));
        // 0.020833334 is 1 / 48, again one step of the range: Off shows below a bend of 1.
        r.push_back (withMinimumText (row ("Pitch Bend", 0, 48, 12, 1), "Off", 0.020833334f));
        r.push_back (row ("Octave", -6, 6, 0, 1, T::octave));
        r.push_back (row ("M.Tune", -12, 12, 0, 1, T::number, "Master Tune"));
        r.push_back (row ("M.Fine", -1, 1, 0, 0.0001f, T::number, "Master Fine"));
        addEnvelope (r, "A");
        addEnvelope (r, "F");
        addEnvelope (r, "P");
        r.push_back (withChoices (row ("F.Mode", 0, 8, 0, 1, T::number, "Filter Mode"),
                                  "LowPass\nBandPass\nHighPass\nNotch\nLowPass+\nBandPass+\nHighPass+\nNotch+"));
        r.push_back (row ("F.Freq", 0, 1, 1, 0.0001f, T::number, "Filter Frequency"));
        r.push_back (row ("F.Rezo", 0, 1, 0.2f, 0.0001f, T::number, "Filter Rezonance"));
        r.push_back (withMinimumText (row ("F.Smooth", 0, 1, 0.2f, 0.0001f, T::number, "Filter Smooth"), "Off"));
        r.push_back (row ("F.Envelope", -1, 1, 0, 0.0001f, T::number, "Filter Envelope"));
        r.push_back (withMinimumText (row ("F.Limit", 0, 1, 0, 0.0001f, T::number, "Filter Limit"), "Off"));
        r.push_back (row ("MasterLmt", 0, 1, 1, 1, T::number, "", "Audio Limiter (one per zone)"));
        r.push_back (withMinimumText (row ("Glide", 0, 1, 0, 0.0001f, T::number, "", "Works best in Monophonic Mode"), "Off"));
        r.push_back (row ("AutoGlide", 0, 1, 1, 1, T::number, "", "Auto Glide: when on it will not glide the first note"));
        // 12 rows, three envelopes of 8 and 9 more make 45. The assertion acts in debug builds
        // only.
        jassert (r.size() == (size_t) MParameterLayout::zoneParameters);
        return r;
    }

    // Must hold exactly layerParameters rows, because locate treats offset 14 and up within a
    // layer as steps. Index 1086 shows the match: 1086 - 45 = 1041, which is layer 1, remainder 3,
    // the L.Volume row.
    std::vector<MParameterRow> layerRows()
    {
        return {
            row ("L.Add", 0, 1, 0, 1, T::number, "Layer Merge Type", "Add or Multiply (ring modulation) with the previous layer"),
            row ("L.Mute", 0, 1, 1, 1, T::number, "Layer Mute"),
            row ("L.Solo", 0, 1, 0, 1),
            row ("L.Volume", 0, 1, 0.6f, 0.00001f, T::decibels, "Layer Volume"),
            row ("L.Pan", -1, 1, 0, 0.00001f, T::bipolar, "Layer Pan"),
            row ("L.Tune", -48, 48, 0, 1, T::number, "Layer Tune"),
            row ("L.Fine", -1, 1, 0, 0.0001f, T::number, "Layer Fine"),
            row ("L.PEnv", -48, 48, 0, 1, T::number, "Layer Pitch Envelope", "Pitch Envelope"),
            row ("L.Wave", 0, 48, 0, 1, T::waveform, "Layer Waveform"),
            withChoices (row ("L.Sync", 0, 1, 0, 1, T::number, "Layer Sync", "BPM or HZ"), "BPM\nHZ", T::sync),
            row ("L.Time 1", 0, 1, 0, 0.0001f, T::number, "Layer Time 1"),
            row ("L.Time 2", 0, 1, 0, 0.0001f, T::number, "Layer Time 2"),
            row ("L.Loop To", 1, 128, 1, 1, T::number, "Layer Loop To"),
            withChoices (row ("L.Mode", 0, 4, 0, 1, T::number, "Layer Mode"), ">>\n<<\n><\nRND"),
        };
    }

    // The same eight rows serve each of a layer's 128 steps. Index 80 in zone 0, layer 0 gives 80
    // - 45 - 14 = 21, so step 21 / 8 = 2 and field 21 % 8 = 5, the S.Time row.
    std::vector<MParameterRow> stepRows()
    {
        return {
            row ("S.Vol", 0, 1, 0.6f, 0.00001f, T::decibels, "Step Volume"),
            row ("S.Pan", -1, 1, 0, 0.00001f, T::bipolar, "Step Pan"),
            row ("S.Tune", -48, 48, 0, 1, T::number, "Step Tune"),
            row ("S.Fine", -1, 1, 0, 0.0001f, T::number, "Step Fine"),
            row ("S.Filter", -1, 1, 0, 0.0001f, T::number, "Step Filter"),
            row ("S.Time", 1, 128, 1, 1, T::number, "Step Time", "How many times this step will wait"),
            row ("S.Wave", 0, 48, 0, 1, T::waveform, "Step Waveform"),
            row ("S.XFade", 0, 1, 0, 0.0001f, T::number, "Step Crossfade", "Crossfade one waveform to another"),
        };
    }

    // The slot number is part of the names, so this list has separate rows for each slot, 12 * 24
    // = 288 in all. Names count from 1 and slots from 0: effectRow (1, 2) reads row 26, which is
    // SFX2P1.
    std::vector<MParameterRow> effectRows()
    {
        std::vector<MParameterRow> r;
        for (int n = 1; n <= MParameterLayout::effectSlots; ++n)
        {
            const auto prefix = "SFX" + juce::String (n);
            r.push_back (row ((prefix + "ON"), 0, 1, 1, 1, T::number, "SFX ON"));
            r.push_back (row ((prefix + "WetDry"), 0, 1, 0.5f, 0.0001f, T::number, "SFX WetDry", "Wet/Dry"));
            for (int m = 1; m <= MParameterLayout::forwardedParameters; ++m)
                r.push_back (row ((prefix + "P" + juce::String (m)), 0, 1, 0, 0.0001f, T::number,
                                  ("SFX Par " + juce::String (m))));
        }
        return r;
    }
}

// The local static is built on the first call, and C++ makes simultaneous first calls wait for
// that one construction. That call allocates the strings of all the lists; later ones just return
// the reference.
const MParameterTable& MParameterTable::get()
{
    static const MParameterTable table;
    return table;
}

MParameterTable::MParameterTable()
    : zone (zoneRows()), layer (layerRows()), step (stepRows()), effect (effectRows())
{
}
