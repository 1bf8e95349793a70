#pragma once

#include "engine/model/ProgramRecord.h"

/** The default bank file "Default.MirvoTQBank": the 128 programs the synthesizer starts with, in the
    all-programs form of the processor state. Program 0 is one plain sine layer (no detune, unison or
    pitch modulation), so its pitch can be checked by ear or with a tuner; the next few play layers and
    sequences on the default wavebanks; the rest are "Init" programs of one sine layer. */
namespace MDefaultBank
{
    juce::OwnedArray<ProgramRecord> createPrograms();

    /** The bank's bytes: the programs, no remote codes assigned (every parameter's is -1). */
    juce::MemoryBlock create();
}
