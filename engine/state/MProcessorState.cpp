/*
 * Turns the model into a state blob and a blob back into the model, with reading split from
 * installing. Reading fills a separate MParsedState and touches no model, so a blob that fails
 * partway costs nothing. Installing then moves through the parsed programs and hands each to the
 * model. Remote codes are passed in for writing, but on loading they stay in the parsed state for
 * the caller to apply.
 */
#include "MProcessorState.h"
#include "MStateReader.h"
#include "MStateWriter.h"
#include "engine/effects/MEffectSlots.h"
#include "engine/model/MSynthModel.h"

namespace
{
    /** Lets the effect factory put slots into a parsed program, which belongs to no model yet. */
    class ParsedZoneOwner : public MEffectSlotOwner
    {
    public:
        ParsedZoneOwner (juce::OwnedArray<MEffectsDetails>& list, MirvoDataFiles* files) : effects (list), dataFiles (files) {}

        // Ignores program and zone: each owner wraps the one list being filled, which is why the
        // factory call below can pass 0, 0.
        juce::OwnedArray<MEffectsDetails>* getZoneEffects (int, int) override   { return &effects; }
        MirvoDataFiles* getDataFiles() override                                 { return dataFiles; }
        void markChanged() override                                             {}

    private:
        juce::OwnedArray<MEffectsDetails>& effects;
        MirvoDataFiles* dataFiles;
    };
}

void MProcessorState::write (const MSynthModel& model, const std::vector<int>& remoteCodes,
                             juce::MemoryBlock& destination, bool allPrograms)
{
    if (allPrograms)
        MStateWriter::writeAllPrograms (destination, { model.getAFrequency(), model.getCurrentProgram(), model.getEditorPage(),
                                          model.getBankName() },
                                        model.getPrograms(), remoteCodes);
    else
        MStateWriter::writeOneProgram (destination, model.getAFrequency(), *model.getCurrentProgramRecord(),
                                       model.getCurrentProgram(), remoteCodes);
}

std::unique_ptr<MParsedState> MProcessorState::read (const void* data, size_t size, MirvoDataFiles* dataFiles)
{
    auto parsed = std::make_unique<MParsedState>();
    auto makeSlot = [dataFiles] (juce::OwnedArray<MEffectsDetails>& list, const juce::String& identifier,
                                 const juce::String& name, const juce::String& type) {
        ParsedZoneOwner owner (list, dataFiles);
        return createEffectSlot (owner, identifier, name, type, 0, 0);
    };
    if (! MStateReader::read (data, size, *parsed, makeSlot))
        return nullptr;
    return parsed;
}

// Needs a successfully read state: programs and zoneValueCounts are indexed in parallel without a
// check.
void MProcessorState::install (MParsedState& parsed, MSynthModel& model)
{
    model.setAFrequency (parsed.aFrequency);

    if (parsed.oneProgram)
    {
        // The target is the program current at install time, not the one current when the blob was
        // written.
        model.adoptProgram (model.getCurrentProgram(), *parsed.programs[0], parsed.zoneValueCounts[0]);
        return;
    }

    model.setCurrentProgram (parsed.currentProgram);
    model.setEditorPage (parsed.editorPage);
    // A bank of an earlier version names none: the name shown stays as it was.
    if (parsed.bankName.isNotEmpty())
        model.setBankName (parsed.bankName);
    // Must precede the loop, or it would also remove the effects just adopted.
    model.deleteAllEffects();
    // A blob of 3 programs fills programs 0 to 2; no later program is adopted into.
    for (int p = 0; p < parsed.programs.size(); ++p)
        model.adoptProgram (p, *parsed.programs[p], parsed.zoneValueCounts[(size_t) p]);
}
