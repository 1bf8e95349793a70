/*
 * Runs one plug-in in a bridge process and stands in for it towards the host. launch creates the
 * pipes, starts the process, takes in its handshake, sends the last known state and starts the
 * ping thread and the timer. After that audio goes over the stream pipe, one reply for each
 * message, while queries, state and editor calls use the command pipe. streamLock and blockBusy
 * keep launch, destruction and audio apart; namesLock and stateLock guard the names and the cached
 * state. The timer passes on parameter changes, refreshes the cached state and deals with a bridge
 * that has gone.
 */
#include "PipedPluginInstance.h"
#include "bridge/link/BridgeFieldReader.h"
#include "bridge/link/BridgeHandshake.h"
#include "bridge/link/BridgeLaunchArguments.h"
#include "bridge/link/BridgePrepareMessage.h"
#include "bridge/link/BridgeProtocol.h"
#include "PipedPingThread.h"
#include "platform/MUserMessages.h"
#include "wire/LinkBytes.h"

namespace
{
    /** A parameter index as the int16 the bridge reads (it takes parameter indices as unsigned). */
    int16_t wireIndex (int index)   { return (int16_t) (uint16_t) index; }
}

PipedPluginInstance::PipedPluginInstance (double rate, const LaunchInputs& launchInputs, juce::AudioProcessor* target)
    : juce::AudioPluginInstance (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                                  .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      inputs (launchInputs),
      notifyTarget (target),
      commands (pipes.command, [this] { return process.isRunning(); }, [this] { process.kill(); }),
      sampleRate (rate)
{
    // Room is set aside now, so that the audio thread seldom has to allocate while it fills these.
    outgoingBytes.reserve (1 << 16);
    replayed.reserve ((size_t) incomingChanges.getCapacity());
    reply.changes.reserve ((size_t) BridgeChangeList::maxCount);
    message.changes.reserve ((size_t) BridgeChangeList::maxCount);
    // Blocks until the bridge has loaded its plug-in or has failed.
    launch();
}

PipedPluginInstance::~PipedPluginInstance()
{
    // Set first, so that later audio callbacks turn back at once.
    blockBusy = true;
    stopTimer();
    if (pingThread != nullptr)
        pingThread->signalThreadShouldExit();
    // The bridge notices its pipes going; give the ping thread a moment to end on its own first.
    if (pingThread != nullptr)
        pingThread->waitForThreadToExit (600);
    if (process.isRunning())
        process.kill();

    // Waits for a block still being exchanged before the pipes under it are closed.
    const juce::ScopedLock sl (streamLock);
    // Closed before the ping thread is destroyed: a thread that is still looping finds its pipe
    // gone and ends.
    pipes.close();
    pingThread.reset();
}

//==============================================================================
bool PipedPluginInstance::isBridgeRunning()
{
    return process.isRunning();
}

juce::MemoryBlock PipedPluginInstance::getCachedState() const
{
    const juce::ScopedLock sl (stateLock);
    return cachedState;
}

bool PipedPluginInstance::launch()
{
    // Set before waiting for streamLock, so that no new block starts meanwhile. A failing return
    // leaves it set and the timer stopped: audio stays off, and launch does not schedule another
    // try.
    blockBusy = true;
    stopTimer();
    const juce::ScopedLock sl (streamLock);

    stateRefreshTicks = 0;
    blockSize = 128;
    preparePending = true;
    hasEditorFlag = false;
    // A preset stands in for both counts until applyHandshake stores the real ones.
    numParameters = BridgeProtocol::countPreset;
    numPrograms = BridgeProtocol::countPreset;
    {
        const juce::ScopedLock nl (namesLock);
        parameterNames.clear();
        parameterLabels.clear();
        programNames.clear();
    }

    // A bridge still running would keep its plug-in until its watchdog starves: it goes first.
    if (pingThread != nullptr)
        pingThread->stopThread (4000);
    if (process.isRunning())
        process.kill();
    pipes.setPeerProcess (nullptr);
    pipes.close();
    commands.reset();

    BusesLayout stereo;
    stereo.inputBuses.add (juce::AudioChannelSet::stereo());
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());
    // A relaunch goes back to one stereo bus each way, whatever layout the host had set, and
    // touches the layout only when it differs.
    if (getBusesLayout() != stereo)
        setBusesLayout (stereo);

    // The same id goes to the pipes and into the bridge's arguments, which is how the two ends
    // come together.
    const auto linkId = BridgeLaunchArguments::makeLinkId();
    if (! pipes.create (linkId))
    {
        MUserMessages::show ("Fatal Error!", "Could not create the bridge pipes in " + MNamedPipe::getPipeDirectoryPath());
        crashedFlag = true;
        return false;
    }

    BridgeLaunchArguments args;
    args.linkId = linkId;
    args.pluginPath = inputs.pluginPath;
    args.pluginUid = inputs.uid;
    args.hostSampleRate = (int) sampleRate.load();
    args.menuFontText = inputs.menuFontText;
    args.dataFolder = inputs.dataFolder;
    args.titleSuffix = BridgeProtocol::titleSuffixBridged;

    // The data folder brings its own trailing separator: "/data/" gives
    // "/data/Bridge/MirvoEngineBridge64".
    const auto folder = inputs.dataFolder + "Bridge" + juce::File::getSeparatorString() + "MirvoEngineBridge"
                      + (inputs.is32Bits ? "32" : "64");
    // The "_na" program is tried first; the plain name is the fallback when it does not start.
    juce::String executable = folder + "_na";
    if (! process.start (args.toArgumentList (executable)))
    {
        executable = folder;
        if (! process.start (args.toArgumentList (executable)))
        {
            MUserMessages::show ("Fatal Error!", "Internal Error Loading The Bridge File\n" + executable);
            pipes.close();
            return false;
        }
    }
    pipes.setPeerProcess (&process);

    // Transport values to send until the host's play head supplies its own.
    bpm = 120.0;
    ppqPosition = 0;
    isPlaying = false;

    // The bridge answers only once its plug-in has loaded: wait while it runs. A handshake that does not
    // come whole leaves the stream out of step, so it is a failed launch.
    BridgeHandshake handshake;
    BridgeFieldReader::FromChannel fields (pipes.stream);
    if (! handshake.receive (fields, [this] { return process.isRunning(); }))
    {
        process.kill();
        crashedFlag = true;
        return false;
    }
    applyHandshake (handshake);

    if (inputs.followEngineWindow)
        commands.send (BridgeCommand::followEngineWindow);

    // This is the state the host set or the last one fetched, so a relaunched plug-in carries on
    // from it. On a first launch it is empty and nothing is sent.
    const auto state = getCachedState();
    if (state.getSize() > 0)
        commands.setState (state.getData(), state.getSize());

    // Started after the handshake, and after stopThread above has ended the previous ping thread,
    // so two never share the ping pipe.
    pingThread = std::make_unique<PingThread> (*this);
    pingThread->startThread (juce::Thread::Priority::low);

    startTimer (1000);
    // Cleared last: from here on processBlock may use the stream.
    blockBusy = false;
    return true;
}

void PipedPluginInstance::applyHandshake (const BridgeHandshake& h)
{
    hasEditorFlag = h.hasEditor();
    acceptsMidiFlag = h.acceptsMidi();
    producesMidiFlag = h.producesMidi();

    // The three lists change under one hold of the lock, so a reader does not meet lists half
    // replaced.
    const juce::ScopedLock nl (namesLock);
    parameterNames = h.parameterNames;
    parameterLabels = h.parameterLabels;
    programNames = h.programNames;
    numParameters = h.numParameters;
    numPrograms = h.numPrograms;
}

//==============================================================================
void PipedPluginInstance::prepareToPlay (double rate, int maximumExpectedSamplesPerBlock)
{
    // Nothing is sent from here. The flag is set after the values, and the next exchangeBlock
    // writes them ahead of its audio.
    sampleRate = rate;
    blockSize = maximumExpectedSamplesPerBlock;
    preparePending = true;
}

void PipedPluginInstance::releaseResources()
{
    commands.send (BridgeCommand::releaseResources);
}

void PipedPluginInstance::reset()
{
    commands.send (BridgeCommand::reset);
}

void PipedPluginInstance::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Returning leaves the buffer untouched, so the input passes through while there is no bridge.
    if (blockBusy.load() || ! process.isRunning())
        return;

    // Never wait on the audio thread: a launch in progress holds the stream.
    const juce::ScopedTryLock stl (streamLock);
    // blockBusy is looked at again because a launch or the destructor may have set it between the
    // first check and the lock.
    if (! stl.isLocked() || blockBusy.load())
        return;

    if (auto* head = getPlayHead())
    {
        // Without a position the values of the previous block stay; a position that lacks a tempo
        // counts as 120.
        if (const auto position = head->getPosition())
        {
            bpm = position->getBpm().orFallback (120.0);
            ppqPosition = position->getPpqPosition().orFallback (0.0);
            isPlaying = position->getIsPlaying();
        }
    }

    const int total = buffer.getNumSamples();
    // An empty block is still exchanged, as a message of no samples, so that a pending prepare and
    // waiting parameter changes reach the bridge.
    if (total == 0 || buffer.getNumChannels() == 0)
    {
        buffer.clear();
        if (! exchangeBlock (buffer, 0, 0, midi))
            blockBusy = true;
        return;
    }

    // Host blocks longer than a message can say go as several messages.
    for (int start = 0; start < total; start += BridgeBlockMessage::maxSamples)
    {
        // A block of two and a half times maxSamples goes as three messages, the last one half
        // full.
        const int n = juce::jmin (BridgeBlockMessage::maxSamples, total - start);
        if (! exchangeBlock (buffer, start, n, midi))
        {
            // The stream is out of step: no more blocks on it. A bridge that still runs is ended, so that
            // the timer relaunches it or marks the crash.
            blockBusy = true;
            process.kill();
            return;
        }
    }
}

bool PipedPluginInstance::exchangeBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples,
                                         const juce::MidiBuffer& midi)
{
    // Channels beyond maxChannels are neither sent nor written to.
    const int numChannels = juce::jmin (buffer.getNumChannels(), BridgeBlockMessage::maxChannels);
    // A buffer marked clear sends no audio. Taking its channels to write the reply into marks it not clear.
    const bool wasClear = buffer.hasBeenCleared();
    // Refers to the host's own samples without copying, so the reply lands directly in its buffer.
    // In a split block only the first message can go without audio, because this line has by then
    // marked the buffer not clear.
    juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), numChannels, startSample, numSamples);

    const juce::MidiBuffer* events = &midi;
    if (startSample > 0 || numSamples < buffer.getNumSamples())
    {
        chunkMidi.clear();
        // Keeps the events of this part and makes their times relative to it: with startSample
        // 512, an event at 600 moves to 88. A block sent whole uses the host's buffer as it is.
        chunkMidi.addEvents (midi, startSample, numSamples, -startSample);
        events = &chunkMidi;
    }

    {
        LinkWriter w (outgoingBytes);
        // Reads and clears the flag in one step, so a prepareToPlay that arrives just after it is
        // not lost but goes with the next message. The prepare comes first in the bytes, ahead of
        // the block it applies to.
        if (preparePending.exchange (false))
        {
            BridgePrepareMessage prepare;
            prepare.sampleRate = sampleRate.load();
            prepare.blockSize = blockSize.load();
            prepare.write (w);
        }

        message.changes.clear();
        // Takes the changes that setParameter has queued since the last message.
        outgoingChanges.takeInto (message.changes);
        message.numSamples = numSamples;
        message.numChannels = numChannels;
        message.bpm = bpm;
        message.ppqPosition = ppqPosition;
        message.isPlaying = isPlaying;
        message.write (w, wasClear ? noAudio : part, *events);
    }

    // Message and reply strictly alternate on this pipe, so a write or read that falls short
    // leaves no known place to resume from; the caller then stops using the stream.
    if (! pipes.stream.write (outgoingBytes.data(), outgoingBytes.size(), BridgeTimeOuts::streamFieldMs))
        return false;

    // The reply is given the size that was asked for before it is read.
    reply.numChannels = numChannels;
    reply.numSamples = numSamples;
    BridgeFieldReader::FromChannel fields (pipes.stream);
    if (! reply.receive (fields))
        return false;

    // Reached only with a whole reply, so after a failure this part of the buffer still holds its
    // input.
    reply.copyTo (part);
    deliverChanges (reply.changes);
    return true;
}

// The bridged plug-in's parameters are reached by index only: the index-based gestures are the ones to use.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

void PipedPluginInstance::deliverChanges (const std::vector<BridgeParamChange>& changes)
{
    const int count = numParameters.load();
    for (auto& c : changes)
    {
        // The index comes from the other process, so one outside the handshake's count is dropped.
        if (c.index < 0 || c.index >= count)
            continue;

        // With a target the change is only queued here, on the audio thread; timerCallback replays
        // it on the message thread.
        if (notifyTarget != nullptr)
        {
            incomingChanges.add (c);
            continue;
        }

        // The host hears of it; the value came from the bridge, so it does not go back there.
        beginParameterChangeGesture (c.index);
        sendParamChangeMessageToListeners (c.index, c.value);
        endParameterChangeGesture (c.index);
    }
}

//==============================================================================
void PipedPluginInstance::timerCallback()
{
    // Each tick stops the timer and starts it again after its work, so the pause counts from the
    // end of a slow fetch. Where it is not started again, the ticks end.
    stopTimer();

    if (process.isRunning())
    {
        // Now and then the state is fetched, so that a relaunch after a crash restores a recent one.
        if (++stateRefreshTicks > 20000)
        {
            // Ticks are 1 ms apart at best, so 20000 of them take at least about 20 seconds.
            stateRefreshTicks = 0;
            fetchState();
        }

        replayed.clear();
        incomingChanges.takeInto (replayed);
        for (auto& c : replayed)
        {
            // notifyTarget is not null here, because deliverChanges queues changes only when there
            // is one.
            notifyTarget->beginParameterChangeGesture (c.index);
            notifyTarget->setParameterNotifyingHost (c.index, c.value);
            notifyTarget->endParameterChangeGesture (c.index);
        }
        // The short interval lets the target hear of changes soon after the block that brought
        // them.
        startTimer (1);
        return;
    }

    // The crash is flagged and the timer stays off; the relaunch pseudo-parameter can still start
    // a new bridge.
    if (! inputs.autoRestart)
    {
        crashedFlag = true;
        return;
    }

    // A successful launch has already started the timer again.
    if (launch())
    {
        restartedFlag = true;
        crashedFlag = false;
    }
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

//==============================================================================
juce::AudioProcessorEditor* PipedPluginInstance::createEditor()
{
    // The bridge shows the editor in its own process, so the host gets no component.
    commands.send (BridgeCommand::showEditor);
    return nullptr;
}

int PipedPluginInstance::getCurrentProgram()
{
    return commands.queryInt16 (BridgeCommand::getCurrentProgram);
}

void PipedPluginInstance::setCurrentProgram (int index)
{
    commands.send (BridgeCommand::setCurrentProgram, (int16_t) index);
}

const juce::String PipedPluginInstance::getProgramName (int index)
{
    const juce::ScopedLock sl (namesLock);
    // Outside the known names, as before a handshake, the answer is an empty text.
    return index >= 0 && index < programNames.size() ? programNames[index] : juce::String();
}

juce::MemoryBlock PipedPluginInstance::fetchState()
{
    juce::MemoryBlock answer;
    // An empty or failed answer does not replace the cached state, so the last good one stays for
    // a relaunch. The bridge is asked before stateLock is taken, so other readers of the cache do
    // not wait for it.
    if (commands.getState (answer) && answer.getSize() > 0)
    {
        const juce::ScopedLock sl (stateLock);
        cachedState = answer;
    }
    return answer;
}

void PipedPluginInstance::getStateInformation (juce::MemoryBlock& dest)
{
    if (process.isRunning())
    {
        dest = fetchState();
        if (dest.getSize() > 0)
            return;
    }

    // The bridge is down (or did not answer): the last state known.
    const auto cached = getCachedState();
    if (cached.getSize() > 0)
        dest = cached;
}

void PipedPluginInstance::setStateInformation (const void* data, int sizeInBytes)
{
    // Null data or a negative size is treated as an empty state, which also clears the cache.
    if (data == nullptr || sizeInBytes < 0)
        sizeInBytes = 0;
    {
        const juce::ScopedLock sl (stateLock);
        // Cached before it is sent: if the bridge is down, the next launch delivers it.
        cachedState.replaceAll (data, (size_t) sizeInBytes);
    }
    commands.setState (data, (size_t) sizeInBytes);
}

bool PipedPluginInstance::isBusesLayoutSupported (const BusesLayout& layout) const
{
    // Up to one bus each way, any width up to two channels is accepted; with more buses, only the
    // layout already in use.
    if (layout.inputBuses.size() <= 1 && layout.outputBuses.size() <= 1)
        return layout.getMainInputChannels() <= 2 && layout.getMainOutputChannels() <= 2;
    return layout == getBusesLayout();
}

//==============================================================================
const juce::String PipedPluginInstance::getParameterName (int index)
{
    const juce::ScopedLock sl (namesLock);
    return index >= 0 && index < parameterNames.size() ? parameterNames[index] : juce::String();
}

juce::String PipedPluginInstance::getParameterLabel (int index) const
{
    const juce::ScopedLock sl (namesLock);
    return index >= 0 && index < parameterLabels.size() ? parameterLabels[index] : juce::String();
}

float PipedPluginInstance::getParameter (int index)
{
    // Negative indices are requests to this proxy, not plug-in parameters.
    if (index < 0)
        return getPseudoParameter (index);
    // Asks the bridge each time. Index 40000 travels as -25536, which is 40000 again when read as
    // unsigned.
    return commands.queryFloat (BridgeCommand::getParameter, wireIndex (index));
}

const juce::String PipedPluginInstance::getParameterText (int index)
{
    return commands.queryText ((int16_t) juce::jlimit (-32768, 32767, index));
}

void PipedPluginInstance::setParameter (int index, float value)
{
    // A plug-in parameter is only queued; it leaves with the next block that processBlock
    // exchanges.
    if (index < 0)
        setPseudoParameter (index, value);
    else
        outgoingChanges.add (index, value);
}

float PipedPluginInstance::getPseudoParameter (int index)
{
    // Reading one of these can act as well as answer: some cases send a command or relaunch the
    // bridge.
    switch (index)
    {
        case closeEditorAndKeepState:
            if (process.isRunning() && commands.queryInt16 (BridgeCommand::isEditorOpen) == 1)
            {
                // The timer is held off so that its own work does not fall into this sequence. The
                // state is fetched once the close command is out, so the cache holds what the user
                // left in the editor.
                stopTimer();
                juce::Thread::sleep (200);
                commands.send (BridgeCommand::closeEditor);
                stateRefreshTicks = 0;
                fetchState();
                startTimer (500);
            }
            return 0;
        case windowX:        return commands.queryInt16 (BridgeCommand::getWindowX);
        case windowY:        return commands.queryInt16 (BridgeCommand::getWindowY);
        // exchange reads and clears together, so each restart is reported once; the crash and
        // program name flags work the same way.
        case wasRestarted:   return restartedFlag.exchange (false) ? 1.0f : 0.0f;
        case openEditor:     commands.send (BridgeCommand::showEditor); return 1;
        case windowWidth:    return commands.queryInt16 (BridgeCommand::getWindowWidth);
        case windowHeight:   return commands.queryInt16 (BridgeCommand::getWindowHeight);
        case saveProgramFile: commands.send (BridgeCommand::saveFxp); return 0;
        case saveBankFile:   commands.send (BridgeCommand::saveFxb); return 0;
        case loadProgramFile: commands.send (BridgeCommand::loadFxp); return 0;
        case loadBankFile:   commands.send (BridgeCommand::loadFxb); return 0;
        case hasCrashed:     return crashedFlag.exchange (false) ? 1.0f : 0.0f;
        case relaunch:
            // Cleared before launch, which sets it again when the pipes or the handshake fail.
            crashedFlag = false;
            launch();
            restartedFlag = true;
            return 0;
        case windowHandle:   return (float) (uint32_t) commands.queryInt32 (BridgeCommand::getWindowHandle);
        case programNamesUpdated: return programNamesUpdatedFlag.exchange (false) ? 1.0f : 0.0f;
        default:             return 0;
    }
}

void PipedPluginInstance::setPseudoParameter (int index, float value)
{
    // The fraction is dropped, then the value is limited to 16 bits: -3.9 gives -3 and 40000 gives
    // 32767.
    const auto asInt16 = (int16_t) juce::jlimit (-32768, 32767, (int) value);
    switch (index)
    {
        case setWindowX:      commands.send (BridgeCommand::setWindowX, asInt16); break;
        case setWindowY:      commands.send (BridgeCommand::setWindowY, asInt16); break;
        case setOversampling: commands.send (BridgeCommand::setOversampling, asInt16); break;
        default:              break;
    }
}
