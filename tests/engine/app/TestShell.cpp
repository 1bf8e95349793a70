/*
 * Plays the shell's part against a real engine process. start() lays out the hand-off file and the
 * pipes and launches the program, and handshake() must succeed before requests are sent. The
 * request methods then write on one pipe and wait for the answer on the same pipe, so requests and
 * replies are paired by order alone. A failed write or read comes back as -1, "<failed>", nullopt
 * or false.
 */
#include "TestShell.h"
#include "engine/link/ControlReply.h"
#include "engine/link/EnginePipes.h"
#include "engine/link/FrameReply.h"
#include "engine/link/HandOffFile.h"
#include "wire/LinkScalar.h"

#include <atomic>

TestShell::TestShell (juce::File enginePath) : engine (std::move (enginePath)) {}

TestShell::~TestShell()
{
    // The engine goes first so that it outlives neither the test nor its pipes; the hand-off file
    // is deleted here in case the engine did not get as far as taking it.
    if (process.isRunning())
        process.kill();
    handOff.deleteFile();
}

bool TestShell::start (double sampleRate, const juce::String& argumentOverride)
{
    static std::atomic<int> counter { 0 };
    // The ticks separate test runs and the counter separates shells within one process: ticks 5000
    // and counter 2 give "50002".
    identifier = juce::String (juce::Time::getHighResolutionTicks()) + juce::String (++counter);

    HandOffFile h;
    h.sampleRate = sampleRate;
    h.hostInfo = "1.0.4 test";
    handOff = HandOffFile::locate (engine.getParentDirectory(), identifier);
    // File and pipes must exist before the launch, because the engine is told nothing but the
    // identifier.
    if (! h.writeTo (handOff))
        return false;

    if (! EnginePipes::create (identifier, { &control, &state, &audio, &image, &input }))
        return false;

    auto argument = argumentOverride.isNotEmpty() ? argumentOverride : "{" + identifier + "}";
    return process.start ({ engine.getFullPathName(), argument });
}

int TestShell::handshake (int handOffWaitMs)
{
    // Looks every 100 ms and also gives up when the process has ended, so a crashed engine does
    // not cost the full wait.
    for (int waited = 0; handOff.exists(); waited += 100)
    {
        if (waited >= handOffWaitMs || ! process.isRunning())
            return -1;
        juce::Thread::sleep (100);
    }

    uint8_t b = 0;
    // The byte is widened to int, so its values 0 to 255 stay distinct from the failure value -1.
    return control.readAll (&b, 1, replyMs) ? b : -1;
}

juce::String TestShell::readString()
{
    TextReply reply;
    return reply.receive (control, replyMs) ? reply.text : "<failed>";
}

float TestShell::getParameterValue (int16_t index)
{
    ReplyTo<EngineCommand::getParameterValue> reply;
    if (! sendCommand (EngineCommand::getParameterValue, index) || ! reply.receive (control, replyMs))
        return -1.0f;
    return reply.value;
}

juce::String TestShell::getText (EngineCommand c, int16_t index)
{
    return sendCommand (c, index) ? readString() : "<failed>";
}

int16_t TestShell::getCurrentProgram()
{
    ReplyTo<EngineCommand::getCurrentProgram> reply;
    if (! sendCommand (EngineCommand::getCurrentProgram) || ! reply.receive (control, replyMs))
        return -1;
    return reply.value;
}

std::optional<std::vector<uint8_t>> TestShell::getState()
{
    ReplyTo<EngineCommand::getState> reply;
    if (! sendCommand (EngineCommand::getState) || ! reply.receive (control, replyMs))
        return std::nullopt;
    return std::move (reply.bytes);
}

std::optional<std::vector<uint8_t>> TestShell::pollState()
{
    if (! state.writeByte (EngineProtocol::statePoll, replyMs) || ! state.readBlock (replyMs, EngineProtocol::maxStateBytes))
        return std::nullopt;
    // Returns a copy, as the next poll reads into the same buffer.
    return state.buffer;
}

std::optional<std::pair<int16_t, int16_t>> TestShell::requestFrame()
{
    FrameReply reply;
    if (! image.writeByte (EngineProtocol::frameRequest, replyMs) || ! image.receive (reply, replyMs))
        return std::nullopt;
    return std::make_pair (reply.loading, reply.width);
}

bool TestShell::quit (int16_t& reply)
{
    ReplyTo<EngineCommand::quit> answer;
    if (! sendCommand (EngineCommand::quit) || ! answer.receive (control, replyMs))
        return false;
    reply = answer.value;
    return true;
}

bool TestShell::exchangeBlock (const juce::AudioBuffer<float>& input, int numSamples, const std::vector<uint8_t>& midi,
                               BlockReply& reply, std::vector<uint8_t>& replyBytes,
                               std::vector<EngineParamChange> changes, int replyWaitMs)
{
    std::vector<uint8_t> body;
    LinkWriter w (body);
    BlockMessage message;
    message.changes.records = changes.data();
    message.changes.count = (int) changes.size();
    message.setInput (input, input.getNumChannels(), 0, numSamples);
    message.midi = { midi.data(), midi.size() };
    message.write (w);

    if (! audio.writeBlock (body.data(), body.size(), 100, EngineProtocol::blockMessage))
        return false;

    uint8_t marker = 0;
    bool gotMarker = false;
    // Tries in slices of 100 ms: the default 4100 gives 42 tries, about 4.2 seconds at most. Only
    // the start of the reply gets this long wait; the block after it has 400 ms.
    for (int waited = 0; waited <= replyWaitMs && ! gotMarker; waited += 100)
        gotMarker = audio.readAll (&marker, 1, 100);

    if (! gotMarker || ! audio.readBlock (400, EngineProtocol::maxBlockBytes))
        return false;

    replyBytes = audio.buffer;
    // The dimensions come from the request and must be set before read() parses the bytes.
    reply.numChannels = input.getNumChannels();
    reply.numSamples = numSamples;
    LinkReader r (replyBytes);
    return reply.read (r);
}
