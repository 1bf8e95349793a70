#pragma once

#include "engine/dsp/LayerRecord.h"
#include "engine/effects/MEffectsDetails.h"
#include "MParameterLayout.h"

/** One program: its name, per zone the four wavebank names, the zone parameter values, the editor's
    section switches, the effect slots and the layers. */
struct ProgramRecord
{
    static constexpr int numZones = MParameterLayout::numZones;
    static constexpr int zoneValueCount = 256;   // 45 belong to parameters; the rest travel unchanged

    ProgramRecord() = default;
    explicit ProgramRecord (int number) : name ("Init " + juce::String (number)) {}

    juce::String name;
    juce::String wavebankNames[numZones][4] { { "Basic", "Saws 1", "Game 1", "Vox 1" },
                                              { "Basic", "Saws 1", "Game 1", "Vox 1" },
                                              { "Basic", "Saws 1", "Game 1", "Vox 1" },
                                              { "Basic", "Saws 1", "Game 1", "Vox 1" } };
    float zoneValues[numZones][zoneValueCount] {};
    bool zoneSwitches[numZones][3] { { true, true, true }, { true, true, true },
                                     { true, true, true }, { true, true, true } };
    juce::OwnedArray<MEffectsDetails> effects[numZones];
    juce::OwnedArray<LayerRecord> layers[numZones];

    JUCE_DECLARE_NON_COPYABLE (ProgramRecord)
};

static_assert (sizeof (ProgramRecord::zoneValues) == 4 * 256 * sizeof (float), "zone values of a program");
