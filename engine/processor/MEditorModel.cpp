/*
 * Forwards what the editor asks to the processor or to one of its parts, such as the model, the
 * parameter list, the waveforms or the flags. The handle keeps nothing but the processor
 * reference, so every answer reflects the processor's present state. Structural work takes two
 * steps: the input is left in jobInput, then queueProcessingJob() asks for the job that uses it.
 */
#include "MEditorModel.h"
#include "MirvoTqAudioProcessor.h"
#include "engine/datafiles/MirvoDataFiles.h"

bool MEditorModel::isInert() const noexcept                    { return processor.isInert(); }

//==============================================================================
int MEditorModel::getNumPrograms() const noexcept              { return MirvoTqAudioProcessor::numPrograms; }
int MEditorModel::getCurrentProgram() const noexcept           { return processor.model.getCurrentProgram(); }
// Goes through the processor while getCurrentProgram() reads the model, so the old index may still
// come back until the queued job has run.
void MEditorModel::setCurrentProgram (int index)               { processor.setCurrentProgram (index); }

ProgramRecord* MEditorModel::getCurrentProgramRecord() const noexcept
{
    return processor.model.getCurrentProgramRecord();
}

juce::String MEditorModel::getProgramName (int index) const    { return processor.getProgramName (index); }

void MEditorModel::changeProgramName (int index, const juce::String& newName)
{
    processor.changeProgramName (index, newName);
}

int MEditorModel::getCurrentZone() const noexcept              { return processor.model.getCurrentZone(); }
void MEditorModel::setCurrentZone (int zone) noexcept          { processor.model.setCurrentZone (zone); }
// Hands out a reference, not a copy: a caller that needs the old name after setBankName() must
// copy it first.
const juce::String& MEditorModel::getBankName() const noexcept { return processor.model.getBankName(); }
// The inner block gives the structure lock back before markChanged(), so the lock covers only the
// change of the name.
void MEditorModel::setBankName (const juce::String& name)
{
    {
        const juce::ScopedLock shape (structureLock());
        processor.model.setBankName (name);
    }
    processor.markChanged();
}
float MEditorModel::getAFrequency() const noexcept             { return processor.model.getAFrequency(); }
void MEditorModel::setAFrequency (float frequency) noexcept    { processor.model.setAFrequency (frequency); }
int MEditorModel::getEditorPage() const noexcept               { return processor.model.getEditorPage(); }
void MEditorModel::setEditorPage (int page) noexcept           { processor.model.setEditorPage (page); }

//==============================================================================
int MEditorModel::getNumParameters() const noexcept            { return processor.parameters.size(); }
MirvoTQParameter* MEditorModel::getParameter (int index) const noexcept   { return processor.getMirvoParameter (index); }

// The list sets the value first and then calls its listeners while holding its listener lock, so a
// slow listener delays this call. An index without a parameter does nothing.
void MEditorModel::setParameterNotifyingHost (int index, float value)   { processor.parameters.setValueNotifyingHost (index, value); }
// The gesture calls only notify the listeners and leave the value alone; pair each begin with an
// end around the changes of one drag.
void MEditorModel::beginParameterGesture (int index)           { processor.parameters.beginChangeGesture (index); }
void MEditorModel::endParameterGesture (int index)             { processor.parameters.endChangeGesture (index); }

int MEditorModel::getZoneFirstParameter (int zone) const noexcept
{
    return MParameterLayout::zoneParameter (zone, 0);
}

// The layer's own parameters start here and its steps follow in blocks, the order in which
// MParameterBinder::bindLayer() counts from the same index.
int MEditorModel::getLayerFirstParameter (int zone, int layer) const noexcept
{
    return MParameterLayout::layerParameter (zone, layer, 0);
}

// From this index, offset 0 is the slot's on switch, offset 1 its dry mix, and the forwarded
// plug-in parameters start at offset 2, as bindEffect() lays them out.
int MEditorModel::getEffectFirstParameter (int zone, int slot) const noexcept
{
    return MParameterLayout::effectParameter (zone, slot, 0);
}

int MEditorModel::getLearnParameter() const noexcept           { return processor.bindings.learnParameter.load(); }
void MEditorModel::setLearnParameter (int index) noexcept      { processor.bindings.learnParameter = index; }

// A plain pointer is enough here because the list builds its parameters in one block that never
// moves; it stays good for as long as the list lives.
void MEditorModel::setLastTouchedParameter (MirvoTQParameter* parameter) noexcept
{
    processor.editorState.lastTouchedParameter = parameter;
}

void MEditorModel::rebuildMidiRemoteMap()                      { processor.rebuildMidiRemoteMap(); }

//==============================================================================
MirvoDataFiles* MEditorModel::getDataFiles() const
{
    // Without data files there are no pictures to load and the caller gets null, so the result
    // needs a check before use.
    if (processor.dataFiles != nullptr)
        processor.dataFiles->loadSkinImages();
    return processor.dataFiles;
}

juce::Image MEditorModel::getWaveformPreview (int zone, int slot, int index) const
{
    return processor.waveforms.getPreview (zone, slot, index);
}

// The slot comes first and the zone last here, but getWaveformPreview() takes the zone first. Both
// are ints, so swapped arguments would compile without a warning.
void MEditorModel::loadWavebank (int slot, const juce::String& name, int zone)
{
    processor.waveforms.loadWavebank (processor, slot, name, zone);
}

//==============================================================================
void MEditorModel::markChanged() noexcept                      { processor.markChanged(); }

void MEditorModel::queueProcessingJob (int code, int argument1, int argument2)
{
    processor.queueProcessingJob (code, argument1, argument2);
}

// Set all three before queueing the add-effect job. There is one set of fields, so a second call
// replaces what the first one left.
void MEditorModel::setPendingEffect (const juce::String& identifier, const juce::String& name, const juce::String& type)
{
    auto& input = processor.jobInput;
    input.pendingEffectId = identifier;
    input.pendingEffectName = name;
    input.pendingEffectType = type;
}

void MEditorModel::swapPendingState (juce::MemoryBlock& state, const juce::File& sourceFile)
{
    // Swapping avoids copying a large state, but the caller's block comes back holding whatever
    // was pending before, not its own bytes.
    processor.jobInput.pendingState.swapWith (state);
    processor.jobInput.pendingStateFile = sourceFile;
}

void MEditorModel::setPendingBankName (const juce::String& name) { processor.jobInput.pendingBankName = name; }
juce::CriticalSection& MEditorModel::structureLock() const noexcept { return processor.getStructureLock(); }

void MEditorModel::getStateInformation (juce::MemoryBlock& destination)
{
    processor.getStateInformation (destination);
}

void MEditorModel::getCurrentProgramStateInformation (juce::MemoryBlock& destination)
{
    processor.getCurrentProgramStateInformation (destination);
}

// Hands the bytes directly to the processor, without passing through the pending state that
// swapPendingState() fills.
void MEditorModel::setStateInformation (const void* data, int sizeInBytes, const juce::File& sourceFile)
{
    processor.setStateInformationFrom (data, sizeInBytes, sourceFile);
}

void MEditorModel::silenceVoices()                             { processor.silenceVoices(); }

//==============================================================================
MEditorState& MEditorModel::getEditorState() const noexcept   { return processor.editorState; }
// The hooks travel as a plain pointer that getEditorHooks() can hand out again, so they must live
// for as long as they are registered.
void MEditorModel::setEditorHooks (MStructuralEditorHooks* hooks) noexcept { processor.processingJobs.setEditorHooks (hooks); }
MStructuralEditorHooks* MEditorModel::getEditorHooks() const noexcept { return processor.processingJobs.getEditorHooks(); }
void MEditorModel::requestAudioSettings() noexcept             { processor.flags.audioSettingsRequested = true; }
// This sets a flag and does not count, so several calls before it is read ask for one update.
void MEditorModel::requestHostDisplayUpdate() noexcept         { processor.flags.bindingsChanged = true; }
