/*
 * Plays the engine's side of a bridge link: it creates the pipes, starts the bridge program as a
 * child process and reads its handshake. Blocks and their replies then go over the stream pipe and
 * command frames with their answers over the command pipe, while a thread of its own keeps writing
 * pings to a third. Calls block until their answer is read or a time-out ends them, and launch has
 * to succeed before the others have a partner. Each pipe carries one exchange at a time, so calls
 * must not overlap.
 */
#include "BridgeProgramRig.h"
#include "bridge/link/BridgeBlockMessage.h"
#include "bridge/link/BridgeCommandFrame.h"
#include "bridge/link/BridgeFieldReader.h"
#include "bridge/link/BridgePrepareMessage.h"
#include "bridge/link/BridgeProtocol.h"
#include "tests/support/ScopedEnv.h"
#include "wire/LinkBytes.h"

using namespace BridgeTimeOuts;

// The environment variable has to be set before launch creates the pipes. pipeFolder is declared
// ahead of pipeDir, so its path already exists here.
BridgeProgramRig::BridgeProgramRig()
    : pipeDir (std::make_unique<ScopedEnv> ("MIRVO_PIPE_DIR", pipeFolder.get().getFullPathName().toRawUTF8()))
{
}

// The ping thread writes to the pipes, so it is joined before they close. Destroying a thread that
// is still joinable would also end the test program.
BridgeProgramRig::~BridgeProgramRig()
{
    stopPinging();
    process.kill();
    pipes.close();
}

bool BridgeProgramRig::launch (const juce::String& pluginPath, int uid, int sampleRate)
{
    BridgeLaunchArguments a;
    // The same id goes to pipes.create and, among the arguments, to the child; that is how both
    // ends meet on the same pipes.
    a.linkId = BridgeLaunchArguments::makeLinkId();
    a.pluginPath = pluginPath;
    a.pluginUid = uid;
    a.hostSampleRate = sampleRate;
    a.dataFolder = dataFolder.get().getFullPathName() + "/";
    a.titleSuffix = BridgeProtocol::titleSuffixBridged;

    // The pipes come first, so that they exist when the child looks for them.
    if (! pipes.create (a.linkId) || ! process.start (a.toArgumentList (MIRVO_BRIDGE_PATH)))
        return false;
    pipes.setPeerProcess (&process);

    BridgeFieldReader::FromChannel reader (pipes.stream);
    // The callback tells whether the child still runs, so the wait for a handshake need not
    // outlast it.
    if (! handshake.receive (reader, [this] { return process.isRunning(); }))
        return false;

    // Set before the thread starts; otherwise its loop could find false and end at once.
    pinging = true;
    pinger = std::thread ([this]
    {
        while (pinging)
        {
            pipes.ping.writeByte (BridgeProtocol::pingByte, enginePingWriteMs);
            // The pause of about 400 ms is cut into steps of 10 ms, so that stopPinging does not
            // have to wait for all of it.
            for (int i = 0; i < 40 && pinging; ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    });
    return true;
}

// May be called again, as the destructor does after a test has called it, or when launch never
// started the thread: joinable is false then.
void BridgeProgramRig::stopPinging()
{
    pinging = false;
    if (pinger.joinable())
        pinger.join();
}

bool BridgeProgramRig::send (const std::vector<uint8_t>& bytes, int timeOutMs)
{
    return pipes.stream.write (bytes.data(), bytes.size(), timeOutMs);
}

// No answer is read, so true means only that the message was written.
bool BridgeProgramRig::prepare (double sampleRate, juce::int64 blockSize)
{
    std::vector<uint8_t> bytes;
    LinkWriter w (bytes);
    BridgePrepareMessage { sampleRate, blockSize }.write (w);
    return send (bytes, streamFieldMs);
}

bool BridgeProgramRig::block (const juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi,
                              const std::vector<BridgeParamChange>& changes)
{
    BridgeBlockMessage message;
    message.changes = changes;
    message.numChannels = buffer.getNumChannels();
    message.numSamples = buffer.getNumSamples();

    std::vector<uint8_t> bytes;
    LinkWriter w (bytes);
    message.write (w, buffer, midi);
    if (! send (bytes, 10000))
        return false;

    // The reply is read by the dimensions of the block just sent, so they are set before receive.
    lastReply.numChannels = message.numChannels;
    lastReply.numSamples = message.numSamples;
    // Generous: the first block after a reload may wait for the plug-in.
    struct Patient final : BridgeFieldReader
    {
        explicit Patient (EngineChannel& c) : inner (c) {}
        // Ignores the time-out that the caller asks for and allows 20 s for each field, not for
        // the reply as a whole.
        bool readField (void* d, size_t n, int) override   { return inner.readField (d, n, 20000); }
        bool isBroken() const noexcept override   { return inner.isBroken(); }
        BridgeFieldReader::FromChannel inner;
    } patient (pipes.stream);
    return lastReply.receive (patient);
}

// Drops bytes until the acknowledgement comes. The time-out counts for each byte, so the wait ends
// once nothing arrives for that long or the read fails.
bool BridgeProgramRig::waitForAck()
{
    for (;;)
    {
        uint8_t byte = 0;
        if (pipes.command.read (&byte, 1, engineAckByteMs) != EngineChannel::Result::ok)
            return false;
        if (byte == BridgeProtocol::acknowledgement)
            return true;
    }
}

bool BridgeProgramRig::frame (BridgeCommand letter, int16_t argument, const std::function<bool (BridgeFieldReader&)>& result,
                              const juce::MemoryBlock* state)
{
    std::vector<uint8_t> bytes;
    LinkWriter w (bytes);
    BridgeCommandFrame::writeStart (w, letter, argument);
    if (state != nullptr)
        BridgeCommandFrame::writeState (w, state->getData(), state->getSize());

    // The result has to be read before the acknowledgement, because waitForAck would throw its
    // bytes away. An empty result function skips that step, and the first failure ends the chain.
    BridgeFieldReader::FromChannel reader (pipes.command);
    return pipes.command.write (bytes.data(), bytes.size(), engineStartMs)
        && (! result || result (reader)) && waitForAck();
}

bool BridgeProgramRig::command (BridgeCommand letter, int16_t argument)
{
    return frame (letter, argument, {});
}

bool BridgeProgramRig::queryInt16 (BridgeCommand letter, int16_t& result, int16_t argument)
{
    return frame (letter, argument, [&] (BridgeFieldReader& r) { return r.readInt16 (result, 10000); });
}

bool BridgeProgramRig::queryFloat (BridgeCommand letter, int16_t argument, float& result)
{
    return frame (letter, argument, [&] (BridgeFieldReader& r) { return r.readFloat32 (result, 10000); });
}

bool BridgeProgramRig::queryText (BridgeCommand letter, int16_t argument, juce::String& result)
{
    return frame (letter, argument, [&] (BridgeFieldReader& r) { return BridgeCommandFrame::receiveText (r, result, 10000); });
}

bool BridgeProgramRig::getState (juce::MemoryBlock& state)
{
    return frame (BridgeCommand::getState, 0, [&] (BridgeFieldReader& r) { return BridgeCommandFrame::receiveState (r, state, 20000); });
}

bool BridgeProgramRig::setState (const juce::MemoryBlock& state)
{
    return frame (BridgeCommand::setState, 0, {}, &state);
}

// Goes round frame so that a letter outside BridgeCommand can be sent, with no argument and no
// wait for an acknowledgement. False also when the write itself failed; a byte that does come is
// consumed.
bool BridgeProgramRig::anyAnswerTo (uint8_t letter, int timeOutMs)
{
    const uint8_t frame[] = { BridgeProtocol::commandStart, letter };
    if (! pipes.command.write (frame, sizeof (frame), engineStartMs))
        return false;
    uint8_t byte = 0;
    return pipes.command.read (&byte, 1, timeOutMs) == EngineChannel::Result::ok;
}

bool BridgeProgramRig::waitForExit (int timeOutMs)
{
    return process.waitForProcessToFinish (timeOutMs);
}

// Takes the next unread byte, so anything left from an earlier reply would come first.
bool BridgeProgramRig::readStreamByte (uint8_t& byte, int timeOutMs)
{
    return pipes.stream.read (&byte, 1, timeOutMs) == EngineChannel::Result::ok;
}
