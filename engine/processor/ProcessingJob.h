#pragma once

#include <juce_core/juce_core.h>

/** One change of the synthesizer's shape, handed to the structural worker: a code with up to two integer
    arguments, and the data the change applies, copied when the job is queued so that nothing the caller
    changes later reaches it. */
struct ProcessingJob
{
    enum Code
    {
        idle = 0,
        refresh = 1,         // nothing changes; effects are prepared and parameters bound again
        loadState = 2,       // state: the bytes of a saved state; bankName: the bank file they came from, or empty
        addEffect = 3,       // effectId, effectName, effectType: a new slot at the end of the current zone
        removeEffect = 4,    // argument1: slot index
        moveEffect = 5,      // argument1: slot index, argument2: 1 down, -1 up, 99 to the front
        addLayer = 6,        // argument1: 0 static, otherwise sequenced
        addStep = 7,         // argument1: layer index
        selectProgram = 8,   // argument1: program index
        removeLayer = 9,     // argument1: layer index
        removeStep = 10      // argument1: layer index, argument2: step index
    };

    int code = idle;
    int argument1 = 0;
    int argument2 = 0;

    juce::MemoryBlock state;
    juce::File stateFile;   // the file state was read from, named when it does not load; none from the host
    juce::String bankName;
    juce::String effectId, effectName, effectType;
};
