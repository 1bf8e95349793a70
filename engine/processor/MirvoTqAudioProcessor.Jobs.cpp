// The processor's side of a structural job: what the job changes in the model, between taking the
// parameters off the records and binding them again. The queue, the fades and the locks are MProcessingJobs'.
#include "MirvoTqAudioProcessor.h"
#include "MStructuralEdits.h"
#include "engine/effects/MEffectSlots.h"

namespace
{
    /** Effect slots are created in the model's programs, on the processor's data folder. */
    class SlotOwner : public MEffectSlotOwner
    {
    public:
        SlotOwner (MSynthModel& m, MirvoTqAudioProcessor& p) : model (m), processor (p) {}

        juce::OwnedArray<MEffectsDetails>* getZoneEffects (int programIndex, int zone) override
        {
            auto* program = model.getProgram (programIndex);
            return program != nullptr && juce::isPositiveAndBelow (zone, ProgramRecord::numZones) ? &program->effects[zone]
                                                                                                : nullptr;
        }
        MirvoDataFiles* getDataFiles() override   { return processor.getDataFiles(); }
        void markChanged() override               { processor.markChanged(); }

    private:
        MSynthModel& model;
        MirvoTqAudioProcessor& processor;
    };
}

void MirvoTqAudioProcessor::applyJob (ProcessingJob& job)
{
    // Nothing written through a parameter may land in a record that is about to be deleted.
    pointParametersAtScratch();
    changeModel (job);
    prepareProgramEffects();
    bindParametersToSelection();
    rebuildMidiRemoteMap();
}

void MirvoTqAudioProcessor::changeModel (ProcessingJob& job)
{
    auto* program = model.getCurrentProgramRecord();
    const int zone = model.getCurrentZone();
    if (program == nullptr || ! juce::isPositiveAndBelow (zone, ProgramRecord::numZones))
        return;

    auto& effects = program->effects[zone];
    auto& layers = program->layers[zone];

    switch (job.code)
    {
        case ProcessingJob::loadState:
            if (job.state != nullptr)
            {
                // What the state replaces goes with it, here, while the message thread is held: the plug-ins of
                // a program's loaded effect slots are deleted with them.
                const auto state = std::move (job.state);
                installState (*state, job.bankName);
            }
            break;

        case ProcessingJob::addEffect:
            // A slot past the parameter list's effect slots would have no parameters to bind.
            if (effects.size() < MParameterLayout::effectSlots)
            {
                SlotOwner owner (model, *this);
                createEffectSlot (owner, job.effectId, job.effectName, job.effectType, model.getCurrentProgram(), zone);
            }
            break;

        case ProcessingJob::removeEffect:  MStructuralEdits::removeEffect (effects, job.argument1); break;
        case ProcessingJob::moveEffect:    MStructuralEdits::moveEffect (effects, job.argument1, job.argument2); break;
        case ProcessingJob::addLayer:      MStructuralEdits::addLayer (layers, job.argument1, model.getZoneWaveforms (zone)); break;
        case ProcessingJob::addStep:       MStructuralEdits::addStep (layers, job.argument1); break;
        case ProcessingJob::removeLayer:   MStructuralEdits::removeLayer (layers, job.argument1); break;
        case ProcessingJob::removeStep:    MStructuralEdits::removeStep (layers, job.argument1, job.argument2); break;

        case ProcessingJob::selectProgram:
            if (juce::isPositiveAndBelow (job.argument1, model.getNumPrograms()))
            {
                captureEffectStates (true);
                model.setCurrentProgram (job.argument1);
            }
            break;

        default:   // refresh, and codes that mean nothing
            break;
    }
}
