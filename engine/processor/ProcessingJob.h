#pragma once

#include "engine/state/MParsedState.h"

#include <juce_core/juce_core.h>
#include <memory>

/** One change of the synthesizer's shape, handed to the structural worker: a code with up to two integer
    arguments, and the data the change applies, taken when the job is queued so that nothing the caller
    changes later reaches it. A state travels read already: the job only puts it in place. */
struct ProcessingJob
{
    enum Code
    {
        idle = 0,
        refresh = 1,         // nothing changes; effects are prepared and parameters bound again
        loadState = 2,       // state: a saved state, read; bankName: the bank file it came from, or empty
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

    std::unique_ptr<MParsedState> state;
    juce::String bankName;
    juce::String effectId, effectName, effectType;
};
