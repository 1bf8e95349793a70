#pragma once

#include <juce_core/juce_core.h>

/** One parameter of a MIDI processor (MMIDIProcessor): its value, range and the rules of its display text. */
class MMIDIParameter
{
public:
    MMIDIParameter (const juce::String& name, double value, double minimum, double maximum, double interval,
                    double referenceValue, bool isInteger, int decimalPlaces, const juce::String& textAtMinimum,
                    const juce::String& textAtMaximum, const juce::String& prefix, const juce::String& suffix,
                    bool showAsNoteName);

    /** The text shown for the current value (or the linked variable's, when one is linked). */
    juce::String getDisplayText() const;

    double value;
    double minimum;
    double maximum;
    double interval;
    double referenceValue;  // kept with the parameter; no processor reads it
    bool isInteger;
    bool showAsNoteName;
    int decimalPlaces;
    juce::String name;
    juce::String textAtMinimum;
    juce::String textAtMaximum;
    juce::String prefix;
    juce::String suffix;
    double* linkedValue = nullptr;  // an owner's variable mirroring the value
    juce::StringArray choices;
};

/** v truncated towards zero, saturated to the int range; NaN gives 0. Values read from a stored state may be
    anything, and a plain cast of an out-of-range double is undefined. */
int truncToInt (double v) noexcept;

/** A MIDI note or velocity number computed in a wider type, clamped to 0-127. */
int clampMidi (int64_t v) noexcept;

/** The note name with sharps and octave number, middle C (60) named C3; empty outside 0-127. */
juce::String midiNoteName (int note);
