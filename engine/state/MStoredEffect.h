#pragma once

#include "engine/effects/MEffectsDetails.h"

/** An effect slot as a blob stores it, with no plug-in behind it: what the state reader makes when nobody
    hosts effects (the data generator, tests, fuzzing). */
class MStoredEffect : public MEffectsDetails
{
public:
    explicit MStoredEffect (const juce::String& slotType) : MEffectsDetails (slotType) {}
};
