#pragma once

#include "MParsedState.h"

#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

class MirvoDataFiles;
class MSynthModel;

/** The synthesizer's model to and from a state blob (the format is MStateWriter's and MStateReader's). A
    state comes in as read, then model: the blob is read whole into an MParsedState wherever it arrives, and
    only that result goes into the model, where nothing of the blob is needed any more. Neither step calls
    back into the processor: what they need is handed to them. */
namespace MProcessorState
{
    /** The all-programs form (with the bank name) or the current program, with every parameter's remote
        code (one per parameter, in index order). */
    void write (const MSynthModel& model, const std::vector<int>& remoteCodes, juce::MemoryBlock& destination,
                bool allPrograms);

    /** Reads a blob whole (either form, any version); its effect slots are made on the data folder but not
        loaded. Null when it does not parse. Any thread: it touches nothing but its result. */
    std::unique_ptr<MParsedState> read (const void* data, size_t size, MirvoDataFiles* dataFiles);

    /** Puts a read state in place: a one-program state into the current program, a bank into programs 0
        onward (with the current program, the editor page and the bank name it holds). What it replaces goes
        into parsed, to be deleted with it. The parameters must point elsewhere meanwhile; binding them again,
        and giving them parsed.remoteCodes, is the caller's. */
    void install (MParsedState& parsed, MSynthModel& model);
}
