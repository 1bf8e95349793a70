#pragma once

#include "MParsedState.h"

#include <functional>

/** Parses a processor state blob (either form, any version) into an MParsedState. Every count and size is
    checked against the bytes that remain and against the records' limits (128 programs, 256 zone values,
    1 to 128 steps), every float must be finite and every tag must be in its place, so a corrupt or cut
    blob fails cleanly instead of leaving half a result behind. */
namespace MStateReader
{
    /** Makes an effect slot of the blob's identifier, name and type, appends it to the zone's list and
        returns it (null: the blob cannot be loaded). */
    using EffectFactory = std::function<MEffectsDetails* (juce::OwnedArray<MEffectsDetails>& zoneEffects,
                                                          const juce::String& identifier, const juce::String& name,
                                                          const juce::String& type)>;

    /** Slots as plain MStoredEffect records. */
    MEffectsDetails* storeEffect (juce::OwnedArray<MEffectsDetails>& zoneEffects, const juce::String& identifier,
                                  const juce::String& name, const juce::String& type);

    /** True when the whole blob parsed; result then holds it. On false, result holds nothing to use. */
    bool read (const void* data, size_t size, MParsedState& result, const EffectFactory& makeEffect = storeEffect);
}
