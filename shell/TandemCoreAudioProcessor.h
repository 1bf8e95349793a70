// TandemCoreAudioProcessor: the plug-in shell's processor (VST3, VST2, standalone), forwarding to its engine.
#pragma once

#include "engine/link/HostPositionRecord.h"
#include "engine/link/ParamChangeQueue.h"
#include "BlockReplyReader.h"
#include "EngineLink.h"
#include "EngineSupervisor.h"
#include "MessageThreadIdleWait.h"
#include "MirvoExtParameter.h"
#include "ParameterInfoRefresh.h"
#include "RequestedProgram.h"
#include "ShellDataFolder.h"
#include "SilenceTracker.h"
#include "StateCache.h"
#include "Vst3ProgramListNotifier.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <mutex>

class MThreadGetState;
struct BlockReply;

/** The plug-in shell's processor (the name the plug-in has always had): makes no sound itself, but has one
    engine program started and supervised (EngineSupervisor) and forwards every block, parameter, program and
    state to it over the engine link. */
class TandemCoreAudioProcessor : public juce::AudioProcessor,
                                 public juce::VST3ClientExtensions,
                                 public juce::VSTCallbackHandler,
                                 private juce::Timer,
                                 private ShellParameterOwner,
                                 private EngineSupervisor::Client
{
public:
    TandemCoreAudioProcessor();
    ~TandemCoreAudioProcessor() override;

    const juce::String getName() const override        { return "Mirvo TQ"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override                    {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    /** One stereo input (or none) and one stereo output, in every format. */
    bool isBusesLayoutSupported (const BusesLayout&) const override;
    double getTailLengthSeconds() const override        { return 0.0; }
    bool acceptsMidi() const override                   { return true; }
    bool producesMidi() const override                  { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override                     { return true; }
    /** The engine's programs: a host lists and numbers exactly these. */
    int getNumPrograms() override                       { return EngineSnapshot::numPrograms; }
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}
    void setIComponentHandler (Steinberg::FUnknown* handler) override   { programListNotifier.setComponentHandler (handler); }
    juce::pointer_sized_int handleVstManufacturerSpecific (juce::int32, juce::pointer_sized_int, void*, float) override { return 0; }
    void handleVstHostCallbackAvailable (std::function<VstHostCallbackType>&& callback) override { vst2Host = std::move (callback); }
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Values under HKEY_CURRENT_USER\Software\Mirvo\<key>\<name> (the registry stand-in).
    static juce::String getRegistryValue (const juce::String& key, const juce::String& name, const juce::String& defaultValue);
    static void setRegistryValue (const juce::String& key, const juce::String& name, const juce::String& value);
    static void removeRegistryValue (const juce::String& key, const juce::String& name);

    void startEngineThread()                            { supervisor.startEngineThread(); }

    /** Empty while all is well; otherwise what the editor shows: why no engine is started, or why the last
        start failed (those are retried). */
    juce::String getStatusText() const                  { return supervisor.getStatusText(); }
    bool isEngineReady() const noexcept                 { return engineReady.load(); }
    juce::PropertiesFile* getSettings() const noexcept  { return dataFolder.getSettings(); }
    bool isDataFolderWritable() const noexcept          { return dataFolder.isWritable(); }
    void wakeEngine() noexcept                          { silence.wake(); }
    bool isEngineAsleep() const noexcept                { return silence.isAsleep(); }
    /** Blocks every further start with a text the editor shows. */
    void setStatusText (const juce::String& text)       { supervisor.block (text); }
    /** Restarts the processor timer at once, so an editor opened before the first start need not wait. */
    void startEngineSoon()                              { startTimer (1); }
    /** The link, for the editor's image and input pipes and its commands. */
    EngineLink& getLink() noexcept                      { return link; }
    /** Shown dimmed until the engine's first frame: the start-up image, later the last frame an editor had. */
    const juce::Image& getKeptImage() const noexcept    { return keptImage; }
    void setKeptImage (const juce::Image& image)        { keptImage = image; }
    /** Called by the editor as it opens and closes (the state poll runs only while one is open). */
    void editorOpened (bool isOpen) noexcept;

    /** The state poll thread's body. */
    void runStatePoll (juce::Thread& thread);

private:
    // ShellParameterOwner
    bool isEngineLinked() const override;
    void queueParameterChange (int index, float value) override;
    juce::String requestParameterText (int index) override;

    // EngineSupervisor::Client
    std::mutex& getAudioPipeLock() override             { return audioPipeLock; }
    void stopStatePoll (bool wait) override;
    void linkGoingDown() override;
    HandOffFile makeHandOffFile() override;
    void handshakeReceived() override;
    void engineLinked() override;
    void linkUp() override;
    void repaintEditor (bool showMessageSize) override;
    void restartTimer (int ms) override                 { startTimer (ms); }
    /** Starts or stops the open editor's frame loop (on the message thread). */
    void editorLinkChanged (bool up);

    void timerCallback() override;
    bool engineRunningAndReady();
    void forwardBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&, bool isKeepAlive);
    enum class PartResult { ok, failed, stop, late };
    /** One part's message and reply; the reply is waited for until replyEndUs (BlockReplyReader::nowUs), or
        as long as an offline render waits when it is negative. late: the block is silent, its reply owed. */
    PartResult exchangeBlockPart (juce::AudioBuffer<float>&, const juce::MidiBuffer& hostMidi, int start, int numSamples,
                                  int64_t replyEndUs);
    /** Holder of the audio pipe: reads an owed reply (applying all but its audio), until endUs at most (0:
        only what has come). True when none is owed any more; false when it is still owed (with
        failIfStillOwed the link is then failed), or the link failed over it. Without withChanges the
        parameter changes it carries are dropped: a state sent next supersedes them. */
    bool takeLateReply (int64_t endUs, bool failIfStillOwed, bool withChanges = true);
    /** Off the audio thread: takes in a reply the engine still owes, waiting for it within holdAudioPipeMs,
        so a command that follows finds the engine done with every block sent. False when it did not come. */
    bool takeOwedReply (bool withChanges = true);
    juce::int64 lateReplySinceMs() override;
    /** Whether a block may go to the engine now (the audio pipe held). */
    bool canExchangeBlock();
    /** An offline render's block: waits, with a bound, until the link is up and its set-up sent. */
    void waitForLinkOffline (std::unique_lock<std::mutex>& audioPipe);
    /** Holder of the audio pipe: the prepare message. False (and the link failed) when it did not go out. */
    bool sendPrepare();
    /** Holder of the audio pipe, never the host's audio thread: the prepare message, then the newest cached
        state (up to a megabyte, which the engine reads as it comes), before any further block. */
    void sendSetup();
    /** The newest cached state to the engine, on the control pipe. */
    void uploadNewestState();
    /** A reply's window position, flags and parameter changes; false when parsing must end (a quit). */
    bool applyReplyControls (const BlockReply& reply);
    bool applyReplyFlags (int16_t flags);
    /** After a host call changed what the engine holds: one snapshot on this thread, its names and values
        given to the parameters, and the host told (hostKnows: the host set the values itself, with a state). */
    void refreshFromEngine (bool hostKnows);
    /** The holder of a control or state pipe command, after a state read: lets the channel's buffer go. */
    static void releaseStateBuffer (EngineChannel& channel);
    /** Host threads other than the audio thread: waits (bounded) for the audio pipe. */
    bool holdAudioPipe (std::unique_lock<std::mutex>& audioPipe);
    static constexpr int holdAudioPipeMs = 2000;
    /** Sends the host's queued parameter changes now, in a block of no samples; true when some went. */
    bool sendQueuedChanges();
    /** Holder of the audio pipe, off the audio thread: a block of no samples (with any queued changes),
        waiting for its reply within holdAudioPipeMs; true when it was answered. */
    bool exchangeEmptyBlock();
    /** Tells the host that names, values or programs changed, in its format's own ways. */
    void tellHostInfoChanged (const ParameterInfoRefresh::Published&);
    void runKeepAlive();
    /** The delay the engine's output has at a sample rate: its zone limiters' look-ahead. */
    void reportLatency (double rate);

    /** Lets the framework's own message thread sleep between messages; shared by the instances. */
    juce::SharedResourcePointer<MessageThreadIdleWait> messageWait;
    ShellDataFolder dataFolder;
    EngineLink link;
    std::unique_ptr<MThreadGetState> stateThread;
    ParamChangeQueue changeQueue { MirvoExtParameter::numParameters };
    StateCache stateCache;
    SilenceTracker silence;

    HostPositionRecord position;
    juce::Image keptImage;

    std::atomic<juce::int64> lastUploadTime { 0 };
    std::atomic<bool> setupPending { false };
    std::atomic<bool> hostPrepared { false };
    std::atomic<bool> statePollWanted { false };
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<int> blockSize { 64 };
    std::atomic<bool> blockInFlight { false };
    std::atomic<bool> engineReady { false };
    std::atomic<int> pendingProgram { -1 };
    RequestedProgram requestedProgram;
    Vst3ProgramListNotifier programListNotifier;
    std::atomic<int16_t> windowX { 0 }, windowY { 0 };
    std::atomic<bool> showAudioSettingsRequest { false };
    std::atomic<juce::int64> lastHostBlockTime { -1 };
    std::atomic<bool> editorOpen { false };
    std::atomic<bool> offlineWaitRanOut { false };
    /** A VST2 host's callback (set as the plug-in is created): asked each block whether it renders offline,
        since the framework asks only when the host resumes the plug-in, and hosts switch without that. */
    std::function<VstHostCallbackType> vst2Host;
    /** Read once: the state a host gets while no engine has answered and it has set none itself. */
    juce::MemoryBlock defaultBank;
    bool defaultBankRead = false;

    /** Held by whoever writes on the audio pipe: a block exchange (try-locked, never waited for on the
        audio thread), the start thread while it replaces the link and sends the engine its set-up, or a
        host's preparation that sends it (try-locked). */
    std::mutex audioPipeLock;

    // Block exchange storage, sized in prepareToPlay so the audio path does not allocate.
    std::vector<EngineParamChange> changesToSend;
    juce::MidiBuffer blockMidi, replyMidi;
    /** The reply being read, or owed by the engine for a block that had to go without it (holder of the
        audio pipe only). */
    BlockReplyReader replyReader;
    /** When the owed reply's message went out, 0 when none is owed: for the supervisor's watchdog. */
    std::atomic<juce::int64> lateReplySince { 0 };

    // Declared last: their threads use everything above, so they are destroyed first.
    ParameterInfoRefresh infoRefresh;
    EngineSupervisor supervisor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TandemCoreAudioProcessor)
};
