/*
 * Holds the default skin's knob table and turns it into two outputs that must agree: settings text
 * and painted backdrops. The table is built once, on the first call to getKnobs, and both fill and
 * paintBackdrops loop over it, so moving a knob there moves its setting, its light field and its
 * caption together. A knob's kind is not stored by name but follows from frameHeight and frames,
 * which both loops test.
 */
#include "MDefaultSkinKnobs.h"
#include "MDefaultSkinLayout.h"

namespace MDefaultSkinKnobs
{
namespace L = MDefaultSkinLayout;

namespace
{
    // A film strip knob: frameHeight above 0 marks the kind and doubles as the height of the
    // bounds. The width w never reaches the settings text; here it only serves to centre the
    // caption.
    Knob strip (Place p, const juce::String& key, int x, int y, int w, int frameHeight, int frames, const juce::String& caption = {})
    {
        return { p, key, { x, y, w, frameHeight }, frameHeight, frames, caption };
    }

    // A text knob is marked by 0 in both frameHeight and frames, which is what earns it a light
    // field in paintBackdrops.
    Knob text (Place p, const juce::String& key, int x, int y, int w, int h, const juce::String& caption = {})
    {
        return { p, key, { x, y, w, h }, 0, 0, caption };
    }

    // Shares frameHeight 0 with text knobs, so only the -1 in frames tells it apart: it gets the
    // light text colour in fill and no field in paintBackdrops.
    Knob waveform (Place p, const juce::String& key, int x, int y, int w, int h)
    {
        return { p, key, { x, y, w, h }, 0, -1, {} };
    }

    // Both layer kinds use the same coordinates and differ only in place and key. The prefix is
    // joined without a space, giving "StaticLayer Mute" or "SeqLayer Mute". The row of large knobs
    // ends at x 244 + 64 = 308, so the extra controls that getKnobs adds to each strip start at
    // 312.
    void addLayerKnobs (juce::Array<Knob>& k, Place p, const juce::String& prefix)
    {
        k.add (strip (p, prefix + "Layer Merge Type", 10, 26, 22, 22, 2));
        k.add (strip (p, prefix + "Layer Mute", 10, 56, 22, 22, 2));
        k.add (strip (p, prefix + "Layer Volume", 40, 24, 64, 64, 101, "VOL"));
        k.add (strip (p, prefix + "Layer Pan", 108, 24, 64, 64, 101, "PAN"));
        k.add (strip (p, prefix + "Layer Tune", 176, 24, 64, 64, 101, "TUNE"));
        k.add (strip (p, prefix + "Layer Fine", 244, 24, 64, 64, 101, "FINE"));
        k.add (strip (p, prefix + "Layer Pitch Envelope", 40, 94, 60, 22, 101));
    }
}

const juce::Array<Knob>& getKnobs()
{
    // The lambda runs once and the array then stays unchanged for the life of the program, so
    // callers may keep the reference. Keys must be unique, because fill would let a later entry
    // overwrite an earlier one with the same key.
    static const juce::Array<Knob> knobs = [] {
        juce::Array<Knob> k;
        const auto z = Place::zonePanel;
        k.add (strip (z, "Master Volume", 20, 124, 74, 74, 101, "VOLUME"));
        k.add (strip (z, "Master Pan", 104, 124, 74, 74, 101, "PAN"));
        k.add (strip (z, "Master Tune", 190, 129, 64, 64, 101, "TUNE"));
        k.add (strip (z, "Master Fine", 264, 129, 64, 64, 101, "FINE"));
        k.add (text (z, "MIDI CH Input", 20, 226, 80, 20, "MIDI CH"));
        k.add (text (z, "Pitch Bend", 104, 226, 80, 20, "BEND"));
        k.add (text (z, "Octave", 188, 226, 80, 20, "OCTAVE"));
        k.add (text (z, "Quality", 272, 226, 80, 20, "QUALITY"));
        k.add (text (z, "Master Mode", 20, 264, 80, 20, "VOICES"));
        k.add (text (z, "Unison", 104, 264, 80, 20, "UNISON"));

        k.add (strip (z, "Filter Frequency", 380, 124, 74, 74, 101, "CUTOFF"));
        k.add (strip (z, "Filter Rezonance", 464, 124, 74, 74, 101, "RESO"));
        k.add (text (z, "Filter Mode", 380, 226, 80, 20, "FILTER"));
        k.add (text (z, "Filter Smooth", 464, 226, 80, 20, "SMOOTH"));
        k.add (text (z, "Filter Envelope", 380, 264, 80, 20, "F.ENV"));
        k.add (text (z, "Filter Limit", 464, 264, 80, 20, "LIMIT"));
        k.add (strip (z, "MasterLmt", 570, 130, 22, 22, 2, "LIMITER"));
        k.add (strip (z, "Glide", 570, 180, 60, 22, 101, "GLIDE"));
        k.add (strip (z, "AutoGlide", 570, 230, 22, 22, 2, "AUTO"));

        // one set of keys serves the amplitude, filter and pitch envelopes: one shows at a time
        k.add (strip (z, "Envelope Attack", 700, 124, 40, 128, 88, "A"));
        k.add (strip (z, "Envelope Decay", 760, 124, 40, 128, 88, "D"));
        k.add (strip (z, "Envelope Sustain", 820, 124, 40, 128, 88, "S"));
        k.add (strip (z, "Envelope Release", 880, 124, 40, 128, 88, "R"));
        k.add (text (z, "Envelope Mode", 960, 130, 96, 20, "MODE"));
        k.add (text (z, "Envelope Clip", 960, 168, 96, 20, "CLIP"));
        k.add (text (z, "Envelope Velocity", 960, 206, 96, 20, "VELOCITY"));
        k.add (text (z, "Envelope Curve", 960, 244, 96, 20, "CURVE"));

        addLayerKnobs (k, Place::staticStrip, "Static");
        k.add (waveform (Place::staticStrip, "StaticLayer Waveform", 312, 30, 80, 56));

        addLayerKnobs (k, Place::sequencedTop, "Seq");
        k.add (strip (Place::sequencedTop, "SeqLayer Sync", 312, 26, 40, 26, 2));
        k.add (text (Place::sequencedTop, "SeqLayer Mode", 312, 62, 44, 22));
        k.add (strip (Place::sequencedTop, "SeqLayer Time 1", 360, 24, 64, 64, 101, "TIME 1"));
        k.add (strip (Place::sequencedTop, "SeqLayer Time 2", 428, 24, 64, 64, 101, "TIME 2"));
        k.add (strip (Place::sequencedTop, "SeqLayer Loop To", 496, 24, 64, 64, 101, "LOOP"));

        // Coordinates here are relative to a single step row. Everything has to fit in its height,
        // L::sequencedStep = 34; the tallest knobs end at 3 + 28 = 31.
        const auto s = Place::stepRow;
        k.add (strip (s, "SeqStep Volume", 44, 3, 28, 28, 101));
        k.add (strip (s, "SeqStep Pan", 78, 3, 28, 28, 101));
        k.add (text (s, "SeqStep Tune", 116, 7, 50, 20));
        k.add (text (s, "SeqStep Fine", 170, 7, 50, 20));
        k.add (text (s, "SeqStep Filter", 224, 7, 50, 20));
        k.add (text (s, "SeqStep Time", 278, 7, 50, 20));
        k.add (waveform (s, "SeqStep Waveform", 340, 3, 60, 28));
        k.add (strip (s, "SeqStep Crossfade", 408, 3, 28, 28, 101));

        k.add (strip (Place::effectStrip, "SFX ON", 8, 8, 22, 22, 2));
        k.add (strip (Place::effectStrip, "SFX WetDry", 8, 82, 60, 22, 101));
        // Lays the 22 parameters out four to a row, with columns 78 apart. Numbering starts at 1,
        // hence m - 1: m = 6 gives column 1, row 1, so x = 88 and y = 4 + 82 = 86.
        for (int m = 1; m <= 22; ++m)
            k.add (strip (Place::effectContent, "SFX Par " + juce::String (m), 10 + ((m - 1) % 4) * 78,
                          4 + ((m - 1) / 4) * L::effectKnobRowHeight, 64, 64, 101));
        return k;
    }();
    return knobs;
}

void fill (juce::PropertySet& settings)
{
    for (const auto& k : getKnobs())
    {
        const auto& r = k.bounds;
        const auto position = juce::String (r.getX()) + "," + juce::String (r.getY()) + ",";
        // Strips are written as x, y, 0, frame height, frame count, so "Master Volume" becomes
        // "20,124,0,74,101". Other knobs carry width, height, typeface, size and colour after the
        // position.
        if (k.frameHeight > 0)
            settings.setValue (k.key, position + "0," + juce::String (k.frameHeight) + "," + juce::String (k.frames));
        else   // text knobs draw black on their light fields; a waveform caption stands on the dark strip
            settings.setValue (k.key, position + juce::String (r.getWidth()) + "," + juce::String (r.getHeight()) + ","
                                      + L::typeface + ",12," + (k.frames < 0 ? L::text : juce::Colour (0xff101418)).toString());
    }
}

void paintBackdrops (juce::Graphics& g, Place place)
{
    for (const auto& k : getKnobs())
    {
        if (k.place != place)
            continue;
        // Both values are tested because a waveform knob also has frameHeight 0. The field reaches
        // one pixel beyond the bounds on each side.
        if (k.frameHeight == 0 && k.frames == 0)
        {
            g.setColour (L::field);
            g.fillRoundedRectangle (k.bounds.toFloat().expanded (1.0f), 3.0f);
        }
        // The caption box starts 13 pixels above the knob and is 12 high, leaving a one-pixel gap.
        // It is 20 wider than the knob so that short knobs can hold longer words. A captioned knob
        // needs its top at 13 or more, or the text is cut off at the image edge.
        if (k.caption.isNotEmpty())
        {
            g.setColour (L::dim);
            g.setFont (juce::Font (L::typeface, 10.0f, juce::Font::bold));
            g.drawText (k.caption, k.bounds.getX() - 10, k.bounds.getY() - 13, k.bounds.getWidth() + 20, 12,
                        juce::Justification::centred);
        }
    }
}
}
