#pragma once

#include "engine/model/ProgramRecord.h"
#include "MParsedState.h"
#include "MStateFormat.h"

#include <vector>

/** Writes processor state blobs of the current version from the program records: the all-programs form
    (a bank, and what a host saves) and the one-program form (a program file). Each replaces the content of
    its destination. remoteCodes holds the remote code of every parameter in index order. */
namespace MStateWriter
{
    struct Header
    {
        float aFrequency = MStateFormat::defaultAFrequency;
        int currentProgram = 0;
        int editorPage = 0;
        /** Written after the end tag when not empty. */
        juce::String bankName;
    };

    void writeAllPrograms (juce::MemoryBlock& destination, const Header& header,
                           const juce::OwnedArray<ProgramRecord>& programs, const std::vector<int>& remoteCodes);

    /** programIndex goes into the program's tag; a reader puts the program wherever it loads it. */
    void writeOneProgram (juce::MemoryBlock& destination, float aFrequency, const ProgramRecord& program,
                          int programIndex, const std::vector<int>& remoteCodes);

    /** A parsed blob again, in the current version and its own form (the one program tagged P0). */
    void writeParsed (juce::MemoryBlock& destination, const MParsedState& state);
}
