/*
 * Builds an effect slot of the requested kind and appends it to a zone's list, without loading a
 * plug-in yet.
 */
#include "MEffectSlots.h"
#include "engine/datafiles/MirvoDataFiles.h"
#include "MEffectVST.h"
#include "MEffectVSTdual.h"

MEffectsDetails* createEffectSlot (MEffectSlotOwner& owner, const juce::String& identifier, const juce::String& name,
                                   const juce::String& type, int programIndex, int zone)
{
    auto* effects = owner.getZoneEffects (programIndex, zone);
    if (effects == nullptr)
        return nullptr;

    auto* dataFiles = owner.getDataFiles();
    // Without a data folder the slot is still created, with both pointers null.
    auto* formats = dataFiles != nullptr ? dataFiles->plugins.formatManager.get() : nullptr;
    std::unique_ptr<MEffectsDetails> slot;
    if (type == MEffectsDetails::typePlugin)
    {
        auto hosted = std::make_unique<MEffectVST> (dataFiles, formats);
        hosted->identifier = identifier;
        hosted->name = name;
        slot = std::move (hosted);
    }
    else
    {
        // The identifier argument is unused here: this slot sets its own in its constructor.
        slot = std::make_unique<MEffectVSTdual> (name, dataFiles, formats);
    }

    // The list takes ownership from the unique_ptr; the returned pointer merely refers to the
    // slot.
    auto* added = effects->add (slot.release());
    owner.markChanged();
    return added;
}
