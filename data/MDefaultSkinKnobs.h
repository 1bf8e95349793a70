#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_data_structures/juce_data_structures.h>

/** Where the default skin places the editor's knobs. The editor keys each knob by a prefix ("Static" for
    static-layer strips, "Seq" for sequenced strips and their steps, none elsewhere) and the parameter's
    long name. Text knobs draw black text, so the skin paints light fields behind them. */
namespace MDefaultSkinKnobs
{
    enum class Place { zonePanel, staticStrip, sequencedTop, stepRow, effectStrip, effectContent };

    struct Knob
    {
        Place place;
        juce::String key;       // prefix + long name
        juce::Rectangle<int> bounds;
        int frameHeight;        // 0: text or waveform knob
        int frames;             // -1: waveform knob (its skin image is its background)
        juce::String caption;   // drawn above the knob on the panel, may be empty
    };

    const juce::Array<Knob>& getKnobs();

    /** The skin settings text of every knob. */
    void fill (juce::PropertySet& settings);

    /** Light fields behind the text knobs and captions of the given place, in the image's coordinates. */
    void paintBackdrops (juce::Graphics& g, Place place);
}
