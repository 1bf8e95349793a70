#pragma once

#include <juce_core/juce_core.h>

class MStateHost;

/** The synthesizer's model to and from a state blob (the format is MStateWriter's and MStateReader's). */
namespace MProcessorState
{
    /** The all-programs form (with the bank name) or the current program, with every parameter's remote code. */
    void write (MStateHost& host, juce::MemoryBlock& destination, bool allPrograms);

    /** Parses the blob whole and only then puts it in place: a one-program blob into the current program,
        a bank into programs 0 onward (with the current program, the editor page and the bank name it holds).
        Parameters point at scratch storage meanwhile, and stay there: the caller binds them again. False,
        with nothing changed, when the blob does not parse. */
    bool apply (MStateHost& host, const juce::MemoryBlock& blob);
}
