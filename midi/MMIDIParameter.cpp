/*
 * Turns a parameter's number into its display text and holds the conversions that MIDI code
 * shares. getDisplayText tries the texts for the limits first, then a note name, a whole number or
 * decimals. Integers pass through truncToInt, so a stored double of any size can be shown.
 */
#include "MMIDIParameter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <climits>
#include <cmath>

MMIDIParameter::MMIDIParameter (const juce::String& name_, double value_, double minimum_, double maximum_,
                                double interval_, double referenceValue_, bool isInteger_, int decimalPlaces_,
                                const juce::String& textAtMinimum_, const juce::String& textAtMaximum_,
                                const juce::String& prefix_, const juce::String& suffix_, bool showAsNoteName_)
    : value (value_), minimum (minimum_), maximum (maximum_), interval (interval_), referenceValue (referenceValue_),
      isInteger (isInteger_), showAsNoteName (showAsNoteName_), decimalPlaces (decimalPlaces_), name (name_),
      textAtMinimum (textAtMinimum_), textAtMaximum (textAtMaximum_), prefix (prefix_), suffix (suffix_)
{
}

namespace
{
juce::String withDecimals (double v, int decimals)
{
    if (decimals > 0)
        return juce::String (v, decimals);
    // JUCE prints "as many decimals as needed" for 0; a parameter with 0 decimals shows a whole number.
    if (std::fabs (v) < 1.0e15)
        return juce::String ((juce::int64) std::llround (v));
    // Reached by NaN, infinities and magnitudes from 1e15 up, since llround has no defined result
    // for those a 64-bit integer cannot hold.
    return juce::String (v);
}
}

juce::String MMIDIParameter::getDisplayText() const
{
    // Limits are compared after rounding to 32 bits, as the value is shown: 0.1 then misses a minimum of 0.1.
    const double v = (double) (float) (linkedValue != nullptr ? *linkedValue : value);

    juce::String text;
    // The maximum is tested first, so its text wins when both limits are equal.
    if (v == maximum && textAtMaximum.isNotEmpty())
        text = prefix + textAtMaximum;
    else if (v == minimum && textAtMinimum.isNotEmpty())
        text = prefix + textAtMinimum;
    else if (showAsNoteName)
        text = midiNoteName (truncToInt (v));
    else if (isInteger)
        text = prefix + juce::String (truncToInt (v));
    else
        text = prefix + withDecimals (v, decimalPlaces);

    // The suffix follows limit texts and note names as well, cut to 99 characters.
    return text + suffix.substring (0, 99);
}

int truncToInt (double v) noexcept
{
    if (std::isnan (v))
        return 0;
    // Both int limits are exact as doubles, so what passes the two tests can be cast: 3e9 gives
    // 2147483647, -2.7 gives -2.
    if (v >= (double) INT_MAX)
        return INT_MAX;
    if (v <= (double) INT_MIN)
        return INT_MIN;
    return (int) v;
}

int clampMidi (int64_t v) noexcept
{
    return (int) juce::jlimit<int64_t> (0, 127, v);
}

juce::String midiNoteName (int note)
{
    return juce::MidiMessage::getMidiNoteName (note, true, true, 3);
}
