#include "MProcessorState.h"
#include "MStateReader.h"
#include "MStateWriter.h"
#include "engine/effects/MEffectSlots.h"
#include "engine/processor/MirvoTqAudioProcessor.h"

namespace
{
    namespace F = MStateFormat;

    /** Lets the effect factory put slots into a parsed program, which belongs to no processor yet. */
    class ParsedZoneOwner : public MEffectSlotOwner
    {
    public:
        ParsedZoneOwner (juce::OwnedArray<MEffectsDetails>& list, MirvoDataFiles* files) : effects (list), dataFiles (files) {}

        juce::OwnedArray<MEffectsDetails>* getZoneEffects (int, int) override   { return &effects; }
        MirvoDataFiles* getDataFiles() override                                 { return dataFiles; }
        void markChanged() override                                             {}

    private:
        juce::OwnedArray<MEffectsDetails>& effects;
        MirvoDataFiles* dataFiles;
    };

    std::vector<int> remoteCodesOf (MirvoTqAudioProcessor& processor)
    {
        const auto& parameters = processor.getParameters();
        std::vector<int> codes ((size_t) parameters.size());
        for (int i = 0; i < parameters.size(); ++i)
            codes[(size_t) i] = static_cast<MirvoTQParameter*> (parameters.getUnchecked (i))->remoteCC;
        return codes;
    }

    /** The parsed program's content goes into target; what target held goes into parsed, to be deleted
        with it. Zone values the blob did not hold stay as they were. */
    void install (MirvoTqAudioProcessor& processor, ProgramRecord& target, ProgramRecord& parsed,
                  const std::array<int, F::numZones>& valueCounts)
    {
        target.name = parsed.name;
        for (int z = 0; z < F::numZones; ++z)
        {
            std::copy (std::begin (parsed.wavebankNames[z]), std::end (parsed.wavebankNames[z]), target.wavebankNames[z]);
            std::copy (std::begin (parsed.zoneSwitches[z]), std::end (parsed.zoneSwitches[z]), target.zoneSwitches[z]);
            std::copy (parsed.zoneValues[z], parsed.zoneValues[z] + valueCounts[(size_t) z], target.zoneValues[z]);
            target.effects[z].swapWith (parsed.effects[z]);
            target.layers[z].swapWith (parsed.layers[z]);
            for (auto* layer : target.layers[z])
                layer->zoneWaveforms = &processor.waveforms.getWaveform (z, 0, 0);
        }
    }
}

void MProcessorState::write (MirvoTqAudioProcessor& processor, juce::MemoryBlock& destination, bool allPrograms)
{
    const auto codes = remoteCodesOf (processor);
    if (allPrograms)
        MStateWriter::writeAllPrograms (destination, { processor.aFrequency, processor.selection.currentProgram, processor.editorState.editorPage,
                                          processor.selection.bankName },
                                        processor.programs, codes);
    else
        MStateWriter::writeOneProgram (destination, processor.aFrequency, *processor.programs[processor.selection.currentProgram],
                                       processor.selection.currentProgram, codes);
}

bool MProcessorState::apply (MirvoTqAudioProcessor& processor, const juce::MemoryBlock& blob)
{
    MParsedState parsed;
    auto makeSlot = [&processor] (juce::OwnedArray<MEffectsDetails>& list, const juce::String& identifier,
                                  const juce::String& name, const juce::String& type) {
        ParsedZoneOwner owner (list, processor.dataFiles);
        return createEffectSlot (owner, identifier, name, type, 0, 0);
    };
    if (! MStateReader::read (blob.getData(), blob.getSize(), parsed, makeSlot))
        return false;

    // From here on the blob replaces what is there; nothing may write through a parameter into it meanwhile.
    processor.pointParametersAtScratch();
    processor.aFrequency = parsed.aFrequency;

    if (parsed.oneProgram)
    {
        install (processor, *processor.programs[processor.selection.currentProgram], *parsed.programs[0], parsed.zoneValueCounts[0]);
    }
    else
    {
        processor.selection.currentProgram = parsed.currentProgram;
        processor.editorState.editorPage = parsed.editorPage;
        // A bank of an earlier version names none: the name shown stays as it was.
        if (parsed.bankName.isNotEmpty())
            processor.selection.bankName = parsed.bankName;
        for (auto* program : processor.programs)
            for (auto& effects : program->effects)
                effects.clear();
        for (int p = 0; p < parsed.programs.size(); ++p)
            install (processor, *processor.programs[p], *parsed.programs[p], parsed.zoneValueCounts[(size_t) p]);
    }

    const auto codes = juce::jmin ((int) parsed.remoteCodes.size(), processor.getParameters().size());
    for (int i = 0; i < codes; ++i)
        processor.getMirvoParameter (i)->remoteCC = parsed.remoteCodes[(size_t) i];

    processor.selection.currentZoneValues = processor.programs[processor.selection.currentProgram]->zoneValues[processor.selection.currentZone];
    return true;
}
