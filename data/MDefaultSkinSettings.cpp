/*
 * Writes the default skin's settings as text, taking nearly all positions and colours from
 * MDefaultSkinLayout so they match the painted images. Small helpers join rectangles, points and
 * fonts into comma-separated values, and fill stores them under their keys before handing over to
 * MDefaultSkinKnobs::fill for the knobs.
 */
#include "MDefaultSkinSettings.h"
#include "engine/datafiles/MSettingsKeys.h"
#include "MDefaultSkinKnobs.h"
#include "MDefaultSkinLayout.h"

namespace MDefaultSkinSettings
{
namespace L = MDefaultSkinLayout;
namespace K = MSettingsKeys::Skin;

namespace
{
    juce::String rect (juce::Rectangle<int> r)
    {
        return juce::String (r.getX()) + "," + juce::String (r.getY()) + "," + juce::String (r.getWidth()) + ","
             + juce::String (r.getHeight());
    }

    juce::String point (juce::Point<int> p) { return juce::String (p.x) + "," + juce::String (p.y); }

    // Commas separate the three parts, so the typeface name itself must not contain one.
    juce::String font (float height, juce::Colour colour)
    {
        return juce::String (L::typeface) + "," + juce::String (height) + "," + colour.toString();
    }
}

void fill (juce::PropertySet& s)
{
    s.setValue (K::presetFont, font (17.0f, L::text));
    s.setValue (K::displayValueFont, font (13.0f, L::text));
    s.setValue (K::waveBanksFont, font (13.0f, L::accent));
    s.setValue (K::stepFont, font (12.0f, L::dim));
    s.setValue (K::effectLabelFont, font (10.0f, L::dim));
    s.setValue (K::effectNameFont, font (14.0f, L::text));
    s.setValue (K::versionFont, font (11.0f, L::dim));

    s.setValue (K::nextPreset, rect (L::nextPreset));
    s.setValue (K::previousPreset, rect (L::previousPreset));
    s.setValue (K::presetName, rect (L::presetName));
    s.setValue (K::stepPosition, rect (L::stepPosition));
    // Layout indices start at 0 but the keys end in 1 to 4: i = 3 stores the fourth bank as
    // "462,64,140,26".
    for (int i = 0; i < 4; ++i)
    {
        s.setValue (K::wavebankPrefix + juce::String (i + 1), rect (L::wavebank (i)));
        s.setValue (K::zoneLEDPrefix + juce::String (i + 1), rect (L::zoneLED (i)));
    }
    s.setValue (K::waveformColour, L::accent.toString());
    s.setValue (K::effectNamePosition, rect (L::effectNamePosition));
    s.setValue (K::effectPresetPosition, rect (L::effectPresetPosition));
    s.setValue (K::logo, rect (L::logo));
    s.setValue (K::version, rect (L::version));
    s.setValue (K::valueDisplayBackground, juce::Colour (0xf0101418).toString());
    s.setValue (K::valueDisplayRectangle, L::accent.toString());
    s.setValue (K::valueRectangleThickness, 1);
    s.setValue (K::valueDisplayWidth, 90);
    s.setValue (K::valueDisplayHeight, 22);
    s.setValue (K::scrollThickness, 10);
    // The colour text includes alpha, so the transparency is kept in the setting.
    s.setValue (K::scrollColour, L::accent.withAlpha (0.7f).toString());
    s.setValue ("Scroll Bar Vertical Y Offset", 4);
    s.setValue (K::envelopeSelector, rect (L::envelopeSelector));
    s.setValue (K::zoneSelector, rect (L::zoneSelector));
    // The negative x is intended: a 78-wide label overhangs a 64-wide knob by 7 on both sides.
    // That is exactly the column distance in getKnobs, so neighbouring labels touch without
    // overlapping.
    s.setValue (K::effectLabelPosition, rect (L::effectLabelPosition));
    s.setValue (K::waveformWindowBig, rect (L::waveformWindowBig));
    s.setValue (K::waveformWindowSelectedColour, L::accent.withAlpha (0.35f).toString());
    s.setValue ("Waveform Window Cell Start", point (L::cellStart));
    // The distance from one cell to the next, not a cell's own size: 70 by 50 against 66 by 46
    // leaves gaps of 4 pixels.
    s.setValue ("Waveform Window Cell Total Size", point (L::cellPitch));
    s.setValue ("Waveform Window Cell Size", point (L::cellSize));
    // Equal to L::effectKnobRowHeight. Change both together, or a scroll step no longer lands on a
    // row of knobs.
    s.setValue (K::effectScrollStep, 82);
    s.setValue (K::effectScrollBottomOffset, 12);

    s.setValue ("Scroll Area", rect (L::scrollArea));
    s.setValue ("SeqAddStep", rect (L::seqAddStep));
    s.setValue ("SeqRemoveStep", rect (L::seqRemoveStep));
    s.setValue ("StaticDelete", point (L::staticDelete));
    s.setValue ("SequencedDelete", point (L::sequencedDelete));
    s.setValue ("EffectDelete", point (L::effectDelete));
    // Runs last, so a knob key equal to one set above would replace that value.
    MDefaultSkinKnobs::fill (s);
}
}
