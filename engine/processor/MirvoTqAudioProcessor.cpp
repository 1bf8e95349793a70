/*
 * Builds the processor, ties its parameter list to the records of the selected program, and
 * carries states in and out. Construction creates programs and parameters, loads the default bank,
 * binds the parameters and only then starts the request service and the job worker. Later changes
 * of structure are queued as jobs, and a state is parsed on its caller's thread before its job is
 * queued. While records are replaced the parameters point at one shared scratch float, so binding
 * has to follow. A processor without usable data files is inert, and the entry points that need
 * the model return early on it.
 */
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
    // make_unique uses a plain new expression, which picks the class's own operator new below and
    // with it the 32-byte alignment.
    return std::make_unique<MirvoTqAudioProcessor>();
}

void* MirvoTqAudioProcessor::operator new (size_t size)
{
    // The size is rounded up to a multiple of the alignment, as aligned_alloc asks: 100 becomes
    // 131, and clearing the low five bits leaves 128.
    if (auto* p = std::aligned_alloc (32, (size + 31) & ~(size_t) 31))
        return p;
    throw std::bad_alloc();
}

void MirvoTqAudioProcessor::operator delete (void* p)
{
    // Has to be free, the counterpart of aligned_alloc; the global operator delete would not match
    // the allocation above.
    std::free (p);
}

//==============================================================================
MirvoTqAudioProcessor::MirvoTqAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      audioRequests ([this] (const MAudioRequests::Request& r) { carryOutRequest (r); },
                     [this] (int program) { setCurrentProgram (program); })
{
    // As many events as one block from the link can carry (three message bytes each), so that no block's
    // list of events allocates on the audio thread.
    blockEvents.reserve (MidiEventBytes::maxBytes / MidiEventBytes::eventSize (3));
    construct();
}

// Either early return leaves a processor without programs or parameters, with the request service
// and the job worker not started.
void MirvoTqAudioProcessor::construct()
{
    dataFiles = MirvoDataFiles::getInstance();
    if (dataFiles == nullptr)
    {
        MUserMessages::show ("Error", "Internal Error!");
        return;
    }

    flags.inBlock = 0;
    model.setCurrentZone (0);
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

    for (int z = 0; z < numZones; ++z)
        model.setZoneWaveforms (z, &waveforms.getWaveform (z, 0, 0));
    // Programs come before parameters, because createParameters takes the address of the first
    // program's zone values as storage.
    model.createPrograms();
    createParameters();

    // Each zone parameter wrote its normalized default into program 0 when it was constructed, and
    // copying from there gives the other programs the same start. It has to happen before the bank
    // is loaded, or the defaults would overwrite the bank's values.
    for (auto* program : model.getPrograms())
        for (int z = 0; z < numZones; ++z)
            for (int k = 0; k < Layout::zoneParameters; ++k)
                program->zoneValues[z][k] = getMirvoParameter (Layout::zoneParameter (z, k))->getValue();

    loadDefaultBank();
    prepareProgramEffects();
    bindParametersToSelection();
    rebuildMidiRemoteMap();
    // Started once the parameters and the remote map exist, since carrying out a learn request
    // looks up a parameter and rebuilds that map.
    audioRequests.start();

    // loadDefaultBank may have set an error message on the folder that isInert() consults, so the
    // answer is taken afresh instead of reusing the check above.
    if (! isInert())
        processingJobs.startWorker();
}

void MirvoTqAudioProcessor::addParameter (int zone, float* storage, const MParameterRow& row)
{
    parameters.add (zone, storage, row);
}

void MirvoTqAudioProcessor::createParameters()
{
    // In the layout's order: hosts, the shell, saved remote maps and the editor address parameters by the
    // layout's indices.
    const auto& table = MParameterTable::get();
    // The parameters cannot be copied and lie side by side in one block, so room for the full
    // count is made before the first one is added.
    parameters.reserve (Layout::total);
    // The count is used by the assertions alone; where those compile to nothing the lambda would
    // otherwise raise an unused-variable warning.
    [[maybe_unused]] auto count = [this] { return parameters.size(); };
    auto* first = model.getProgram (0);

    for (int z = 0; z < numZones; ++z)
    {
        jassert (count() == Layout::zoneParameter (z, 0));
        for (int k = 0; k < Layout::zoneParameters; ++k)
            addParameter (z, &first->zoneValues[z][k], table.zone[(size_t) k]);

        // Parameters are made for each slot up front, whether or not a program has that many
        // layers. A slot takes its own rows first, then the step rows once per step, and this
        // nesting has to agree with Layout::layerParameter.
        for (int l = 0; l < Layout::layerSlots; ++l)
        {
            jassert (count() == Layout::layerParameter (z, l, 0));
            // Layer, step and effect parameters start on the shared scratch float. Their
            // constructors write the defaults over one another there, so no default survives; the
            // values that count are in the records and are reached once bindParametersToSelection
            // has run.
            for (auto& row : table.layer)
                addParameter (z, &bindings.scratchValue, row);
            for (int s = 0; s < Layout::stepsPerLayer; ++s)
                for (auto& row : table.step)
                    addParameter (z, &bindings.scratchValue, row);
        }

        for (int e = 0; e < Layout::effectSlots; ++e)
        {
            jassert (count() == Layout::effectParameter (z, e, 0));
            // The row depends on the slot and the position but not on the zone, so the zones'
            // parameters refer to the same rows.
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
    // This refusal and the next one return with the freshly created programs in place, and
    // construct() goes on to bind those.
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

    // A bank that does not parse leaves the fresh programs playing; the message names the file. The
    // construction binds the parameters once it is in place.
    if (auto state = readState (bytes.getData(), bytes.getSize(), bank))
        installState (*state, defaultBankName);
}

MirvoTqAudioProcessor::~MirvoTqAudioProcessor()
{
    // Nothing may still be running a job or writing through a parameter when the data goes.
    audioRequests.stop();
    // Stopped second: a posted program request ends in processingJobs.requestProgram, so the
    // source of jobs goes before the worker that runs them.
    processingJobs.stopWorker();
    editorState.lastTouchedParameter = nullptr;
    // Zone, layer and step parameters may still hold addresses inside the programs, which the next
    // call frees.
    pointParametersAtScratch();
    model.deletePrograms();
}

namespace
{
    // Null until setEditorFactory is called; until then hasEditor() answers false and
    // createEditor() returns null.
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
    // Loaded once into a local, so the pointer that was tested is the one called even if the
    // factory is changed in between.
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
    // JUCE's millisecond counter is 32 bits wide and wraps after about 49.7 days, so the value
    // suits elapsed-time differences and is no date.
    flags.lastChangeTime = juce::Time::getMillisecondCounter();
}

void MirvoTqAudioProcessor::addListener (juce::AudioProcessorListener* listener)
{
    // The framework's own list still tells of the processor's changes (audioProcessorChanged).
    juce::AudioProcessor::addListener (listener);
    // The parameters are no framework parameters, so their value changes reach a listener through
    // this second list; it has to be on both to hear everything.
    parameters.addListener (listener);
}

void MirvoTqAudioProcessor::removeListener (juce::AudioProcessorListener* listener)
{
    parameters.removeListener (listener);
    juce::AudioProcessor::removeListener (listener);
}

bool MirvoTqAudioProcessor::isParameterBound (int index) const noexcept
{
    const auto* parameter = getMirvoParameter (index);
    // Either condition is enough. A parameter tied to an effect slot forwards to the plug-in, so
    // it counts as bound even if its storage is still the scratch float.
    return parameter != nullptr && (parameter->effectSlot != nullptr || parameter->storage != &bindings.scratchValue);
}

MirvoTqAudioProcessor::ShellRequests MirvoTqAudioProcessor::takeShellRequests() noexcept
{
    // Each exchange reads and clears its flag in one step, so a request is handed out once and one
    // raised just afterwards waits for the next call. The three flags are taken one after another,
    // not as a single snapshot.
    ShellRequests requests;
    requests.showAudioSettings = flags.audioSettingsRequested.exchange (false);
    requests.restart = flags.restartRequested.exchange (false);
    requests.updateHostDisplay = flags.bindingsChanged.exchange (false);
    return requests;
}

std::vector<int> MirvoTqAudioProcessor::getRemoteCodes() const
{
    // A code's position is its parameter's index, and parameters without a controller are included
    // as remoteNone, so that setRemoteCodes can assign by position.
    std::vector<int> codes;
    codes.reserve ((size_t) parameters.size());
    for (auto& parameter : parameters)
        codes.push_back (parameter.remoteCC);
    return codes;
}

void MirvoTqAudioProcessor::setRemoteCodes (const std::vector<int>& codes)
{
    // A shorter list leaves the remaining parameters with the codes they had, and surplus codes
    // are ignored: three codes change parameters 0 to 2. The remote map is not touched here, so
    // the caller has to rebuild it before the new codes take effect.
    const auto count = juce::jmin ((int) codes.size(), parameters.size());
    for (int i = 0; i < count; ++i)
        getMirvoParameter (i)->remoteCC = codes[(size_t) i];
}

void MirvoTqAudioProcessor::wavebanksChanged()
{
    // The async update moves the call to the message thread and merges several triggers that
    // arrive before it is delivered into one repaint.
    wavebankRepaint.triggerAsyncUpdate();
}

void MirvoTqAudioProcessor::WavebankRepaint::handleAsyncUpdate()
{
    // The hooks are null while no editor is attached, and the notification is then dropped.
    if (auto* editor = processor.processingJobs.getEditorHooks())
        editor->wavebanksChanged();
}

juce::String* MirvoTqAudioProcessor::getProgramWavebankNames (int zone)
{
    jassert (model.getNumPrograms() > 0);
    // The result points into the current program's record: after another selection it still shows
    // the old program, and it dangles once that record is deleted.
    return model.getCurrentProgramRecord()->wavebankNames[zone];
}

//==============================================================================
void MirvoTqAudioProcessor::prepareToPlay (double newSampleRate, int blockSize)
{
    if (isInert())
        return;

    // Rate and effect block size are kept as members because later jobs use them again, when
    // prepareProgramEffects readies newly selected plug-ins and bindParametersToSelection stamps
    // the parameters.
    sampleRate = newSampleRate;
    // Hosted plug-ins size their buffers at prepare, and the engine hands them whole host blocks.
    effectBlockSize = juce::jmax (MEffectsDetails::minimumBlockSize, blockSize);
    zoneLimiters.loadLimiters (*dataFiles, sampleRate, effectBlockSize);

    for (auto& parameter : parameters)
        parameter.sampleRate = (float) sampleRate;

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

    for (int p = 0; p < model.getNumPrograms(); ++p)
        for (auto& zoneEffects : model.getProgram (p)->effects)
            for (auto* slot : zoneEffects)
            {
                if (p != model.getCurrentProgram())
                {
                    // Plug-ins stay loaded for the current program alone; the slots of the others
                    // keep their saved state bytes for when they are selected.
                    slot->unload();
                    continue;
                }

                slot->prepare ((int) sampleRate, effectBlockSize, getPlayHead());
                // Preparing may leave the slot without a plug-in, and a slot that has never been
                // captured or loaded from a state has no bytes; in both cases there is nothing to
                // restore.
                if (slot->isLoaded() && slot->state.getSize() > 0)
                {
                    slot->setState (slot->state.getData(), (int) slot->state.getSize());
                    // Set after the state, so that the saved program index has the last word over
                    // whatever the state selected.
                    slot->setCurrentProgram (slot->program);
                }
            }

    markChanged();
}

// Brings the current program's slots up to date with their plug-ins. With release set it also
// unloads them, as a program change does, and must then run before the model moves to the new
// program, because it looks at the current one. Writing a state passes false, so the plug-ins go
// on playing.
void MirvoTqAudioProcessor::captureEffectStates (bool release)
{
    if (isInert())
        return;

    for (auto& zoneEffects : model.getCurrentProgramRecord()->effects)
        for (auto* slot : zoneEffects)
        {
            // A slot that is not dirty keeps the bytes of its last capture, which spares asking
            // its plug-in for the state again.
            if (slot->dirty && slot->isLoaded())
            {
                slot->dirty = false;   // before the capture: a change made meanwhile marks it again
                slot->state.reset();
                slot->getState (slot->state);
            }
            if (slot->isLoaded())
            {
                // Read whether or not the slot was dirty, and before the unload, after which the
                // plug-in can no longer be asked.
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
    // Writes that arrive while records change all land in one float that nobody plays from. The
    // remote code, the knob and the sample rate stay as they are.
    for (auto& parameter : parameters)
    {
        parameter.storage = &bindings.scratchValue;
        parameter.effectSlot = nullptr;
        parameter.rateLayer = nullptr;
    }
}

void MirvoTqAudioProcessor::bindParametersToSelection()
{
    if (isInert())
        return;

    // Repeated here so that whatever the selection does not fill stays on scratch. With two layers
    // in a zone, layer slots 0 and 1 are bound below and isParameterBound answers false for the
    // later slots' parameters.
    pointParametersAtScratch();
    for (auto& parameter : parameters)
    {
        parameter.effectParameterIndex = 0;
        parameter.sampleRate = (float) sampleRate;
    }

    auto* program = model.getCurrentProgramRecord();
    MParameterBinder binder (parameters);
    for (int z = 0; z < numZones; ++z)
    {
        binder.bindZoneValues (program->zoneValues[z], Layout::zoneParameter (z, 0), Layout::zoneParameters);

        // Slots and layers beyond the parameter tables play but have no parameters.
        const auto& effects = program->effects[z];
        for (int e = 0; e < juce::jmin (effects.size(), Layout::effectSlots); ++e)
            binder.bindEffect (*effects[e], Layout::effectParameter (z, e, 0));

        const auto& layers = program->layers[z];
        for (int l = 0; l < juce::jmin (layers.size(), Layout::layerSlots); ++l)
            binder.bindLayer (*layers[l], Layout::layerParameter (z, l, 0));
    }

    // The core is given the address of each zone's layer array, which adding a layer can move, so
    // this has to follow each structural change. The full layer count is passed, not the one cut
    // to layerSlots.
    for (int z = 0; z < numZones; ++z)
        synth.bindZone (z, program->layers[z].getRawDataPointer(), program->layers[z].size(), model.getAFrequencyStorage(),
                        model.getZoneWaveforms (z));

    waveforms.loadWavebank (*this, MWavebankStore::allSlots, {}, -1);
    // Picked up by takeShellRequests as updateHostDisplay, so the shell refreshes its host outside
    // this call.
    flags.bindingsChanged = true;
    markChanged();
}

void MirvoTqAudioProcessor::rebuildMidiRemoteMap()
{
    if (isInert())
        return;

    // Turns the parameters' codes into a lookup from code to parameters. applyRemote walks only
    // the matches on the audio thread instead of scanning the whole list for each controller
    // message.
    bindings.remoteMap.rebuild (parameters.size(), [this] (int i) { return parameters.begin()[i].remoteCC; });
}

void MirvoTqAudioProcessor::carryOutRequest (const MAudioRequests::Request& request)
{
    using Kind = MAudioRequests::Kind;
    if (request.kind == Kind::learnRemote)
    {
        if (auto* parameter = getMirvoParameter (request.first))
        {
            // The audio thread has already applied the controller's value in applyRemote. A
            // parameter holds one code, so learning again replaces the old one, while several
            // parameters may share the same code.
            parameter->remoteCC = request.second;
            rebuildMidiRemoteMap();
            markChanged();
        }
        return;
    }

    // applyControllerLearn has already changed the live assignment; what is left is to store it in
    // the settings, and the file access that takes is kept off the audio thread.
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
        // The editor fills the pending state under the structure lock; it is read here, outside it, once.
        juce::MemoryBlock bytes;
        juce::File file;
        juce::String bankName;
        {
            const juce::ScopedLock shape (processingJobs.structureLock());
            // Swapping takes the bytes without a copy and leaves the pending block empty. A second
            // call without new input therefore gets a null state, and queueStateLoad merely marks
            // the processor changed.
            bytes.swapWith (jobInput.pendingState);
            file = std::exchange (jobInput.pendingStateFile, {});
            bankName = std::exchange (jobInput.pendingBankName, {});
        }
        queueStateLoad (bytes.isEmpty() ? nullptr : readState (bytes.getData(), bytes.getSize(), file), bankName);
        return;
    }

    if (code == ProcessingJob::addEffect)
    {
        // Copied into the job, so a later choice in the editor cannot alter an effect already
        // waiting in the queue.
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
    if (isInert() || ! juce::isPositiveAndBelow (index, model.getNumPrograms()))
        return {};
    return model.getProgram (index)->name;
}

void MirvoTqAudioProcessor::changeProgramName (int index, const juce::String& newName)
{
    if (isInert() || ! juce::isPositiveAndBelow (index, model.getNumPrograms()))
        return;

    model.getProgram (index)->name = newName;
    // The shell reads the names again and tells its host, as after a re-binding.
    flags.bindingsChanged = true;
    markChanged();
}

//==============================================================================
void MirvoTqAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // An inert processor leaves destData as it was passed in.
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

    // Read here, from the caller's bytes: the job takes what was read, so nothing the caller or a later state
    // does reaches it, and the bytes are not copied.
    const bool any = data != nullptr && sizeInBytes > 0;
    // The size is known to be positive before the cast; a negative one would turn into a huge
    // size_t. Null or empty input becomes a null state, which queues no job.
    queueStateLoad (any ? readState (data, (size_t) sizeInBytes, sourceFile) : nullptr, {});
}

void MirvoTqAudioProcessor::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    // A single program's state takes the same path as a full one; nothing here tells them apart
    // before the bytes are parsed.
    setStateInformation (data, sizeInBytes);
}

void MirvoTqAudioProcessor::writeProcessorState (juce::MemoryBlock& destination, bool allPrograms)
{
    if (isInert())
        return;

    // The two state getters already hold this lock. juce::CriticalSection is re-entrant, so taking
    // it again on the same thread does not block.
    const juce::ScopedLock noShapeChange (processingJobs.structureLock());
    captureEffectStates (false);
    // The remote codes go in for all parameters even when a single program is written. The capture
    // above has to come first, since it refreshes the effect states held in the model.
    MProcessorState::write (model, getRemoteCodes(), destination, allPrograms);
}

std::unique_ptr<MParsedState> MirvoTqAudioProcessor::readState (const void* data, size_t size, const juce::File& sourceFile)
{
    // Host projects, banks and program files come from outside: one that does not parse whole changes nothing.
    auto state = MProcessorState::read (data, size, dataFiles);
    // The null is passed on to the callers, and both loadDefaultBank and queueStateLoad take it to
    // mean that nothing is to be installed. An empty juce::File marks bytes that came without a
    // path, as from a host.
    if (state == nullptr)
    {
        const auto what = sourceFile != juce::File() ? sourceFile.getFullPathName() : juce::String ("a state from the host or a file");
        MLogFile::write (what + " refused: damaged, not a state the synthesizer can read; nothing of it was loaded");
        MUserMessages::show (stateErrorTitle, sourceFile != juce::File()
                                                ? stateErrorText + juce::String ("\n") + sourceFile.getFullPathName() + ": damaged"
                                                : juce::String (stateErrorText));
    }
    return state;
}

void MirvoTqAudioProcessor::queueStateLoad (std::unique_ptr<MParsedState> state, const juce::String& bankFileName)
{
    if (state == nullptr)
    {
        // Nothing changes, but the state poll sends the state again, as after every state the processor is
        // given.
        markChanged();
        return;
    }

    ProcessingJob job;
    job.code = ProcessingJob::loadState;
    // The job owns the parsed state from here on; changeModel moves it out, installs it and
    // destroys it at the end of that case.
    job.state = std::move (state);
    job.bankName = bankFileName;
    processingJobs.queue (std::move (job));
}

void MirvoTqAudioProcessor::installState (MParsedState& state, const juce::String& bankFileName)
{
    // A job has already done this, but construct() gets here through loadDefaultBank with the zone
    // parameters still on program 0's values. They stay on scratch afterwards, so the caller has
    // to bind them and rebuild the remote map.
    pointParametersAtScratch();
    MProcessorState::install (state, model);
    setRemoteCodes (state.remoteCodes);
    // States from a host come with an empty name, which keeps the bank name the model has after
    // the install.
    if (bankFileName.isNotEmpty())
        model.setBankName (bankFileName);
}
