#pragma once

#include <juce_graphics/juce_graphics.h>

/** Paints every image of the default skin, at the sizes its settings expect: knob film strips, bars,
    strip backgrounds, selectors, the waveform window and the About box. "Background" and
    "SequencedLayerBackground" carry a one-pixel frame and magenta marker rows in their first column. */
namespace MDefaultSkinImages
{
    struct NamedImage
    {
        juce::String name;   // file name without ".png"
        juce::Image image;
    };

    juce::Array<NamedImage> paintAll();

    /** A framed image whose interior is the three pieces stacked, with the markers that cut them apart. */
    juce::Image frameWithMarkers (const juce::Image& top, const juce::Image& middle, const juce::Image& bottom);
}
