#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where a knob sits and how it looks, as its skin text holds it: "x,y,0,h,n" for a film strip (the third
    field is not used), "x,y,w,h,font,size,colour" for waveform and text knobs (colour hex ARGB, a leading
    "#" allowed). Missing or unreadable fields read as 0 (an empty font name). */
struct MKnobSkinText
{
    int x = 0, y = 0, width = 0, height = 0;
    float frameCount = 0.0f;
    juce::String fontName;
    float fontHeight = 0.0f;
    juce::Colour colour;

    /** What a knob without a skin entry uses: the builder's place, 100 x 100 black Verdana 12 for a text. */
    static MKnobSkinText makeDefault (bool filmStrip, int x, int y, int frameHeight, float frameCount);

    static MKnobSkinText parse (const juce::String& text, bool filmStrip);
    juce::String toText (bool filmStrip) const;
};
