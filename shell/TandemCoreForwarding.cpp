// The processor's forwarding: blocks on the audio pipe, state on the control and state pipes.
#include "TandemCoreAudioProcessor.h"
#include "BlockMessage.h"
#include "LinkBytes.h"
#include "MMonotonicClock.h"
#include "PrepareMessage.h"
#include "MidiEventBytes.h"
#include "ShellMidiFilter.h"
#include "ShellThreads.h"

using namespace EngineTimeOuts;

namespace
{
    using MMonotonicClock::nowMs;

    constexpr int firstPollTick = 81, laterPollTick = 41;
}

void TandemCoreAudioProcessor::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    sampleRate.store (newSampleRate);
    blockSize.store (samplesPerBlock);
    reportLatency (newSampleRate);

    // Everything a block exchange writes into is made large enough here, so the audio path does not allocate.
    const auto part = (size_t) juce::jlimit (1, BlockMessage::maxSamples, samplesPerBlock);
    const auto channels = (size_t) juce::jmax (2, getTotalNumInputChannels(), getTotalNumOutputChannels());
    const auto bytes = 16 + BlockMessage::wireSize ((int) channels, (int) part, true, MirvoExtParameter::numParameters,
                                                    MidiEventBytes::maxBytes);
    // Hosts never prepare while a block runs; the start thread does not touch these.
    link.audio.reserve (bytes);
    // The audio thread is the host's: with our own reader on the audio FIFO its writes cannot raise SIGPIPE,
    // so a block exchange needs no signal-mask calls. A vanished engine shows in the reply's wait instead.
    link.audio.pipe.keepWriteEndReadable (true);
    blockMidi.ensureSize (MidiEventBytes::maxBytes);
    replyMidi.ensureSize (MidiEventBytes::maxBytes);
    partReplyMidi.ensureSize (MidiEventBytes::maxBytes);

    setupPending.store (true);
    silence.wake();
}

void TandemCoreAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    forwardBlock (buffer, midi, false);
}

void TandemCoreAudioProcessor::forwardBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool isKeepAlive)
{
    if (! isKeepAlive)
        lastHostBlockTime.store (nowMs());

    const int numSamples = buffer.getNumSamples();

    if (! midi.isEmpty() || BlockMessage::peakOf (buffer, getTotalNumInputChannels(), 0, numSamples) != 0)
        silence.wake();

    // Never waits: while the start thread replaces the link, or another caller is mid-exchange, this block is silent.
    std::unique_lock<std::mutex> audioPipe (audioPipeLock, std::try_to_lock);

    // The engine's liveness is watched by every wait of the exchange (its pidfd, or its end of the FIFO
    // gone), so the audio thread needs no test of its own here.
    if (! audioPipe.owns_lock() || ! engineReady.load() || blockInFlight.load() || link.linkFailed.load()
        || silence.isAsleep() || link.process.getPid() == 0)
    {
        buffer.clear();
        return;
    }

    blockInFlight.store (true);

    if (auto* playHead = getPlayHead())
        if (auto info = playHead->getPosition())
            position = HostPositionRecord::fromPositionInfo (*info);

    if (setupPending.exchange (false) && ! sendSetup())
    {
        buffer.clear();
        return;
    }

    replyMidi.clear();

    // The int16 sample count of a block message bounds it: longer host blocks travel in parts.
    for (int start = 0; start < numSamples || (numSamples == 0 && start == 0);)
    {
        const int part = juce::jmin (numSamples - start, BlockMessage::maxSamples);
        const auto result = exchangeBlockPart (buffer, midi, start, part);

        if (result == PartResult::failed)
        {
            buffer.clear();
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

TandemCoreAudioProcessor::PartResult TandemCoreAudioProcessor::exchangeBlockPart (juce::AudioBuffer<float>& buffer,
                                                                                const juce::MidiBuffer& hostMidi,
                                                                                int start, int numSamples)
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

    auto fail = [this]
    {
        link.linkFailed.store (true);
        return PartResult::failed;
    };

    // Marker, count and body leave in one write; the engine's reply comes back the same way, so the first
    // read that finds the marker mostly takes in the whole reply. Every wait watches the engine process.
    if (! link.audio.writeBuffer (shellBlockFieldMs, EngineProtocol::blockMessage, shellBlockFieldMs))
        return fail();

    uint8_t marker = 0;
    auto got = EngineChannel::Result::timedOut;
    for (int i = 0; i < shellReplyMarkerReads && got == EngineChannel::Result::timedOut; ++i)
        got = link.audio.read (&marker, 1, shellReplyMarkerReadMs);

    if (got != EngineChannel::Result::ok || ! link.audio.readBlock (shellReplyCountMs, EngineProtocol::maxBlockBytes))
        return fail();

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

    if (reply.windowX != 0 || reply.windowY != 0)
    {
        windowX.store (reply.windowX);
        windowY.store (reply.windowY);
    }

    if (! applyReplyFlags (reply.flags))
        return PartResult::stop;

    auto& params = getParameters();
    for (int i = 0; i < reply.changes.count; ++i)
    {
        const auto change = reply.changes[i];
        MirvoExtParameter::reportEngineChange (params, change.index, change.value);
    }

    silence.blockProcessed (BlockMessage::peakOf (buffer, numChannels, start, numSamples) == 0, numSamples, sampleRate.load());
    return PartResult::ok;
}

bool TandemCoreAudioProcessor::applyReplyFlags (int16_t flags)
{
    if ((flags & EngineReplyFlags::restartEngine) != 0)
    {
        suspendProcessing (true);
        link.linkFailed.store (true);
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

bool TandemCoreAudioProcessor::sendSetup()
{
    // A prepare message that went out only in part would shift the stream: the link is restarted instead.
    if (! link.audio.send (PrepareMessage (sampleRate.load(), blockSize.load()), shellBlockFieldMs))
    {
        link.linkFailed.store (true);
        return false;
    }

    if (! link.isRunning())
        return false;

    StateCache::State state;
    const auto serial = stateCache.takeNewestForUpload (state);

    if (state != nullptr)
    {
        if (! link.audio.writeBlock (state->getData(), state->getSize(), shellBlockFieldMs, EngineProtocol::stateUpload,
                                     shellBlockFieldMs))
        {
            link.linkFailed.store (true);
            return false;
        }

        stateCache.uploadSucceeded (serial, nowMs(), lastUploadTime.load());
    }

    lastUploadTime.store (nowMs());
    statePollWanted.store (true);
    return link.isRunning();
}

//==============================================================================
void TandemCoreAudioProcessor::getStateInformation (juce::MemoryBlock& dest)
{
    silence.wake();

    // While the engine is down (or busy) the newest cached state stands in, so a project saved during an
    // engine restart keeps its sound.
    auto useCached = [&]
    {
        if (auto newest = stateCache.getNewest())
            dest = *newest;
    };

    // An engine running without the newest state (held back after too many quick restarts) would answer
    // with a state the host never set.
    if (stateCache.isNewestHeldBack())
        return useCached();

    if (! link.isRunning() || ! engineReady.load() || link.linkFailed.load())
        return useCached();

    if (! link.beginCommand (EngineCommand::getState))
        return useCached();

    if (link.control.readBlock (EngineCommands::shellGetStateCountMs, EngineProtocol::maxStateBytes))
    {
        if (! link.control.buffer.empty())
        {
            dest.replaceAll (link.control.buffer.data(), link.control.buffer.size());
            stateCache.add (link.control.buffer.data(), link.control.buffer.size());
        }
    }
    else
    {
        // A late reply would be read as the answer to the next command: the link is restarted instead.
        link.abandon();
        useCached();
    }

    link.endCommand();
}

void TandemCoreAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    silence.wake();

    if (data == nullptr || sizeInBytes <= 0)
        return;

    stateCache.add (data, (size_t) sizeInBytes);

    if (! engineRunningAndReady())
        return;

    if (! link.beginCommand (EngineCommand::setState))
        return;

    if (! link.control.writeBlock (data, (size_t) sizeInBytes, EngineCommands::shellSetStateCountMs))
        link.linkFailed.store (true);

    link.endCommand();
}

void TandemCoreAudioProcessor::runStatePoll (juce::Thread& thread)
{
    int counted = 0;
    int nextPoll = firstPollTick;

    while (! thread.threadShouldExit() && link.isRunning())
    {
        thread.wait (100);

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
    }
}
