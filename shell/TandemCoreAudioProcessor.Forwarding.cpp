// The processor's forwarding: blocks on the audio pipe, state on the control and state pipes.
#include "TandemCoreAudioProcessor.h"
#include "engine/link/BlockMessage.h"
#include "wire/LinkBytes.h"
#include "platform/MMonotonicClock.h"
#include "engine/link/PrepareMessage.h"
#include "wire/MidiEventBytes.h"
#include "ShellMidiFilter.h"
#include "ShellThreads.h"

using namespace EngineTimeOuts;

namespace
{
    using MMonotonicClock::nowMs;

    constexpr int firstPollTick = 81, laterPollTick = 41;

    /** An offline render waits this long for an engine that is starting (a start may take about 40 s before
        it gives up); a wait that ran out is not repeated until the engine has linked again. */
    constexpr int offlineLinkWaitMs = 60000, offlineLinkPollMs = 2;

    /** In real time the host's audio thread waits for a block's reply at most the block's own duration, and
        never less than this (a wake-up on a loaded machine alone can take a millisecond); then the block is
        silent and the reply is owed (BlockReplyReader). */
    constexpr double replyWaitFloorMs = 2.0;

    /** An offline render waits as a block always could: the marker in 41 reads of 100 ms, the count, and the
        payload's slices. */
    constexpr int offlineReplyWaitMs = shellReplyMarkerReads * shellReplyMarkerReadMs + shellReplyCountMs
                                     + EngineProtocol::maxSliceCalls * EngineProtocol::sliceTimeOutMs;
}

void TandemCoreAudioProcessor::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    sampleRate.store (newSampleRate);
    blockSize.store (samplesPerBlock);
    hostPrepared.store (true);
    reportLatency (newSampleRate);

    // Everything a block exchange writes into is made large enough here, so the audio path does not allocate.
    const auto part = (size_t) juce::jlimit (1, BlockMessage::maxSamples, samplesPerBlock);
    const auto channels = (size_t) juce::jmax (2, getTotalNumInputChannels(), getTotalNumOutputChannels());
    const auto bytes = 16 + BlockMessage::wireSize ((int) channels, (int) part, true, MirvoExtParameter::numParameters,
                                                    MidiEventBytes::maxBytes);
    // Hosts never prepare while a block runs; the start thread does not touch these.
    link.audio.reserve (bytes);
    blockMidi.ensureSize (MidiEventBytes::maxBytes);
    replyMidi.ensureSize (MidiEventBytes::maxBytes);

    setupPending.store (true);
    silence.wake();

    // Hosts prepare with their audio stopped: the preparation goes now, on this thread. Should a start hold
    // the audio pipe, it sends it itself, or the next block does. The state is not sent again: the engine got
    // the newest as it linked and every one since from the host's calls, and one the host read back from the
    // engine (as hosts do right after creating a plug-in) would only be loaded over itself, cutting notes.
    std::unique_lock<std::mutex> audioPipe (audioPipeLock, std::try_to_lock);
    if (audioPipe.owns_lock() && engineRunningAndReady() && ! link.hasFailed() && setupPending.exchange (false)
        && sendPrepare())
    {
        // The engine prepares (its voices, its limiters' settling) for longer than a short block lasts: an
        // empty block's answer here means it is done, so the host's first block is answered in its own time.
        exchangeEmptyBlock();
    }
}

void TandemCoreAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // A VST2 host's current process level: 4 while it renders offline.
    constexpr juce::int32 getCurrentProcessLevel = 23, processLevelOffline = 4;
    if (vst2Host)
        setNonRealtime (vst2Host (getCurrentProcessLevel, 0, 0, nullptr, 0.0f) == processLevelOffline);

    forwardBlock (buffer, midi, false);
}

void TandemCoreAudioProcessor::forwardBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool isKeepAlive)
{
    const auto startUs = BlockReplyReader::nowUs();
    if (! isKeepAlive)
        lastHostBlockTime.store (nowMs());

    const int numSamples = buffer.getNumSamples();

    if (! midi.isEmpty() || BlockMessage::peakOf (buffer, getTotalNumInputChannels(), 0, numSamples) != 0)
        silence.wake();

    // Never waits in real time: while the start thread replaces the link (and sends the engine its
    // preparation and state), or another caller is mid-exchange, this block is silent. An offline render
    // waits for the link instead, so a bounce made while the engine starts is not silence.
    std::unique_lock<std::mutex> audioPipe (audioPipeLock, std::try_to_lock);

    if (isNonRealtime() && ! (audioPipe.owns_lock() && canExchangeBlock()))
        waitForLinkOffline (audioPipe);

    // The engine's liveness is watched by every wait of the exchange (its pidfd, or its close of the audio
    // pipe), so the audio thread needs no test of its own here.
    if (! audioPipe.owns_lock() || ! canExchangeBlock() || silence.isAsleep())
    {
        buffer.clear();
        return;
    }

    const bool offline = isNonRealtime();
    const auto replyEndUs = startUs + (offline ? (int64_t) offlineReplyWaitMs * 1000
                                               : (int64_t) (1000.0 * juce::jmax (replyWaitFloorMs, 1000.0 * numSamples
                                                                                                   / sampleRate.load())));

    // A reply that came too late for its block is read and dropped before this block goes, so that the reply
    // this block reads is its own. The audio thread does not wait for it: an engine that is stopped would
    // hold every block for the wait (the watchdog replaces an engine that stays so). An offline render waits.
    if (! takeLateReply (offline ? replyEndUs : 0, offline))
    {
        buffer.clear();
        return;
    }

    blockInFlight.store (true);

    if (auto* playHead = getPlayHead())
        if (auto info = playHead->getPosition())
            position = HostPositionRecord::fromPositionInfo (*info);

    // A preparation that came while a start held the pipe: the prepare message alone (a few bytes; the
    // state has gone with the start's).
    if (setupPending.exchange (false) && ! sendPrepare())
    {
        buffer.clear();
        return;
    }

    replyMidi.clear();

    // The int16 sample count of a block message bounds it: longer host blocks travel in parts.
    for (int start = 0; start < numSamples || (numSamples == 0 && start == 0);)
    {
        const int part = juce::jmin (numSamples - start, BlockMessage::maxSamples);
        const auto result = exchangeBlockPart (buffer, midi, start, part, offline ? -1 : replyEndUs);

        if (result == PartResult::failed)
        {
            buffer.clear();
            return;
        }

        if (result == PartResult::late)
        {
            buffer.clear();
            blockInFlight.store (false);
            return;
        }

        if (result == PartResult::stop)
            return;

        if (part == 0)
        {
            buffer.clear();
            break;
        }

        start += part;
    }

    midi.swapWith (replyMidi);
    blockInFlight.store (false);
}

bool TandemCoreAudioProcessor::takeLateReply (int64_t endUs, bool failIfStillOwed, bool withChanges)
{
    if (! replyReader.isOwed())
        return true;

    const auto result = replyReader.readUntil (link.audio, endUs, EngineProtocol::maxBlockBytes);
    if (result == BlockReplyReader::Result::complete)
    {
        lateReplySince.store (0);

        // Its audio is too late to be heard, but what else it carries is still news: parameters moved in
        // the engine's editor (the engine sends each once), its flags and its window.
        BlockReply reply;
        reply.numChannels = replyReader.getNumChannels();
        reply.numSamples = replyReader.getNumSamples();
        LinkReader r (link.audio.buffer);
        if (! reply.read (r))
        {
            link.failCurrent();
            return false;
        }
        if (! withChanges)
            reply.changes.count = 0;
        if (reply.numSamples > 0)
            applyReplyControls (reply);
        return true;
    }

    // A reply that breaks off, or one an offline render waited for in vain, leaves the link unusable.
    if (result == BlockReplyReader::Result::failed || failIfStillOwed)
        link.failCurrent();
    return false;
}

juce::int64 TandemCoreAudioProcessor::lateReplySinceMs()
{
    // While the host's audio thread holds the pipe it sees to the reply itself; otherwise (the host may
    // have stopped calling) a reply that has come is taken in here, so the watchdog never counts an engine
    // that did answer. The pipe is tried only while a reply is owed: a block that found it taken would be
    // silent.
    if (lateReplySince.load() == 0)
        return 0;

    std::unique_lock<std::mutex> audioPipe (audioPipeLock, std::try_to_lock);
    if (audioPipe.owns_lock() && engineReady.load() && ! link.hasFailed())
        takeLateReply (0, false);
    return lateReplySince.load();
}

TandemCoreAudioProcessor::PartResult TandemCoreAudioProcessor::exchangeBlockPart (juce::AudioBuffer<float>& buffer,
                                                                                const juce::MidiBuffer& hostMidi,
                                                                                int start, int numSamples,
                                                                                int64_t replyEndUs)
{
    const int numChannels = juce::jmin (255, buffer.getNumChannels());

    ShellMidiFilter::copyBlockPart (hostMidi, start, numSamples, blockMidi, MidiEventBytes::maxBytes);
    changeQueue.takeAll (changesToSend);

    {
        BlockMessage message;
        message.windowXRequest = message.windowYRequest = EngineProtocol::noWindowRequest;
        message.changes.records = changesToSend.data();
        message.changes.count = (int) changesToSend.size();
        message.setInput (buffer, numChannels, start, numSamples);
        message.midi = { blockMidi.data.begin(), (size_t) blockMidi.data.size() };
        message.position = position;

        LinkWriter w (link.audio.buffer);
        message.write (w);
    }

    // The start thread replaces the link only while it holds the audio pipe: a failure here is the current link's.
    auto fail = [this]
    {
        link.failCurrent();
        return PartResult::failed;
    };

    // Marker, count and body leave in one write; the engine's reply comes back the same way, so the first
    // read that finds the marker mostly takes in the whole reply. Every wait watches the engine process.
    if (! link.audio.writeBuffer (shellBlockFieldMs, EngineProtocol::blockMessage, shellBlockFieldMs))
        return fail();

    // From here on the engine owes this message's reply until it has been read whole.
    const auto sentAt = nowMs();
    replyReader.expect (sentAt, numChannels, numSamples);

    const bool offline = replyEndUs < 0;
    const auto nowUs = BlockReplyReader::nowUs();
    const auto endUs = offline ? nowUs + (int64_t) offlineReplyWaitMs * 1000 : replyEndUs;
    // The wait sleeps: the engine's reply wakes it through the shared memory's futex at once. (Looking for
    // it without sleeping would take a little less time, but the host's audio thread would spend the
    // engine's whole render on it, twice the CPU for a host that runs many instances one after another.)
    const auto got = replyReader.readUntil (link.audio, endUs, EngineProtocol::maxBlockBytes);

    if (got == BlockReplyReader::Result::failed || (got == BlockReplyReader::Result::pending && offline))
        return fail();

    if (got == BlockReplyReader::Result::pending)
    {
        lateReplySince.store (sentAt);
        return PartResult::late;
    }

    BlockReply reply;
    reply.numChannels = numChannels;
    reply.numSamples = numSamples;
    {
        LinkReader r (link.audio.buffer);
        if (! reply.read (r))
            return fail();
    }

    if (reply.midi.numBytes > 0)
    {
        // Positions come from the wire: only those inside this part are kept, so adding the part's offset
        // cannot overflow.
        if (numSamples > 0)
            reply.midi.addTo (replyMidi, start, numSamples);
        else
            reply.midi.addTo (replyMidi);
    }

    if (numSamples == 0)
        return PartResult::ok;

    for (int c = 0; c < numChannels; ++c)
        reply.copyChannel (c, buffer.getWritePointer (c, start));

    if (! applyReplyControls (reply))
        return PartResult::stop;

    silence.blockProcessed (BlockMessage::peakOf (buffer, numChannels, start, numSamples) == 0, numSamples, sampleRate.load());
    return PartResult::ok;
}

bool TandemCoreAudioProcessor::applyReplyControls (const BlockReply& reply)
{
    if (reply.windowX != 0 || reply.windowY != 0)
    {
        windowX.store (reply.windowX);
        windowY.store (reply.windowY);
    }

    if (! applyReplyFlags (reply.flags))
        return false;

    auto& params = getParameters();
    for (int i = 0; i < reply.changes.count; ++i)
    {
        const auto change = reply.changes[i];
        MirvoExtParameter::reportEngineChange (params, change.index, change.value);
    }
    return true;
}

bool TandemCoreAudioProcessor::applyReplyFlags (int16_t flags)
{
    if ((flags & EngineReplyFlags::restartEngine) != 0)
    {
        suspendProcessing (true);
        link.failCurrent (EngineLink::Cause::engineAsked);
    }

    // Names and labels are read again off this thread; the host is told on the message thread.
    if ((flags & EngineReplyFlags::updateHostDisplay) != 0)
        infoRefresh.request();

    if ((flags & EngineReplyFlags::showAudioSettings) != 0)
        showAudioSettingsRequest.store (true);

    if ((flags & EngineReplyFlags::quitApplication) != 0 && wrapperType == wrapperType_Standalone)
    {
        juce::MessageManager::callAsync ([]
        {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
        return false;
    }

    return true;
}

bool TandemCoreAudioProcessor::canExchangeBlock()
{
    return engineReady.load() && ! blockInFlight.load() && ! link.hasFailed() && link.process.getPid() != 0;
}

void TandemCoreAudioProcessor::waitForLinkOffline (std::unique_lock<std::mutex>& audioPipe)
{
    if (offlineWaitRanOut.load())
        return;

    // Not the host's real-time thread: an offline render may wait. The pipe is let go between looks so the
    // start thread can take it.
    const auto deadline = nowMs() + offlineLinkWaitMs;
    for (;;)
    {
        if (audioPipe.owns_lock())
        {
            if (canExchangeBlock())
                return;
            audioPipe.unlock();
        }

        if (nowMs() >= deadline || supervisor.isBlocked())
        {
            offlineWaitRanOut.store (true);
            return;
        }

        juce::Thread::sleep (offlineLinkPollMs);
        audioPipe.try_lock();
    }
}

bool TandemCoreAudioProcessor::sendPrepare()
{
    // Only the holder of the audio pipe writes here; the channel's record bytes are reserved in prepareToPlay.
    if (link.audio.send (PrepareMessage (sampleRate.load(), blockSize.load()), shellBlockFieldMs))
        return true;

    // A prepare message that went out only in part would shift the stream: the link is restarted instead.
    link.failCurrent();
    return false;
}

void TandemCoreAudioProcessor::sendSetup()
{
    setupPending.store (false);

    // Before the host has prepared, the engine has the rate from its hand-off file and nothing more to learn.
    if (! hostPrepared.load() || sendPrepare())
        uploadNewestState();

    lastUploadTime.store (nowMs());
    statePollWanted.store (true);
}

void TandemCoreAudioProcessor::uploadNewestState()
{
    // On the control pipe, as a host's state goes: the pipe orders the two, so the engine always ends up with
    // the newest (a start's upload and a host's state on different pipes could arrive the wrong way round).
    StateCache::State state;
    if (stateCache.takeNewestForUpload (state) < 0 || ! link.beginCommand (EngineCommand::setState))
        return;

    // Taken again with the pipe held: a state the host sets from now on follows this one.
    const auto serial = stateCache.takeNewestForUpload (state);
    const bool sent = state != nullptr
        ? link.control.writeBlock (state->getData(), state->getSize(), EngineCommands::shellSetStateCountMs)
        : link.control.writeBlock (nullptr, 0, EngineCommands::shellSetStateCountMs);

    if (! sent)
        link.abandon();
    else if (state != nullptr)
        stateCache.uploadSucceeded (serial, nowMs(), lastUploadTime.load());

    link.endCommand();
}

//==============================================================================
void TandemCoreAudioProcessor::getStateInformation (juce::MemoryBlock& dest)
{
    silence.wake();

    // While the engine is down (or busy) the newest cached state stands in, so a project saved during an
    // engine restart keeps its sound.
    // With nothing cached (no engine has answered yet, and the host set no state) the state is the bank a
    // new engine starts with: what the host would hear, never an empty stub.
    auto useCached = [&]
    {
        if (auto newest = stateCache.getNewest())
        {
            dest = *newest;
            return;
        }

        if (! defaultBankRead)
        {
            defaultBankRead = true;
            dataFolder.readDefaultBank (defaultBank);
        }
        if (! defaultBank.isEmpty())
            dest = defaultBank;
    };

    // An engine running without the newest state (held back after too many quick restarts) would answer
    // with a state the host never set.
    if (stateCache.isNewestHeldBack())
        return useCached();

    if (! link.isRunning() || ! engineReady.load() || link.hasFailed())
        return useCached();

    // Values the host has just set would otherwise reach the engine with the next block, after this state.
    const bool changesSent = sendQueuedChanges();

    if (! link.beginCommand (EngineCommand::getState))
        return useCached();

    // The state's bytes (most of a megabyte) only until the cache holds them, not through the refresh below.
    if (StateReply reply; link.readReply (reply, EngineCommands::shellGetStateCountMs))
    {
        if (! reply.bytes.empty())
        {
            dest.replaceAll (reply.bytes.data(), reply.bytes.size());
            stateCache.add (reply.bytes.data(), reply.bytes.size());
        }
    }
    else
    {
        // A late reply would be read as the answer to the next command: the reader has failed the link, so
        // it is restarted instead.
        useCached();
    }

    link.endCommand();

    // What the host reads is what the saved state holds, also where the engine kept another value than the
    // host set (a switch takes one of its steps; a parameter of a layer the program lacks keeps its default).
    // The host hears of each such value as a change, so its own copy holds it too.
    juce::ignoreUnused (changesSent);
    refreshFromEngine (false);
}

void TandemCoreAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    silence.wake();

    if (data == nullptr || sizeInBytes <= 0)
        return;

    stateCache.add (data, (size_t) sizeInBytes);

    // Against the start thread, which marks the engine ready and then uploads the newest cached state: either
    // it sees this state, or this call sees the engine ready and sends it.
    std::atomic_thread_fence (std::memory_order_seq_cst);

    if (! engineRunningAndReady())
        return;

    // Values the host set before are replaced by the state's: sent after it, they would undo part of it.
    // (Those of a block whose reply is still owed are applied by the engine once it answers: that comes
    // first.) What that reply reports moved in the engine is dropped as well: reported to the host now, it
    // would come back from the host as a change after the state and undo part of it.
    changeQueue.clear();
    takeOwedReply (false);

    if (! link.beginCommand (EngineCommand::setState))
        return;

    const bool sent = link.control.writeBlock (data, (size_t) sizeInBytes, EngineCommands::shellSetStateCountMs);
    if (! sent)
        link.abandon();

    link.endCommand();

    // When this returns the host reads the loaded values, names and programs, and its next block (an export
    // started at once) plays the loaded sound: the snapshot is answered once the engine has applied the state.
    if (sent)
    {
        requestedProgram.forget();
        refreshFromEngine (true);
    }
}

void TandemCoreAudioProcessor::runStatePoll (juce::Thread& thread)
{
    int counted = 0;
    int nextPoll = firstPollTick;

    while (! thread.threadShouldExit() && link.isRunning())
    {
        // Ticks count only while the editor is open: until it opens (or the poll is stopped) it sleeps.
        thread.wait (editorOpen.load() ? 100 : -1);

        if (! editorOpen.load() || silence.isAsleep())
            continue;

        if (++counted < nextPoll)
            continue;

        counted = 0;
        nextPoll = laterPollTick;

        if (link.state.writeByte (EngineProtocol::statePoll, shellPollMs)
            && link.state.readBlock (shellPollMs, EngineProtocol::maxStateBytes)
            && ! link.state.buffer.empty())
            stateCache.add (link.state.buffer.data(), link.state.buffer.size());
        releaseStateBuffer (link.state);
    }
}

void TandemCoreAudioProcessor::releaseStateBuffer (EngineChannel& channel)
{
    // A state read leaves most of a megabyte in the channel's buffer, of no use once the cache holds it
    // (packed): the next state read allocates again, off the audio thread.
    std::vector<uint8_t>().swap (channel.buffer);
}

bool TandemCoreAudioProcessor::holdAudioPipe (std::unique_lock<std::mutex>& audioPipe)
{
    // Not the audio thread: a host's call may wait for the block in progress, within a bound.
    for (int waited = 0; waited < holdAudioPipeMs; ++waited)
    {
        if (audioPipe.try_lock())
            return true;
        juce::Thread::sleep (1);
    }
    return false;
}

bool TandemCoreAudioProcessor::takeOwedReply (bool withChanges)
{
    if (lateReplySince.load() == 0)
        return true;

    std::unique_lock<std::mutex> audioPipe (audioPipeLock, std::defer_lock);
    if (! holdAudioPipe (audioPipe) || ! canExchangeBlock())
        return false;
    return takeLateReply (BlockReplyReader::nowUs() + (int64_t) holdAudioPipeMs * 1000, false, withChanges);
}

bool TandemCoreAudioProcessor::sendQueuedChanges()
{
    // A block whose reply is still owed may carry values too: the engine has them once that reply is in.
    if (! takeOwedReply() || changeQueue.size() == 0)
        return false;

    // A block of no samples carries them, on the audio pipe as every change goes, and is answered at once.
    std::unique_lock<std::mutex> audioPipe (audioPipeLock, std::defer_lock);
    return holdAudioPipe (audioPipe) && exchangeEmptyBlock();
}

bool TandemCoreAudioProcessor::exchangeEmptyBlock()
{
    if (! canExchangeBlock())
        return false;

    // Off the audio thread this may wait for its reply, within the same bound.
    const auto endUs = BlockReplyReader::nowUs() + (int64_t) holdAudioPipeMs * 1000;
    if (! takeLateReply (endUs, false))
        return false;

    blockInFlight.store (true);
    juce::AudioBuffer<float> none (2, 1);
    juce::MidiBuffer noMidi;
    replyMidi.clear();
    const bool sent = exchangeBlockPart (none, noMidi, 0, 0, endUs) == PartResult::ok;
    replyMidi.clear();
    blockInFlight.store (false);
    return sent;
}
