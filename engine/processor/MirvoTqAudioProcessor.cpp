#include "MirvoTqAudioProcessor.h"
#include "MParameterBinder.h"
#include "engine/datafiles/MirvoDataFiles.h"
#include "engine/dsp/OutputFade.h"
#include "engine/state/MProcessorState.h"
#include "platform/MFileReader.h"
#include "platform/MLogFile.h"
#include "platform/MUserMessages.h"
#include "wire/MidiEventBytes.h"

#include <cstdlib>
#include <new>
#include <utility>

namespace Layout = MParameterLayout;

std::unique_ptr<MirvoTqAudioProcessor> MirvoTqAudioProcessor::createProcessor()
{
    return std::make_unique<MirvoTqAudioProcessor>();
}

void* MirvoTqAudioProcessor::operator new (size_t size)
{
    if (auto* p = std::aligned_alloc (32, (size + 31) & ~(size_t) 31))
        return p;
    throw std::bad_alloc();
}

void MirvoTqAudioProcessor::operator delete (void* p)
{
    std::free (p);
}

//==============================================================================
MirvoTqAudioProcessor::MirvoTqAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      audioRequests ([this] (const MAudioRequests::Request& r) { carryOutRequest (r); },
                     [this] (int program) { setCurrentProgram (program); }),
      jobThread ("Mirvo TQ Processing", [this] (MTQThread& worker) { processingJobs.runQueued (worker); }),
      setStateThread ("Mirvo TQ Set State", [this] (MTQThread&) { applyPendingState(); })
{
    // As many events as one block from the link can carry (three message bytes each), so that no block's
    // list of events allocates on the audio thread.
    blockEvents.reserve (MidiEventBytes::maxBytes / MidiEventBytes::eventSize (3));
    construct();
}

void MirvoTqAudioProcessor::construct()
{
    dataFiles = MirvoDataFiles::getInstance();
    if (dataFiles == nullptr)
    {
        MUserMessages::show ("Error", "Internal Error!");
        return;
    }

    flags.inBlock = 0;
    selection.currentZone = 0;
    markChanged();
    fadeRate = 0.0f;
    fadeLevel = 1.0f;

    if (isInert())
        return;

    if (dataFiles->settings.mainSettings != nullptr)
    {
        editorState.editSkinEnabled = dataFiles->settings.mainSettings->getBoolValue ("Edit Skin Enabled", false);
        editorState.editSkinDrawTextRectangles = dataFiles->settings.mainSettings->getBoolValue ("Edit Skin Draw Text Rectangles", false);
    }

    createPrograms();
    selection.currentZoneValues = programs[0]->zoneValues[0];
    createParameters();

    for (auto* program : programs)
        for (int z = 0; z < numZones; ++z)
            for (int k = 0; k < Layout::zoneParameters; ++k)
                program->zoneValues[z][k] = getMirvoParameter (bindings.zoneFirstParameter[z] + k)->getValue();

    loadDefaultBank();
    prepareProgramEffects();
    bindParametersToSelection();
    rebuildMidiRemoteMap();
    audioRequests.start();

    if (! isInert())
        jobThread.startThread();
}

void MirvoTqAudioProcessor::createPrograms()
{
    programs.ensureStorageAllocated (numPrograms);
    for (int n = 1; n <= numPrograms; ++n)
    {
        auto* program = programs.add (new ProgramRecord (n));
        auto* layer = program->layers[0].add (new LayerRecord());
        layer->zoneWaveforms = &waveforms.getWaveform (0, 0, 0);
    }
}

void MirvoTqAudioProcessor::addParameter (int zone, float* storage, const MParameterRow& row)
{
    juce::AudioProcessor::addParameter (MirvoTQParameter::fromRow (zone, storage, row).release());
}

void MirvoTqAudioProcessor::createParameters()
{
    const auto& table = MParameterTable::get();
    auto count = [this] { return getParameters().size(); };

    for (int z = 0; z < numZones; ++z)
    {
        bindings.zoneFirstParameter[z] = count();
        for (int k = 0; k < Layout::zoneParameters; ++k)
            addParameter (z, &programs[0]->zoneValues[z][k], table.zone[(size_t) k]);

        for (int l = 0; l < Layout::layerSlots; ++l)
        {
            bindings.layerFirstParameter[z][l] = count();
            for (auto& row : table.layer)
                addParameter (z, &bindings.scratchValue, row);
            for (int s = 0; s < Layout::stepsPerLayer; ++s)
                for (auto& row : table.step)
                    addParameter (z, &bindings.scratchValue, row);
        }

        for (int e = 0; e < Layout::effectSlots; ++e)
        {
            bindings.effectFirstParameter[z][e] = count();
            for (int q = 0; q < Layout::effectParameters; ++q)
                addParameter (z, &bindings.scratchValue, table.effectRow (e, q));
        }
    }
    jassert (count() == Layout::total);
}

void MirvoTqAudioProcessor::loadDefaultBank()
{
    // Through the checked reader: a FIFO or a device here would hold the start-up for ever. A file that is
    // refused is no default bank, as a missing one is.
    auto bank = dataFiles->getProductFolder().getChildFile ("Banks").getChildFile ("Default.MirvoTQBank");
    juce::MemoryBlock bytes;
    const auto read = MFileReader::read (bank, { MFileReader::stateMaxBytes, MFileReader::Links::follow }, bytes);
    if (read.isMissing())
    {
        MLogFile::write ("default bank " + bank.getFullPathName() + " refused: missing");
        dataFiles->folder.setErrorMessage (missingDefaultBankText);
        return;
    }
    if (! read.wasOk())
    {
        // There is a file, so "could not find" would send the user looking for the wrong thing.
        MFileReader::report (read.problem);
        dataFiles->folder.setErrorMessage (unreadableDefaultBankText + read.problem);
        return;
    }

    // A bank that does not parse leaves the fresh programs playing; the message names the file.
    jobInput.pendingState.swapWith (bytes);
    readProcessorState (bank, defaultBankName);
}

MirvoTqAudioProcessor::~MirvoTqAudioProcessor()
{
    // Nothing may still be running a job or writing through a parameter when the data goes.
    audioRequests.stop();
    jobThread.stopAndJoin();
    setStateThread.stopAndJoin();
    editorState.lastTouchedParameter = nullptr;
    pointParametersAtScratch();
    programs.clear();
}

namespace
{
    std::atomic<MirvoTqAudioProcessor::EditorFactory> editorFactory { nullptr };
}

void MirvoTqAudioProcessor::setEditorFactory (EditorFactory factory) noexcept
{
    editorFactory = factory;
}

bool MirvoTqAudioProcessor::hasEditor() const
{
    return editorFactory.load() != nullptr;
}

juce::AudioProcessorEditor* MirvoTqAudioProcessor::createEditor()
{
    const auto factory = editorFactory.load();
    return factory != nullptr ? factory (*this) : nullptr;
}

//==============================================================================
bool MirvoTqAudioProcessor::isInert() const noexcept
{
    return dataFiles == nullptr || dataFiles->folder.isRefused();
}

void MirvoTqAudioProcessor::markChanged() noexcept
{
    flags.dirty = true;
    flags.lastChangeTime = juce::Time::getMillisecondCounter();
}

MirvoTQParameter* MirvoTqAudioProcessor::getMirvoParameter (int index) const noexcept
{
    const auto& list = getParameters();
    return juce::isPositiveAndBelow (index, list.size()) ? static_cast<MirvoTQParameter*> (list.getUnchecked (index))
                                                         : nullptr;
}

void MirvoTqAudioProcessor::wavebanksChanged()
{
    wavebankRepaint.triggerAsyncUpdate();
}

void MirvoTqAudioProcessor::WavebankRepaint::handleAsyncUpdate()
{
    if (auto* editor = processor.processingJobs.getEditorHooks())
        editor->wavebanksChanged();
}

juce::String* MirvoTqAudioProcessor::getProgramWavebankNames (int zone)
{
    jassert (! programs.isEmpty());
    return programs[selection.currentProgram]->wavebankNames[zone];
}

//==============================================================================
void MirvoTqAudioProcessor::prepareToPlay (double newSampleRate, int blockSize)
{
    if (isInert())
        return;

    sampleRate = newSampleRate;
    // Hosted plug-ins size their buffers at prepare, and the engine hands them whole host blocks.
    effectBlockSize = juce::jmax (MEffectsDetails::minimumBlockSize, blockSize);
    zoneLimiters.loadLimiters (*dataFiles, sampleRate, effectBlockSize);

    for (auto* p : getParameters())
        static_cast<MirvoTQParameter*> (p)->sampleRate = (float) sampleRate;

    // Sized here so that blocks up to the announced size never allocate on the audio thread.
    for (auto& zoneBuffer : zoneBuffers)
        zoneBuffer.setSize (2, juce::jmax (1, blockSize), false, true, true);
    synth.sampleRate = sampleRate;
    synth.width = DspCpu::widthForLevel (dataFiles->folder.cpuLevel);

    zoneLimiters.prepare (sampleRate, effectBlockSize, getPlayHead());
    flags.prepared = 1;
}

//==============================================================================
void MirvoTqAudioProcessor::prepareProgramEffects()
{
    if (isInert())
        return;

    for (int p = 0; p < programs.size(); ++p)
        for (auto& zoneEffects : programs[p]->effects)
            for (auto* slot : zoneEffects)
            {
                if (p != selection.currentProgram)
                {
                    slot->unload();
                    continue;
                }

                slot->prepare ((int) sampleRate, effectBlockSize, getPlayHead());
                if (slot->isLoaded() && slot->state.getSize() > 0)
                {
                    slot->setState (slot->state.getData(), (int) slot->state.getSize());
                    slot->setCurrentProgram (slot->program);
                }
            }

    markChanged();
}

void MirvoTqAudioProcessor::captureEffectStates (bool release)
{
    if (isInert())
        return;

    for (auto& zoneEffects : programs[selection.currentProgram]->effects)
        for (auto* slot : zoneEffects)
        {
            if (slot->dirty && slot->isLoaded())
            {
                slot->dirty = false;   // before the capture: a change made meanwhile marks it again
                slot->state.reset();
                slot->getState (slot->state);
            }
            if (slot->isLoaded())
            {
                slot->program = slot->getCurrentProgram();
                if (release)
                    slot->unload();
            }
        }
}

void MirvoTqAudioProcessor::silenceVoices()
{
    // The audio thread renders under the callback lock: no voice is reset in the middle of a block.
    const juce::ScopedLock block (getCallbackLock());
    for (auto& bank : synth.amplitudeBanks)
        bank.reset();
}

void MirvoTqAudioProcessor::pointParametersAtScratch()
{
    for (auto* p : getParameters())
    {
        auto* parameter = static_cast<MirvoTQParameter*> (p);
        parameter->storage = &bindings.scratchValue;
        parameter->effectSlot = nullptr;
        parameter->rateLayer = nullptr;
    }
}

void MirvoTqAudioProcessor::bindParametersToSelection()
{
    if (isInert())
        return;

    pointParametersAtScratch();
    for (auto* p : getParameters())
    {
        auto* parameter = static_cast<MirvoTQParameter*> (p);
        parameter->effectParameterIndex = 0;
        parameter->sampleRate = (float) sampleRate;
    }

    auto* program = programs[selection.currentProgram];
    MParameterBinder binder (*this);
    for (int z = 0; z < numZones; ++z)
    {
        binder.bindZoneValues (program->zoneValues[z], bindings.zoneFirstParameter[z], Layout::zoneParameters);

        // Slots and layers beyond the parameter tables play but have no parameters.
        const auto& effects = program->effects[z];
        for (int e = 0; e < juce::jmin (effects.size(), Layout::effectSlots); ++e)
            binder.bindEffect (*effects[e], bindings.effectFirstParameter[z][e]);

        const auto& layers = program->layers[z];
        for (int l = 0; l < juce::jmin (layers.size(), Layout::layerSlots); ++l)
            binder.bindLayer (*layers[l], bindings.layerFirstParameter[z][l]);
    }
    selection.currentZoneValues = program->zoneValues[selection.currentZone];

    for (int z = 0; z < numZones; ++z)
        synth.bindZone (z, program->layers[z].getRawDataPointer(), program->layers[z].size(), &aFrequency,
                        &waveforms.getWaveform (z, 0, 0));

    waveforms.loadWavebank (*this, MWavebankStore::allSlots, {}, -1);
    flags.bindingsChanged = true;
    markChanged();
}

void MirvoTqAudioProcessor::rebuildMidiRemoteMap()
{
    if (isInert())
        return;

    const auto& list = getParameters();
    bindings.remoteMap.rebuild (list.size(), [&list] (int i) { return static_cast<MirvoTQParameter*> (list.getUnchecked (i))->remoteCC; });
}

void MirvoTqAudioProcessor::carryOutRequest (const MAudioRequests::Request& request)
{
    using Kind = MAudioRequests::Kind;
    if (request.kind == Kind::learnRemote)
    {
        if (auto* parameter = getMirvoParameter (request.first))
        {
            parameter->remoteCC = request.second;
            rebuildMidiRemoteMap();
            markChanged();
        }
        return;
    }

    if (request.kind == Kind::learnController
        && juce::isPositiveAndBelow (request.first, (int) MControllerSettings::numControllers)
        && dataFiles != nullptr && dataFiles->settings.mainSettings != nullptr)
    {
        const auto key = MControllerSettings::keyOf (MControllerSettings::Controller (request.first));
        dataFiles->settings.mainSettings->setValue (key, request.second);
        dataFiles->settings.mainSettings->saveIfNeeded();
    }
}

//==============================================================================
void MirvoTqAudioProcessor::queueProcessingJob (int code, int argument1, int argument2)
{
    if (isInert())
        return;

    ProcessingJob job;
    job.code = code;
    job.argument1 = argument1;
    job.argument2 = argument2;
    if (code == ProcessingJob::loadState)
    {
        const juce::ScopedLock shape (processingJobs.structureLock());
        job.state = jobInput.pendingState;
        job.stateFile = std::exchange (jobInput.pendingStateFile, {});
        job.bankName = std::exchange (jobInput.pendingBankName, {});
    }
    else if (code == ProcessingJob::addEffect)
    {
        job.effectId = jobInput.pendingEffectId;
        job.effectName = jobInput.pendingEffectName;
        job.effectType = jobInput.pendingEffectType;
    }
    processingJobs.queue (std::move (job));
}

void MirvoTqAudioProcessor::setCurrentProgram (int index)
{
    // Program controllers call this from the audio thread: the request is only queued, never waited for.
    if (isInert() || ! juce::isPositiveAndBelow (index, numPrograms))
        return;

    processingJobs.requestProgram (index);
}

const juce::String MirvoTqAudioProcessor::getProgramName (int index)
{
    if (isInert() || ! juce::isPositiveAndBelow (index, programs.size()))
        return {};
    return programs[index]->name;
}

void MirvoTqAudioProcessor::changeProgramName (int index, const juce::String& newName)
{
    if (isInert() || ! juce::isPositiveAndBelow (index, programs.size()))
        return;

    programs[index]->name = newName;
    // The shell reads the names again and tells its host, as after a re-binding.
    flags.bindingsChanged = true;
    markChanged();
}

//==============================================================================
void MirvoTqAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (isInert())
        return;
    const juce::ScopedLock shape (processingJobs.structureLock());
    writeProcessorState (destData, true);
}

void MirvoTqAudioProcessor::getCurrentProgramStateInformation (juce::MemoryBlock& destData)
{
    if (isInert())
        return;
    const juce::ScopedLock shape (processingJobs.structureLock());
    writeProcessorState (destData, false);
}

void MirvoTqAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    setStateInformationFrom (data, sizeInBytes, {});
}

void MirvoTqAudioProcessor::setStateInformationFrom (const void* data, int sizeInBytes, const juce::File& sourceFile)
{
    if (isInert())
        return;

    // The job owns its copy: whatever the caller or a later state does, it loads these bytes.
    ProcessingJob job;
    job.code = ProcessingJob::loadState;
    job.stateFile = sourceFile;
    if (data != nullptr && sizeInBytes > 0)
        job.state.append (data, (size_t) sizeInBytes);
    processingJobs.queue (std::move (job));
}

void MirvoTqAudioProcessor::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    setStateInformation (data, sizeInBytes);
}

void MirvoTqAudioProcessor::applyPendingState()
{
    const juce::ScopedLock shape (processingJobs.structureLock());
    readProcessorState();
}

void MirvoTqAudioProcessor::writeProcessorState (juce::MemoryBlock& destination, bool allPrograms)
{
    if (isInert())
        return;

    const juce::ScopedLock noShapeChange (processingJobs.structureLock());
    captureEffectStates (false);
    MProcessorState::write (*this, destination, allPrograms);
}

void MirvoTqAudioProcessor::readProcessorState (const juce::File& sourceFile, const juce::String& bankFileName)
{
    if (isInert() || jobInput.pendingState.isEmpty())
        return;

    // Host projects, banks and program files come from outside: one that does not parse whole changes nothing.
    if (! MProcessorState::apply (*this, jobInput.pendingState))
    {
        const auto what = sourceFile != juce::File() ? sourceFile.getFullPathName() : juce::String ("a state from the host or a file");
        MLogFile::write (what + " refused: damaged, not a state the synthesizer can read; nothing of it was loaded");
        MUserMessages::show (stateErrorTitle, sourceFile != juce::File()
                                                ? stateErrorText + juce::String ("\n") + sourceFile.getFullPathName() + ": damaged"
                                                : juce::String (stateErrorText));
        return;
    }

    jobInput.pendingState.reset();
    if (bankFileName.isNotEmpty())
        selection.bankName = bankFileName;
    bindParametersToSelection();
    rebuildMidiRemoteMap();
    markChanged();
}
