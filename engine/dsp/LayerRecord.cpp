#include "LayerRecord.h"

void LayerRecord::resetVoices() noexcept
{
    unisonActive = false;
    loopStep = 0;
    modeIndex = 0;
    for (int i = 0; i < numLanes; ++i)
    {
        activeRenderer[i] = 0;
        currentStep[i] = 0;
        clockPhase[i] = 0.0f;
        clockRate[i] = 0.0f;
        direction[i] = 1.0f;
        laneDetune[i] = 0.5f;
        laneVolume[i] = 1.0f;
        lanePan[i] = 0.5f;
        lanePhase[i] = 0.0f;
        laneNotes[i] = {};
    }
}
