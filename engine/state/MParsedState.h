#pragma once

#include "engine/model/ProgramRecord.h"
#include "MStateFormat.h"

#include <array>
#include <vector>

/** A state blob parsed whole, held apart from the processor until it is applied: a blob that fails
    anywhere is dropped and the sound in use stays. */
struct MParsedState
{
    int version = 0;
    float aFrequency = MStateFormat::defaultAFrequency;
    bool oneProgram = false;

    // The all-programs form only.
    int currentProgram = 0;
    int editorPage = 0;
    /** The bank the programs came from; empty when the blob names none. */
    juce::String bankName;

    /** The programs read, in blob order: programs 0 onward of a bank, or the one program. Layers come with
        their construction values where the blob says nothing and point at no waveforms yet. */
    juce::OwnedArray<ProgramRecord> programs;
    /** Per program read and zone, how many zone values the blob held; the rest are not the blob's. */
    std::vector<std::array<int, MStateFormat::numZones>> zoneValueCounts;
    /** One remote code per parameter from index 0, as many as the blob held. */
    std::vector<int> remoteCodes;
};
