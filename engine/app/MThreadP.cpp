#include "BridgeGUIApplication.h"
#include "MCrashExit.h"
#include "BlockMessage.h"
#include "EngineProtocol.h"
#include "LinkBytes.h"
#include "MidiEventBytes.h"
#include "PrepareMessage.h"

void MThreadP::run()
{
    MCrashExit::prepareThread();
    auto& channel = app.audio;
    reply.reserve (1 << 16);
    outgoing.reserve (1024);

    uint8_t message = 0;

    while (nextByte (channel, message, 250))
    {
        if (message == EngineProtocol::prepareMessage)
        {
            uint8_t fields[PrepareMessage::fieldBytes];
            if (! channel.readAll (fields, 8, 1000) || ! channel.readAll (fields + 8, 2, 1000))
                break;

            PrepareMessage prepare;
            if (prepare.parseFields (fields))
            {
                app.sampleRate = prepare.sampleRate;
                app.blockSize = prepare.blockSize;

                if (app.processorReady)
                    app.processor->prepareToPlay (prepare.sampleRate, prepare.blockSize);
            }
        }
        else if (message == EngineProtocol::stateUpload)
        {
            if (! channel.readBlock (400, EngineProtocol::maxStateBytes))
                break;

            if (! channel.buffer.empty())
                app.threadState.submit (channel.buffer.data(), channel.buffer.size());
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
    auto& channel = app.audio;

    if (! channel.readBlock (400, EngineProtocol::maxBlockBytes))
        return false;

    BlockMessage block;
    if (! block.parse (channel.buffer.data(), channel.buffer.size()))
        return false;   // a malformed message breaks the link rather than shifting the stream

    auto* processor = app.processor.get();
    const bool ready = app.processorReady && processor != nullptr;

    if (ready)
    {
        // Setting values without notifying listeners keeps the shell's own changes from coming back to it.
        auto& params = processor->getParameters();
        for (int i = 0; i < block.numChanges; ++i)
        {
            auto change = block.getChange (i);
            if (juce::isPositiveAndBelow ((int) change.index, params.size()))
                params[change.index]->setValue (juce::jlimit (0.0f, 1.0f, change.value));
        }
    }

    numChannels = block.numChannels;
    hasAudio = block.hasAudio ? 1 : 0;
    const int numSamples = block.numSamples;
    auto& buffer = app.audioBuffer;

    if (buffer.getNumChannels() != juce::jmax ((int) numChannels, 1) || buffer.getNumSamples() != numSamples)
        buffer.setSize (juce::jmax ((int) numChannels, 1), numSamples, false, true, true);

    buffer.clear();
    if (block.hasAudio)
        for (int c = 0; c < numChannels; ++c)
            block.copyChannel (c, buffer.getWritePointer (c));

    app.midiBuffer.clear();
    MidiEventBytes::readInto (app.midiBuffer, block.midiBytes, block.numMidiBytes);

    app.transport = block.position;

    if (! ready || processor->isSuspended())
        buffer.clear();
    else
        processor->processBlock (buffer, app.midiBuffer);

    // The synthesizer makes no MIDI of its own; a processor that did would have it sent back here.
    const bool sendMidi = ready && processor->producesMidi() && ! app.midiBuffer.isEmpty();

    int16_t flags = 0;
    if (ready)
    {
        if (processor->audioSettingsRequested.exchange (false)) flags |= EngineReplyFlags::showAudioSettings;
        if (processor->restartRequested.exchange (false))       flags |= EngineReplyFlags::restartEngine;
        if (processor->bindingsChanged.exchange (false))        flags |= EngineReplyFlags::updateHostDisplay;
    }

    app.changeQueue.takeAll (outgoing);
    const int numOutgoing = (int) juce::jmin (outgoing.size(), (size_t) BlockMessage::maxChanges);

    // Changes beyond what one reply can carry go with the next one.
    for (size_t i = (size_t) numOutgoing; i < outgoing.size(); ++i)
        app.changeQueue.append (outgoing[i]);

    // No editor window exists yet, so there is no window position to report.
    const int16_t windowX = 0, windowY = 0;

    LinkWriter w (reply);
    if (sendMidi)
    {
        LinkWriter mw (replyMidi);
        MidiEventBytes::write (mw, app.midiBuffer, BlockMessage::maxMidiBytes);
        BlockReply::write (w, replyMidi.data(), replyMidi.size(), buffer, numChannels, numSamples,
                           outgoing.data(), numOutgoing, flags, windowX, windowY);
    }
    else
    {
        BlockReply::write (w, nullptr, 0, buffer, numChannels, numSamples,
                           outgoing.data(), numOutgoing, flags, windowX, windowY);
    }

    return channel.writeBlock (reply.data(), reply.size(), 100, EngineProtocol::blockMessage, 500);
}
