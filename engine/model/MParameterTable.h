#pragma once

#include "MParameterLayout.h"

#include <juce_core/juce_core.h>
#include <vector>

/** How a parameter shows its value (besides the text at its minimum). */
enum class MParameterText
{
    number,     // plain number, or the integer when the interval is 1
    decibels,
    bipolar,    // L9 .. Center .. R9
    seconds,    // envelope times
    octave,     // -6 .. Center .. 6
    choices,
    sync,       // "L.Sync": BPM above 0, HZ at 0, as the step clock reads it
    waveform    // "L.Wave", "S.Wave": the waveform index the engine plays
};

/** One row of the parameter tables: everything a parameter of that kind shows. */
struct MParameterRow
{
    juce::String shortName, label, longName, tooltip, textAtMinimum;
    juce::String textAtMaximum;            // shown at the maximum; no row has one
    juce::StringArray choices;
    float minimum = 0.0f, maximum = 1.0f, defaultValue = 0.0f, interval = 0.0001f;
    MParameterText text = MParameterText::number;
    float raisedMinimumTextLimit = 0.0f;   // above 0: textAtMinimum shows only below this normalized value
    int decimals = 2;                      // of the plain number text
    bool automatable = true;

    /** The stored (normalized, 0 to 1) form of a natural value. */
    static float normalize (float natural, float minimum, float maximum, bool bipolar) noexcept
    {
        return bipolar ? (natural + 1.0f) * 0.5f : (natural - minimum) / (maximum - minimum);
    }
    float normalizedDefault() const noexcept
    {
        return normalize (defaultValue, minimum, maximum, text == MParameterText::bipolar);
    }
};

/** The rows of every parameter kind, built once per process. The 67764 parameters refer to their rows here,
    so the names, texts and ranges cost memory once, not once per parameter. */
class MParameterTable
{
public:
    static const MParameterTable& get();

    std::vector<MParameterRow> zone;     // k = 0 .. 44
    std::vector<MParameterRow> layer;    // j = 0 .. 13
    std::vector<MParameterRow> step;     // i = 0 .. 7
    std::vector<MParameterRow> effect;   // [e * 24 + q]: slot e's ON, WetDry and forwarded parameters

    const MParameterRow& effectRow (int slot, int q) const   { return effect[(size_t) (slot * MParameterLayout::effectParameters + q)]; }

private:
    MParameterTable();
};
