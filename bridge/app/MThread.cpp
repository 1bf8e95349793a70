/*
 * Runs the audio side of the bridge on one thread: it opens the pipes, loads the plug-in,
 * describes it to the engine and then answers one message at a time. A block message passes from
 * the stream pipe through message, the plug-in and reply back to the same pipe. The block buffers
 * and out are reused from block to block and belong to this thread. Requests must be answered in
 * the order they arrive, because the pipe is a plain byte sequence: once a message is half read,
 * the next type byte cannot be found.
 */
#include "MThread.h"
#include "MidiLearnFile.h"
#include "bridge/link/BridgeFieldReader.h"
#include "bridge/link/BridgeHandshake.h"
#include "bridge/link/BridgePrepareMessage.h"
#include "bridge/link/BridgeProtocol.h"
#include "platform/MCrashExit.h"
#include "platform/MUserMessages.h"
#include "wire/LinkBytes.h"

using namespace BridgeTimeOuts;

MThread::MThread (BridgeSession& s, BridgePipes& p, BridgeThreadOwner& o)
    : juce::Thread ("MirvoBridge"), session (s), pipes (p), owner (o)
{
    // Memory is set aside before the serving loop starts: two channels of 4096 samples, and 65536
    // bytes for outgoing messages.
    streamBuffer.setSize (2, 4096);
    streamMidi.ensureSize (4096);
    out.reserve ((size_t) 1 << 16);
}

bool MThread::writeOut (int timeOutMs)
{
    return pipes.stream.write (out.data(), out.size(), timeOutMs);
}

bool MThread::openPipes()
{
    const auto failed = pipes.open (session.arguments.linkId);
    if (failed == BridgePipes::Which::none)
        return true;

    // The number tells the user which pipe failed: 12 for the stream pipe, 16 for the command
    // pipe, 22 otherwise.
    const char* number = failed == BridgePipes::Which::stream ? "12" : failed == BridgePipes::Which::command ? "16" : "22";
    MUserMessages::show ("Error", juce::String ("Could not comunicate (#") + number + ")", MUserMessages::Icon::warning);
    return false;
}

bool MThread::writeHandshake()
{
    BridgeHandshake handshake;
    session.host.withPlugin ([&] (juce::AudioPluginInstance& p)
    {
        handshake.capabilityFlags = (uint8_t) ((p.hasEditor() ? BridgeProtocol::hasEditorBit : 0)
                                             | (p.acceptsMidi() ? BridgeProtocol::acceptsMidiBit : 0)
                                             | (p.producesMidi() ? BridgeProtocol::producesMidiBit : 0));
        const auto& parameters = p.getParameters();
        // Both counts are held to what 16 unsigned bits can carry, and the loops below run to the
        // held count, so names and counts agree: 70000 parameters are announced as 65535, with
        // 65535 names.
        handshake.numParameters = juce::jmin (parameters.size(), 65535);
        handshake.numPrograms = juce::jlimit (0, 65535, p.getNumPrograms());

        for (int i = 0; i < handshake.numParameters; ++i)
        {
            handshake.parameterNames.add (parameters[i]->getName (1024));
            handshake.parameterLabels.add (parameters[i]->getLabel());
        }
        for (int i = 0; i < handshake.numPrograms; ++i)
            handshake.programNames.add (p.getProgramName (i));
    });

    LinkWriter w (out);
    handshake.write (w);
    return writeOut (bridgeHandshakeFieldMs + bridgeNameBlockMs);
}

void MThread::applyChanges()
{
    if (message.changes.empty())
        return;

    session.host.withPluginForAudio ([&] (juce::AudioPluginInstance& p)
    {
        const auto& parameters = p.getParameters();
        for (const auto& change : message.changes)
        {
            // For example 65535 becomes -1, which the range check below skips. When one index
            // occurs twice, the later value stands.
            const int index = (int16_t) change.index;   // taken as a 16-bit signed index
            if (juce::isPositiveAndBelow (index, parameters.size()))
                parameters[index]->setValue (juce::jlimit (0.0f, 1.0f, change.value));
        }
    });
}

bool MThread::serveBlock()
{
    BridgeFieldReader::FromChannel reader (pipes.stream);
    if (! message.receive (reader, streamBuffer, streamMidi))
        return false;   // the stream is out of step

    // The engine's changes go in before the learned controllers' changes, so a controller wins
    // when both set the same parameter in one block. The transport must also be set before
    // process, where the plug-in may ask for it.
    applyChanges();
    session.playHead.setTransport (message.bpm, message.ppqPosition, message.isPlaying);

    // Capturing comes first, so a controller that completes an entry already moves its parameter
    // in this same block.
    session.learn.captureControllers (streamMidi);
    session.learn.changesFor (streamMidi, learnChanges);
    if (! learnChanges.empty())
        session.host.withPluginForAudio ([&] (juce::AudioPluginInstance& p)
        {
            const auto& parameters = p.getParameters();
            for (const auto& change : learnChanges)
            {
                // Learned indexes can come from a file or a saved state, so the parameter may not
                // exist in this plug-in.
                if (! juce::isPositiveAndBelow (change.parameterIndex, parameters.size()))
                    continue;
                auto* parameter = parameters[change.parameterIndex];
                parameter->beginChangeGesture();
                parameter->setValue (change.value);
                parameter->endChangeGesture();
            }
        });

    session.host.process (streamBuffer, streamMidi);

    reply.numChannels = message.numChannels;
    reply.numSamples = message.numSamples;
    // Reported changes are collected after process, so those the plug-in made during this block
    // travel with its reply. The list is emptied first because reply is kept between blocks.
    reply.changes.clear();
    session.outgoingChanges.takeInto (reply.changes);

    LinkWriter w (out);
    reply.write (w, streamBuffer);
    return writeOut (bridgeReplyWriteMs);
}

void MThread::run()
{
    MCrashExit::prepareThread();

    if (! openPipes())
        return;   // nothing is served; the process stays until it is ended from outside

    // The command thread may run before load has finished, so its handlers must cope with having
    // no plug-in.
    owner.startCommandThread();

    const auto& a = session.arguments;
    session.host.configure (a.pluginUid, a.hostSampleRate > 0 ? (double) a.hostSampleRate : 44100.0,
                            &session.playHead, session.parameterListener);

    const bool loaded = session.host.load (a.pluginPath);
    // The defaults come before the handshake: the engine replays its cached state (whose list replaces
    // them) only once it has the handshake, so the replay always comes second.
    if (loaded)
        session.learn.append (MidiLearnFile::read (session.learnDefaultsFile()));

    if (loaded && writeHandshake())
    {
        // Started only now, so the time spent loading does not count as missing pings.
        owner.startWatchdog();

        while (! threadShouldExit())
        {
            uint8_t type = 0;
            const auto result = pipes.stream.read (&type, 1, bridgeTypeByteMs);
            if (result == EngineChannel::Result::failed)
                break;   // the engine has gone
            // Nothing was sent; going round again lets the thread notice a request to exit.
            if (result == EngineChannel::Result::timedOut)
                continue;

            if (type == BridgeProtocol::prepareMessage)
            {
                BridgePrepareMessage prepare;
                BridgeFieldReader::FromChannel reader (pipes.stream);
                if (! prepare.receive (reader))
                    break;
                // An unusable prepare message has still been read in full, so the stream stays in
                // step and the earlier preparation remains in force.
                if (prepare.isUsable())
                    session.host.prepare (prepare.sampleRate, prepare.getBlockSize());
            }
            else if (type == BridgeProtocol::blockMessage)
            {
                if (! serveBlock())
                    break;
            }
        }
    }

    // Also reached when loading or the handshake failed, so the engine is sent the exit byte in
    // those cases too.
    session.exiting = true;
    pipes.stream.writeByte (BridgeProtocol::exitByte, bridgeExitByteMs);

    // A plug-in that cannot be loaded: the user reads why before the program ends.
    if (loaded)
        owner.requestQuit();
    else
        owner.requestQuitAfterMessages();
}
