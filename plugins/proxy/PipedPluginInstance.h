#pragma once

// PipedPluginInstance: a plug-in instance whose plug-in runs in a bridge program of its own; everything it
// does goes over the bridge link. Negative parameter indices ("pseudo-parameters") reach the bridge's own
// features: its window, file dialogs, oversampling and relaunch.
#include "bridge/link/BridgeBlockMessage.h"
#include "bridge/link/BridgeBlockReply.h"
#include "bridge/link/BridgeChangeFifo.h"
#include "bridge/link/BridgeCommandClient.h"
#include "bridge/link/BridgePipes.h"
#include "platform/MChildProcess.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>

/** The engine's end of one bridge link. Created = launched: the constructor starts the bridge and waits for
    its handshake. While the bridge runs, blocks, parameters, programs and state go to it; when it has gone
    the timer relaunches it (autoRestart, handing it the last state known) or marks the instance crashed.

    Threads: the host's audio thread runs blocks on the stream pipe; any thread may call the parameter,
    program, state and editor operations (the command pipe takes one at a time); the ping thread keeps the
    bridge alive; launches, the timer and destruction belong to the message thread. */
class PipedPluginInstance : public juce::AudioPluginInstance,
                            private juce::Timer
{
public:
    /** What every launch of the bridge uses. */
    struct LaunchInputs
    {
        juce::String pluginPath;      // without ".32bits"/".64bits"
        int uid = 0;
        juce::String menuFontText;
        juce::String dataFolder;      // ends with a separator
        bool followEngineWindow = false;
        bool is32Bits = false;
        bool autoRestart = false;
    };

    /** Pseudo-parameters: getParameter or setParameter with these indices. */
    enum Pseudo
    {
        closeEditorAndKeepState = -99,  // get: close the bridge window, keep the state
        windowX = -98,                  // get
        windowY = -97,                  // get
        wasRestarted = -95,             // get: 1 once after an automatic relaunch
        setWindowX = -94,               // set
        setWindowY = -93,               // set
        openEditor = -92,               // get: open or raise the bridge window; 1
        windowWidth = -91,              // get
        windowHeight = -90,             // get
        saveProgramFile = -89,          // get
        saveBankFile = -88,             // get
        loadProgramFile = -87,          // get
        loadBankFile = -86,             // get
        setOversampling = -85,          // set: the factor
        hasCrashed = -84,               // get: 1 once after the bridge went without a relaunch
        relaunch = -83,                 // get: start a new bridge now
        windowHandle = -82,             // get
        programNamesUpdated = -81       // get: 1 once after a program-names refresh
    };

    PipedPluginInstance (double sampleRate, const LaunchInputs&, juce::AudioProcessor* notifyTarget);
    ~PipedPluginInstance() override;

    //==============================================================================
    const juce::String getName() const override   { return {}; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    double getTailLengthSeconds() const override   { return 0; }
    bool acceptsMidi() const override    { return acceptsMidiFlag.load(); }
    bool producesMidi() const override   { return producesMidiFlag.load(); }
    void reset() override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override      { return hasEditorFlag.load(); }
    int getNumPrograms() override        { return numPrograms.load(); }
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout&) const override;

    // The index-based parameter interface: the bridged plug-in's parameters exist only behind the link.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    int getNumParameters() override      { return numParameters.load(); }
    const juce::String getParameterName (int) override;
    float getParameter (int) override;
    const juce::String getParameterText (int) override;
    juce::String getParameterLabel (int) const override;
    void setParameter (int, float) override;
    const juce::String getInputChannelName (int) const override   { return "Input"; }
    const juce::String getOutputChannelName (int) const override  { return "Out"; }
    bool isInputChannelStereoPair (int) const override   { return true; }
    bool isOutputChannelStereoPair (int) const override  { return true; }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    void fillInPluginDescription (juce::PluginDescription&) const override {}

    //==============================================================================
    /** True while the bridge process runs. */
    bool isBridgeRunning();
    /** The process id of the current bridge (0 before the first start). */
    int getBridgePid() const noexcept   { return process.getPid(); }
    /** The cached state (what a host gets while the bridge is down). */
    juce::MemoryBlock getCachedState() const;

private:
    class PingThread;
    friend class PingThread;

    /** Starts a bridge and takes its handshake; false when it did not come up (the instance stays silent). */
    bool launch();
    void timerCallback() override;

    float getPseudoParameter (int index);
    void setPseudoParameter (int index, float value);
    /** Fetches the state into cachedState (when the answer is not empty) and returns what was answered. */
    juce::MemoryBlock fetchState();
    void applyHandshake (const class BridgeHandshake&);

    /** One exchange of at most BridgeBlockMessage::maxSamples on the stream pipe. False when the link broke. */
    bool exchangeBlock (juce::AudioBuffer<float>&, int startSample, int numSamples, const juce::MidiBuffer&);
    void deliverChanges (const std::vector<BridgeParamChange>&);

    LaunchInputs inputs;
    juce::AudioProcessor* const notifyTarget;

    BridgePipes pipes;
    MChildProcess process;
    BridgeCommandClient commands;
    std::unique_ptr<PingThread> pingThread;

    std::atomic<double> sampleRate;
    std::atomic<int64_t> blockSize { 128 };
    std::atomic<bool> preparePending { true };
    std::atomic<bool> hasEditorFlag { false }, acceptsMidiFlag { true }, producesMidiFlag { false };
    std::atomic<int> numParameters { 9999 }, numPrograms { 9999 };

    mutable juce::CriticalSection namesLock;   // the handshake and the ping thread replace names others read
    juce::StringArray parameterNames, parameterLabels, programNames;

    /** Set while blocks must be skipped: during a launch, after a launch that failed, after a broken link. */
    std::atomic<bool> blockBusy { true };
    /** Held by a block exchange and by a launch, which waits for the block to end; blocks only try it. */
    juce::CriticalSection streamLock;

    double bpm = 120.0, ppqPosition = 0;   // the host's transport, kept between blocks (audio thread)
    bool isPlaying = false;

    mutable juce::CriticalSection stateLock;
    juce::MemoryBlock cachedState;
    std::atomic<int> stateRefreshTicks { 0 };

    std::atomic<bool> restartedFlag { false }, crashedFlag { false }, programNamesUpdatedFlag { false };

    BridgeChangeFifo outgoingChanges;   // setParameter -> the next block
    BridgeChangeFifo incomingChanges;   // block replies -> the timer, for notifyTarget

    // Block exchange buffers, kept so that blocks do not allocate once they have their size.
    BridgeBlockMessage message;
    BridgeBlockReply reply;
    std::vector<uint8_t> outgoingBytes;
    std::vector<BridgeParamChange> replayed;
    juce::MidiBuffer chunkMidi;
    const juce::AudioBuffer<float> noAudio;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PipedPluginInstance)
};
