#pragma once

#include "MParsedState.h"

#include <functional>

/** Parses a processor state blob (either form, any version) into an MParsedState. Every tag must be in its
    place and every count and size must fit the bytes that remain, so a corrupt or cut blob fails cleanly
    instead of leaving half a result behind. What another version may have written loads: values outside 0
    to 1 are clamped and values that are no number keep their defaults, a current program or editor page
    out of range is clamped, a remote code no event has becomes none, a layer without steps gets its first
    one, and programs, zone values and steps past the records' limits (128, 256, 128) are read over. */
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
