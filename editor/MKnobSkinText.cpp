/*
 * Converts a knob's skin text to its place and look, and back. The filmStrip flag picks the field
 * layout but is stored in neither the text nor the struct, so parse and toText need the same flag
 * for the same knob.
 */
#include "MKnobSkinText.h"

namespace
{
    // Numbers stored as floats keep a decimal point ("88.0"), as the skin files have always written them.
    juce::String floatText (float value)
    {
        // Text that already has a point or an exponent stays as it is; ".0" after an exponent
        // would spoil the number.
        auto text = juce::String (value);
        return text.containsAnyOf (".eE") ? text : text + ".0";
    }
}

MKnobSkinText MKnobSkinText::makeDefault (bool filmStrip, int x, int y, int frameHeight, float frameCount)
{
    MKnobSkinText t;
    t.x = x;
    t.y = y;
    if (filmStrip)
    {
        t.height = frameHeight;
        t.frameCount = frameCount;
    }
    else
    {
        t.width = 100;
        t.height = 100;
        t.fontName = "Verdana";
        t.fontHeight = 12.0f;
        t.colour = juce::Colours::black;
    }
    return t;
}

MKnobSkinText MKnobSkinText::parse (const juce::String& text, bool filmStrip)
{
    // Split at each comma in turn; absent fields come out as empty strings, which read as 0.
    juce::StringArray fields;
    // The part after the last comma is added too: "10,20" gives two fields, and an empty text
    // gives one empty field.
    for (auto rest = text;;)
    {
        const int comma = rest.indexOfChar (',');
        if (comma < 0)
        {
            fields.add (rest);
            break;
        }
        fields.add (rest.substring (0, comma));
        rest = rest.substring (comma + 1);
    }
    MKnobSkinText t;
    t.x = fields[0].getIntValue();
    t.y = fields[1].getIntValue();
    if (filmStrip)
    {
        t.height = fields[3].getIntValue();
        // Read as a whole number, so "88.0" gives 88 and a fraction is dropped.
        t.frameCount = (float) fields[4].getIntValue();
    }
    else
    {
        t.width = fields[2].getIntValue();
        t.height = fields[3].getIntValue();
        t.fontName = fields[4];
        t.fontHeight = fields[5].getFloatValue();
        // The "#" is stripped first because the rest is read as hex: "#ff000000" is opaque black.
        t.colour = juce::Colour::fromString (fields[6].trim().trimCharactersAtStart ("#"));
    }
    return t;
}

juce::String MKnobSkinText::toText (bool filmStrip) const
{
    const juce::String place = juce::String (x) + "," + juce::String (y) + ",";
    // The literal 0 keeps the height in the fourth field, where parse reads it.
    if (filmStrip)
        return place + "0," + juce::String (height) + "," + floatText (frameCount);
    return place + juce::String (width) + "," + juce::String (height) + "," + fontName + ","
           + floatText (fontHeight) + ",#" + colour.toDisplayString (true);
}
