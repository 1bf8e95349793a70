#pragma once

#include "MWavebankWriter.h"

/** The single-cycle waveforms of the default wavebanks, computed from simple formulas and harmonic series. */
namespace MDefaultWaveforms
{
    /** "Basic", "Saws 1", "Game 1" and "Vox 1": the banks the default programs name. */
    juce::StringArray getBankNames();

    /** Twelve cycles, each peaking at 0.95, for one of getBankNames(); empty for any other name. */
    juce::Array<MWavebankWriter::Cycle> createBank (const juce::String& name);
}
