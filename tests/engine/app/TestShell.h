#pragma once

#include "engine/link/BlockMessage.h"
#include "engine/link/EngineProtocol.h"
#include "platform/MChildProcess.h"
#include "wire/EngineChannel.h"
#include "wire/LinkScalar.h"

#include <juce_core/juce_core.h>

/** The shell's side of the link, as small as a test needs: makes the pipes and the hand-off file, starts
    the real engine program and talks to it. */
class TestShell
{
public:
    explicit TestShell (juce::File enginePath);
    ~TestShell();

    /** New identifier, hand-off file, five pipes, engine started with "{id}". */
    bool start (double sampleRate = 44100.0, const juce::String& argumentOverride = {});
    /** Waits for the hand-off file to go and reads the handshake byte: 72 on success, -1 on failure. */
    int handshake (int handOffWaitMs = 30000);

    /** How long a write or a reply may take. The tests check what the engine answers, not how fast: on a
        loaded machine a command that starts a job can take seconds, and a reply read too early would shift
        every later one. */
    static constexpr int replyMs = 20000;

    bool sendCommand (EngineCommand c)          { return control.writeByte ((uint8_t) c, replyMs); }
    bool sendCommand (EngineCommand c, int16_t arg)  { return sendCommand (c) && control.send (LinkInt16 { arg }, replyMs); }

    float getParameterValue (int16_t index);
    juce::String getText (EngineCommand c, int16_t index);
    int16_t getCurrentProgram();
    /** Command 17: the state block, or nullopt when the reply failed. */
    std::optional<std::vector<uint8_t>> getState();
    /** One poll on the state pipe: the count and bytes, or nullopt on failure. */
    std::optional<std::vector<uint8_t>> pollState();
    /** Frame request: the two int16 values of a no-frame reply, or nullopt. */
    std::optional<std::pair<int16_t, int16_t>> requestFrame();
    bool quit (int16_t& reply);

    /** Sends one block message on the audio pipe and reads the reply, waiting up to replyWaitMs for it to
        begin; false when any part of the exchange failed. */
    bool exchangeBlock (const juce::AudioBuffer<float>& input, int numSamples, const std::vector<uint8_t>& midi,
                        BlockReply& reply, std::vector<uint8_t>& replyBytes,
                        std::vector<EngineParamChange> changes = {}, int replyWaitMs = 4100);

    bool waitForExit (int ms)   { return process.waitForProcessToFinish (ms); }

    juce::String identifier;
    juce::File engine, handOff;
    EngineChannel control, state, audio, image, input;
    MChildProcess process;

private:
    juce::String readString();
};
