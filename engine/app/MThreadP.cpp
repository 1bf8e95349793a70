#include "MThreadP.h"
#include "platform/MCrashExit.h"
#include "engine/link/BlockMessage.h"
#include "engine/link/EngineProtocol.h"
#include "wire/LinkBytes.h"
#include "engine/processor/MirvoTqAudioProcessor.h"
#include "engine/link/ParamChangeQueue.h"
#include "engine/link/PrepareMessage.h"

#include <cmath>

using namespace EngineTimeOuts;

void MThreadP::run()
{
    MCrashExit::prepareThread();
    scheduleInRealTime();

    replyMidi.reserve (MidiEventBytes::maxBytes);
    outgoing.reserve (1024);
    channel.reserve (1 << 16);
    // Between blocks this thread sleeps on the audio pipe's futex: the shell's next block wakes it with one
    // system call, and its reply wakes the shell's waiting thread with another. The application stops it by
    // closing the pipe.

    uint8_t message = 0;

    while (nextByte (message, engineMessageWaitMs))
    {
        if (message == EngineProtocol::prepareMessage)
        {
            PrepareMessage prepare;
            if (! channel.receive (prepare, enginePrepareFieldMs))
                break;

            if (prepare.isUsable())
            {
                engine.setStreamFormat (prepare.sampleRate, prepare.blockSize);

                if (auto* processor = engine.readyProcessor())
                    processor->prepareToPlay (prepare.sampleRate, prepare.blockSize);
            }
        }
        else if (message == EngineProtocol::stateUpload)
        {
            // A state that comes with the blocks (a shell that uploads its cached state before its first
            // block) takes the same one way in as the control pipe's: one copy into the state thread.
            if (! channel.readBlock (engineBlockCountMs, EngineProtocol::maxStateBytes))
                break;

            if (! channel.buffer.empty())
                engine.submitState (channel.buffer.data(), channel.buffer.size());
        }
        else if (message == EngineProtocol::blockMessage)
        {
            if (! handleBlock())
                break;
        }
    }

    loopEnded();
}

bool MThreadP::handleBlock()
{
    if (! channel.readBlock (engineBlockCountMs, EngineProtocol::maxBlockBytes))
        return false;

    BlockMessage block;
    {
        LinkReader r (channel.buffer);
        if (! block.read (r))
            return false;   // a malformed message breaks the link rather than shifting the stream
    }

    auto* processor = engine.readyProcessor();
    const bool ready = processor != nullptr;

    numChannels = block.numChannels;
    hasAudio = block.hasAudio ? 1 : 0;
    const int numSamples = block.numSamples;
    auto& buffer = audioBuffer;

    if (buffer.getNumChannels() != juce::jmax ((int) numChannels, 1) || buffer.getNumSamples() != numSamples)
        buffer.setSize (juce::jmax ((int) numChannels, 1), numSamples, false, true, true);

    buffer.clear();
    if (block.hasAudio)
        for (int c = 0; c < numChannels; ++c)
            block.copyChannel (c, buffer.getWritePointer (c));

    midiBuffer.clear();
    block.midi.addTo (midiBuffer);

    playHead.setPosition (block.position);

    if (! ready)
    {
        buffer.clear();
    }
    else
    {
        // The callback lock is what suspendProcessing and the structural jobs exclude the block with. While
        // a job changes the records the shell's parameter changes wait, as the parameters may point at
        // scratch storage; they are applied before the first block after it.
        const juce::ScopedLock callback (processor->getCallbackLock());
        auto& parameters = processor->getParameterList();
        heldChanges.release (*processor, parameters);
        for (int i = 0; i < block.changes.count; ++i)
        {
            const auto change = block.changes[i];
            if (std::isfinite (change.value))   // jlimit passes a NaN on as it is
                heldChanges.pass (*processor, parameters, (int) change.index, juce::jlimit (0.0f, 1.0f, change.value));
        }

        if (processor->isSuspended())
            buffer.clear();
        else
            processor->processBlock (buffer, midiBuffer);
    }

    // The synthesizer makes no MIDI of its own; a processor that did would have it sent back here.
    const bool sendMidi = ready && processor->producesMidi() && ! midiBuffer.isEmpty();

    int16_t flags = 0;
    if (ready)
    {
        const auto requests = processor->takeShellRequests();
        if (requests.showAudioSettings) flags |= EngineReplyFlags::showAudioSettings;
        if (requests.restart)           flags |= EngineReplyFlags::restartEngine;
        if (requests.updateHostDisplay) flags |= EngineReplyFlags::updateHostDisplay;
    }

    auto& changeQueue = engine.outgoingChanges();
    changeQueue.takeAll (outgoing);
    const int numOutgoing = (int) juce::jmin (outgoing.size(), (size_t) ParamChangeList::maxCount);

    // Changes beyond what one reply can carry go with the next one.
    for (size_t i = (size_t) numOutgoing; i < outgoing.size(); ++i)
        changeQueue.append (outgoing[i]);

    BlockReply answer;
    if (sendMidi)
    {
        LinkWriter mw (replyMidi);
        const auto n = MidiEventBytes::appendEvents (mw, midiBuffer, MidiEventBytes::maxBytes);
        answer.midi = { replyMidi.data(), n };
    }
    answer.output = &buffer;
    answer.numChannels = numChannels;
    answer.numSamples = numSamples;
    answer.changes.records = outgoing.data();
    answer.changes.count = numOutgoing;
    answer.flags = flags;
    // No editor window exists yet, so there is no window position to report.
    answer.windowX = answer.windowY = 0;

    {
        LinkWriter w (channel.buffer);
        answer.write (w);
    }

    return channel.writeBuffer (engineReplyCountMs, EngineProtocol::blockMessage, engineReplyMarkerMs);
}
