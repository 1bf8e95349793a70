#pragma once

#include "MAudioRequests.h"
#include "MEditorState.h"
#include "engine/model/MParameterLayout.h"
#include "engine/model/MSynthModel.h"
#include "MRemoteMap.h"
#include "MProcessingJobs.h"
#include "engine/wavebank/MWavebankStore.h"
#include "engine/effects/MZoneLimiters.h"
#include "MParameterList.h"
#include "engine/dsp/SynthCore.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <functional>
#include <vector>

class MirvoDataFiles;

/** The synthesizer. One instance per engine process, created by the control thread and driven over the
    link: the audio thread calls processBlock, the control thread calls the program and state operations.

    It holds the model (128 programs of four zones with their layers, steps and effect slots, and what is
    selected), the 67764 parameters bound to it, one limiter per zone, the waveform slots and the worker
    threads, all of it private: the engine's threads use the operations below, the editor its handle
    (MEditorModel), the structural jobs the MProcessingJobs::Target face. A state, from the host or a file,
    is read where it arrives and a job puts the result in place. While the data folder is unusable the
    processor is inert: it changes nothing, saves and loads nothing, and renders silence. */
class MirvoTqAudioProcessor : public juce::AudioProcessor,
                              public MWavebankOwner,
                              private SynthCore::EventListener,
                              private MProcessingJobs::Target
{
public:
    static constexpr int numPrograms = MSynthModel::numPrograms;
    static constexpr int numZones = MParameterLayout::numZones;
    static constexpr int numLanes = StepRecord::numLanes;
    static constexpr const char* missingDefaultBankText = "Could not find the initial Default.MirvoTQBank file!";
    /** Followed by the file and why it cannot be read (a FIFO, not readable ...). */
    static constexpr const char* unreadableDefaultBankText = "Could not read the initial Default.MirvoTQBank file!\n";
    static constexpr const char* stateErrorTitle = "Warning!";
    static constexpr const char* stateErrorText = "Error Loading State Information";
    /** The bank the engine loads when it starts. */
    static constexpr const char* defaultBankName = MSynthModel::defaultBankName;

    /** Allocates the processor 32-byte aligned (the signal-processing arrays inside it are read with
        aligned 8-lane loads) and constructs it. */
    static std::unique_ptr<MirvoTqAudioProcessor> createProcessor();

    MirvoTqAudioProcessor();
    ~MirvoTqAudioProcessor() override;

    static void* operator new (size_t size);
    static void operator delete (void* p);

    /** True while there is no usable data folder. */
    bool isInert() const noexcept;

    //==============================================================================
    const juce::String getName() const override     { return "Mirvo TQ"; }
    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override    { return 0; }
    bool acceptsMidi() const override               { return true; }
    bool producesMidi() const override              { return false; }
    /** The editor, which is the job queue's editor hooks while it lives; none until an editor factory is
        installed. */
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    /** Makes the editor and registers it (the job queue's hooks). The editor's library
        installs it (the engine program, the editor's tests), so the processor and its tests link no window
        code. */
    using EditorFactory = juce::AudioProcessorEditor* (*) (MirvoTqAudioProcessor&);
    static void setEditorFactory (EditorFactory factory) noexcept;

    int getNumPrograms() override                   { return numPrograms; }
    int getCurrentProgram() override                { return model.getCurrentProgram(); }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock&) override;
    void getCurrentProgramStateInformation (juce::MemoryBlock&) override;
    /** Reads the state (either form) on the calling thread, straight from the caller's bytes, and queues the
        job that puts it in place: a program into the current program, a bank into the programs. A state
        that does not read is reported and changes nothing. */
    void setStateInformation (const void* data, int sizeInBytes) override;
    void setCurrentProgramStateInformation (const void* data, int sizeInBytes) override;
    /** setStateInformation of bytes read from a file, which a message names when they do not load. */
    void setStateInformationFrom (const void* data, int sizeInBytes, const juce::File& sourceFile);

    //==============================================================================
    /** The parameter at an index of the list, or null outside it. */
    MirvoTQParameter* getMirvoParameter (int index) const noexcept   { return parameters.get (index); }
    /** The synthesizer's parameters (none while inert), which the framework's list (getParameters) never
        holds: the values, names and texts by index, and changes made for the shell with their listeners. */
    MParameterList& getParameterList() noexcept                     { return parameters; }
    const MParameterList& getParameterList() const noexcept         { return parameters; }

    /** A listener also hears of the parameters' changes and gestures (MParameterList), as it would of
        parameters the framework held. */
    void addListener (juce::AudioProcessorListener* listener) override;
    void removeListener (juce::AudioProcessorListener* listener) override;

    /** Gives the current program's effect slots instances prepared for the current rate (restoring their
        saved state) and unloads the slots of every other program. */
    void prepareProgramEffects();

    /** Saves the state of the current program's loaded effect slots that changed, remembers their
        programs and, with release, unloads them. */
    void captureEffectStates (bool release);

    /** Points every parameter at the current program's data. */
    void bindParametersToSelection();

    /** Points every parameter at the scratch float, so no write lands in storage that is about to go. */
    void pointParametersAtScratch();

    /** Collects the parameters' remote codes into the map block rendering applies MIDI through. */
    void rebuildMidiRemoteMap();

    /** Saved data changed: the state poll sends it later. */
    void markChanged() noexcept;

    /** Hands a structural job to the worker (applied at once before audio runs). A load-state job takes the
        pending state (read here, once) with its file and bank name, an add-effect job a copy of the pending
        effect's identifier, name and type. */
    void queueProcessingJob (int code, int argument1 = 0, int argument2 = 0);

    /** Resets every voice between two blocks (the editor's panic). */
    void silenceVoices();

    /** The output fade the next blocks apply; the structural jobs fade around their changes. */
    void setOutputFade (float level, float rate) noexcept      { fadeLevel = level; fadeRate = rate; }
    float getFadeLevel() const noexcept                        { return fadeLevel; }
    float getFadeRate() const noexcept                         { return fadeRate; }

    /** Block rendering's voice state and the audio thread's requests, to look at. */
    const SynthCore& getSynth() const noexcept                 { return synth; }
    const MAudioRequests& getAudioRequests() const noexcept    { return audioRequests; }

    //==============================================================================
    MirvoDataFiles* getDataFiles() override                      { return dataFiles; }
    int getCurrentZone() override                                { return model.getCurrentZone(); }
    juce::String* getProgramWavebankNames (int zone) override;
    /** From any thread: the editor hears of it on the message thread. */
    void wavebanksChanged() override;

    //==============================================================================
    // What the engine's threads ask of the processor besides the plug-in operations.

    /** The rate the effect slots and the parameters' texts assume until prepareToPlay brings the stream's:
        the host's, as the shell handed it over. */
    void setSampleRateBeforePrepare (double rate) noexcept       { sampleRate = rate; }

    /** Saved data changed since the state poll last took it, and when it last changed. */
    bool hasChanged() const noexcept                             { return flags.dirty.load(); }
    juce::uint32 getLastChangeTime() const noexcept              { return flags.lastChangeTime.load(); }
    /** The state poll took the state: nothing is unsaved until the next change. */
    void clearChanged() noexcept                                 { flags.dirty = false; }

    /** What the shell is asked to do with the next block reply; each request is reported once. */
    struct ShellRequests
    {
        bool showAudioSettings = false;
        bool restart = false;
        /** The parameters' names or values changed all at once: the host should read them again. */
        bool updateHostDisplay = false;
    };
    ShellRequests takeShellRequests() noexcept;

    /** Readiness and the audio thread's progress: prepared, a block seen, a block in progress, and whether
        the last block was silence (or none has been rendered yet). */
    bool isPrepared() const noexcept                             { return flags.prepared.load() == 1; }
    bool hasAudioStarted() const noexcept                        { return flags.audioStarted.load() == 1; }
    bool isInBlock() const noexcept                              { return flags.inBlock.load() != 0; }
    bool isOutputSilent() const noexcept                         { return flags.outputSilent.load(); }

    /** Held while the shape of the model changes (a structural job) and by every reader that must see it
        whole. */
    juce::CriticalSection& getStructureLock() noexcept           { return processingJobs.structureLock(); }
    /** True while no structural job waits or runs. */
    bool isJobQueueIdle() const noexcept                         { return processingJobs.isIdle(); }
    /** The code of the structural job being applied now; ProcessingJob::idle between jobs. */
    int getRunningJobCode() const noexcept                       { return processingJobs.getRunningJobCode(); }

    /** False for a parameter with nothing behind it (a layer or effect slot the program lacks): it shares
        one scratch float with every other such parameter, so what it holds is whatever any of them wrote
        last. */
    bool isParameterBound (int index) const noexcept;

    /** What remote MIDI drives: the parameters' remote codes gathered for the audio thread. */
    const MRemoteMap& getRemoteMap() const noexcept              { return bindings.remoteMap; }
    /** Each zone's limiter, loaded at prepare (none while the limiter file is missing). */
    const MZoneLimiters& getZoneLimiters() const noexcept        { return zoneLimiters; }
    /** The zones' waveform slots, with the bank each slot loaded last. */
    const MWavebankStore& getWaveforms() const noexcept          { return waveforms; }

    /** What queueProcessingJob copies into a load-state or an add-effect job; the editor fills it through
        its handle. */
    struct JobInput
    {
        juce::MemoryBlock pendingState;
        juce::File pendingStateFile;   // the file pendingState was read from; none for other states
        /** The bank file pendingState was read from: the loaded programs take its name, whatever the blob
            says (a renamed bank's file still names the bank it was saved as). Taken by the next load-state
            job. */
        juce::String pendingBankName;
        juce::String pendingEffectId, pendingEffectName, pendingEffectType;
    };
    /** To look at: what the next job would take. */
    const JobInput& getJobInput() const noexcept                 { return jobInput; }

    //==============================================================================
    /** For tests and benchmarks only (nothing in the product calls these): the model itself, to set up and
        look at records directly, and the bounds of the structural jobs' waits, to stretch or shorten them. */
    MSynthModel& getModelForTests() noexcept                     { return model; }
    const MSynthModel& getModelForTests() const noexcept         { return model; }
    MProcessingJobs::Waits& getJobWaitsForTests() noexcept       { return processingJobs.waits; }

private:
    friend class MEditorModel;   // the editor's handle: the model, the editor state, the job input

    /** Where each zone's, layer slot's and effect slot's parameters start is the layout's; these are the
        storage unbound parameters write to and what remote MIDI drives. */
    struct Bindings
    {
        float scratchValue = 0.0f;
        /** -1, or the parameter the next remote event is learnt for (set by the editor, taken by the audio thread). */
        std::atomic<int> learnParameter { -1 };
        MRemoteMap remoteMap;
    };

    /** What the structural jobs and the engine's pipe threads read: readiness, the block in progress, the
        state poll's change mark and the one-shot requests reported to the shell with the next block reply. */
    struct Flags
    {
        std::atomic<int> prepared { 0 };
        std::atomic<int> audioStarted { 0 };
        std::atomic<int> inBlock { 0 };
        /** The last block's output was silence (or no block has been rendered yet). */
        std::atomic<bool> outputSilent { true };

        /** The state changed; read and cleared by the engine's state poll. */
        std::atomic<bool> dirty { false };
        std::atomic<juce::uint32> lastChangeTime { 0 };

        std::atomic<bool> bindingsChanged { false };
        std::atomic<bool> audioSettingsRequested { false };
        std::atomic<bool> restartRequested { false };
    };

    /** The parameters' remote codes in index order, and from index 0 as many as both have. */
    std::vector<int> getRemoteCodes() const;
    void setRemoteCodes (const std::vector<int>& codes);

    // MProcessingJobs::Target: the structural worker's change (MirvoTqAudioProcessor.Jobs.cpp).
    void applyJob (ProcessingJob& job) override;
    double getFadeSampleRate() const noexcept override           { return sampleRate; }
    /** The job's own change of the model, with the parameters on scratch storage. */
    void changeModel (ProcessingJob& job);

    MirvoDataFiles* dataFiles = nullptr;

    MSynthModel model;
    MParameterList parameters { *this };
    double sampleRate = 44100.0;

    Bindings bindings;
    JobInput jobInput;
    Flags flags;
    MEditorState editorState;

    MZoneLimiters zoneLimiters;   // limiters[zone] and limiterDescription
    MWavebankStore waveforms;     // 48 waveform slots per zone

    /** Block size effect slots and limiters are prepared with: the host's largest, never under 4. */
    int effectBlockSize = MEffectsDetails::minimumBlockSize;
    float fadeRate = 0.0f;
    float fadeLevel = 1.0f;

    // Block rendering: the zones' voice engine, the block's decoded events, a stereo buffer per zone, the
    // limiters' (empty) MIDI.
    SynthCore synth;
    std::vector<BlockEvent> blockEvents;
    juce::AudioBuffer<float> zoneBuffers[numZones];
    juce::MidiBuffer limiterMidi;
    /** What the audio thread hands to the service thread: program changes, learns. */
    MAudioRequests audioRequests;
    /** The program the program controllers asked for last, while a program change is still on its way: a
        burst counts from it. */
    int programTarget = -1;

    MProcessingJobs processingJobs { *this, *this };   // with its worker thread

    /** Carries wavebanksChanged to the editor on the message thread (a bank can load on the worker thread). */
    struct WavebankRepaint : juce::AsyncUpdater
    {
        explicit WavebankRepaint (MirvoTqAudioProcessor& owner) : processor (owner) {}
        void handleAsyncUpdate() override;
        MirvoTqAudioProcessor& processor;
    };
    WavebankRepaint wavebankRepaint { *this };

    void construct();
    void createParameters();
    void loadDefaultBank();
    void addParameter (int zone, float* storage, const MParameterRow& row);

    // Block rendering (MirvoTqAudioProcessor.Block.cpp).
    bool rendersSound (const juce::AudioBuffer<float>& buffer) const noexcept;
    void prepareZones (int numSamples) noexcept;
    /** Decodes the block's MIDI into blockEvents, leaving out what the zones never play. */
    void collectBlockEvents (const juce::MidiBuffer& midiMessages);
    /** What the synthesizer core hands back for a zone: the remote rule, and for zone 0 the settings
        controllers and the controller learn. */
    void zoneEvent (int zone, const MMidiEvent& event) noexcept override;
    /** The remote rule: the parameters mapped to the code follow the value, or a pending learn takes it. */
    void applyRemote (int code, float value) noexcept;
    void applySettingsController (int controller) noexcept;
    /** Forgets the program the controllers asked for once it is current, or once another program became
        current with none of their requests left (another change overtook them). */
    void settleProgramTarget() noexcept;
    void applyControllerLearn (int controller) noexcept;
    void finishBlock (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    /** On the service thread: what the audio thread posted. */
    void carryOutRequest (const MAudioRequests::Request& request);

    /** The state blob of all programs or of the current one, replacing destination's content. */
    void writeProcessorState (juce::MemoryBlock& destination, bool allPrograms);
    /** Reads a state whole; one that does not is reported (naming sourceFile when known) and gives null. */
    std::unique_ptr<MParsedState> readState (const void* data, size_t size, const juce::File& sourceFile);
    /** Queues the job that puts a read state in place; a bank file's programs take bankFileName when it is
        not empty, otherwise the bank name the state holds (if any). Null (nothing read) queues nothing. */
    void queueStateLoad (std::unique_ptr<MParsedState> state, const juce::String& bankFileName);
    /** With the parameters off the records: the state into the model, its remote codes into the parameters,
        and a bank file's name. What the state replaced goes with it. */
    void installState (MParsedState& state, const juce::String& bankFileName);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MirvoTqAudioProcessor)
};
