#include "MDefaultSkinSettings.h"
#include "MDefaultSkinKnobs.h"
#include "MDefaultSkinLayout.h"

namespace MDefaultSkinSettings
{
namespace L = MDefaultSkinLayout;

namespace
{
    juce::String rect (juce::Rectangle<int> r)
    {
        return juce::String (r.getX()) + "," + juce::String (r.getY()) + "," + juce::String (r.getWidth()) + ","
             + juce::String (r.getHeight());
    }

    juce::String point (juce::Point<int> p) { return juce::String (p.x) + "," + juce::String (p.y); }

    juce::String font (float height, juce::Colour colour)
    {
        return juce::String (L::typeface) + "," + juce::String (height) + "," + colour.toString();
    }
}

void fill (juce::PropertySet& s)
{
    s.setValue ("Preset Font", font (17.0f, L::text));
    s.setValue ("Display Value Font", font (13.0f, L::text));
    s.setValue ("Wave Banks Font", font (13.0f, L::accent));
    s.setValue ("Step Font", font (12.0f, L::dim));
    s.setValue ("Effect Label Font", font (10.0f, L::dim));
    s.setValue ("Effect Name Font", font (14.0f, L::text));
    s.setValue ("Version Font", font (11.0f, L::dim));

    s.setValue ("Next Preset", rect (L::nextPreset));
    s.setValue ("Previous Preset", rect (L::previousPreset));
    s.setValue ("Preset Name", rect (L::presetName));
    s.setValue ("Step Position", rect (L::stepPosition));
    for (int i = 0; i < 4; ++i)
    {
        s.setValue ("Wavebank " + juce::String (i + 1), rect (L::wavebank (i)));
        s.setValue ("Zone LED " + juce::String (i + 1), rect (L::zoneLED (i)));
    }
    s.setValue ("WaveformColour", L::accent.toString());
    s.setValue ("Effect Name Position", rect (L::effectNamePosition));
    s.setValue ("Effect Preset Position", rect (L::effectPresetPosition));
    s.setValue ("Logo", rect (L::logo));
    s.setValue ("Version", rect (L::version));
    s.setValue ("Value Display Background", juce::Colour (0xf0101418).toString());
    s.setValue ("Value Display Rectangle", L::accent.toString());
    s.setValue ("Value Rectangle Thickness", 1);
    s.setValue ("Value Display Width", 90);
    s.setValue ("Value Display Height", 22);
    s.setValue ("Scroll Thickness", 10);
    s.setValue ("Scroll Colour", L::accent.withAlpha (0.7f).toString());
    s.setValue ("Scroll Bar Vertical Y Offset", 4);
    s.setValue ("Envelope Selector", rect (L::envelopeSelector));
    s.setValue ("Zone Selector", rect (L::zoneSelector));
    s.setValue ("Effect Label Position", rect (L::effectLabelPosition));
    s.setValue ("Waveform Window Big", rect (L::waveformWindowBig));
    s.setValue ("Waveform Window Selected Colour", L::accent.withAlpha (0.35f).toString());
    s.setValue ("Waveform Window Cell Start", point (L::cellStart));
    s.setValue ("Waveform Window Cell Total Size", point (L::cellPitch));
    s.setValue ("Waveform Window Cell Size", point (L::cellSize));
    s.setValue ("Effect Scroll Step", 82);
    s.setValue ("Effect Scroll Bottom Offset", 12);

    s.setValue ("Scroll Area", rect (L::scrollArea));
    s.setValue ("SeqAddStep", rect (L::seqAddStep));
    s.setValue ("SeqRemoveStep", rect (L::seqRemoveStep));
    s.setValue ("StaticDelete", point (L::staticDelete));
    s.setValue ("SequencedDelete", point (L::sequencedDelete));
    s.setValue ("EffectDelete", point (L::effectDelete));
    MDefaultSkinKnobs::fill (s);
}
}
