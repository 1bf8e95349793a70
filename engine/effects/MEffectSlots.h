#pragma once

#include "MEffectsDetails.h"

class MirvoDataFiles;

/** What creating an effect slot needs of the synthesizer: a zone's effect list in one of its programs,
    the data folder and its change mark. */
class MEffectSlotOwner
{
public:
    virtual ~MEffectSlotOwner() = default;

    /** The effect list of (program, zone); null when either is out of range. */
    virtual juce::OwnedArray<MEffectsDetails>* getZoneEffects (int programIndex, int zone) = 0;
    virtual MirvoDataFiles* getDataFiles() = 0;
    /** Marks the synthesizer's saved data changed (dirty, with the time). */
    virtual void markChanged() = 0;
};

/** Appends a new, unprepared slot to the zone's effect list: a hosted plug-in for type "PLUGIN", the
    built-in dual effect (named name) for any other type. Returns the slot, or null when the program or zone
    does not exist. */
MEffectsDetails* createEffectSlot (MEffectSlotOwner& owner, const juce::String& identifier, const juce::String& name,
                                   const juce::String& type, int programIndex, int zone);
