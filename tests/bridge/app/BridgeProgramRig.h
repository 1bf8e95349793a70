// BridgeProgramRig: the engine's end of one bridge link in its smallest form, driving the real bridge program.
#pragma once

#include "bridge/link/BridgeBlockReply.h"
#include "bridge/link/BridgeCommand.h"
#include "bridge/link/BridgeHandshake.h"
#include "bridge/link/BridgeLaunchArguments.h"
#include "bridge/link/BridgePipes.h"
#include "platform/MChildProcess.h"
#include "tests/support/TempFolder.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <functional>
#include <thread>

/** Starts the bridge program on a plug-in in a data folder of its own, reads its handshake, pings it from a
    thread of its own, and sends blocks and commands as the proxy does. */
class BridgeProgramRig
{
public:
    BridgeProgramRig();
    ~BridgeProgramRig();

    /** Starts the bridge; true when it sent a complete handshake. */
    bool launch (const juce::String& pluginPath, int uid, int sampleRate = 44100);

    /** Stops pinging: the bridge should end by itself. */
    void stopPinging();

    /** Sends 'N'. */
    bool prepare (double sampleRate, juce::int64 blockSize);
    /** Sends 'M' for the buffer and MIDI and reads the whole reply into lastReply. */
    bool block (const juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi = {},
                const std::vector<BridgeParamChange>& changes = {});

    /** One command frame; int16 results (and a float's, int32's or text's) land in the out-parameters.
        False when the acknowledgement did not come. */
    bool command (BridgeCommand letter, int16_t argument = 0);
    bool queryInt16 (BridgeCommand letter, int16_t& result, int16_t argument = 0);
    bool queryFloat (BridgeCommand letter, int16_t argument, float& result);
    bool queryText (BridgeCommand letter, int16_t argument, juce::String& result);
    bool getState (juce::MemoryBlock& state);
    bool setState (const juce::MemoryBlock& state);
    /** Sends '*' and a letter and waits up to timeOutMs for any answer byte. */
    bool anyAnswerTo (uint8_t letter, int timeOutMs);

    /** Waits for the process to end (generous deadline); true when it did. */
    bool waitForExit (int timeOutMs = 60000);
    /** Reads one byte from the stream pipe (the exit byte). */
    bool readStreamByte (uint8_t& byte, int timeOutMs);

    TempFolder dataFolder;
    BridgeHandshake handshake;
    BridgeBlockReply lastReply;
    BridgePipes pipes;
    MChildProcess process;

private:
    bool send (const std::vector<uint8_t>& bytes, int timeOutMs);
    /** '*', the letter and its argument (a state when given), the result through result, then '0'. */
    bool frame (BridgeCommand letter, int16_t argument, const std::function<bool (class BridgeFieldReader&)>& result,
                const juce::MemoryBlock* state = nullptr);
    bool waitForAck();

    TempFolder pipeFolder;
    std::unique_ptr<class ScopedEnv> pipeDir;
    std::atomic<bool> pinging { false };
    std::thread pinger;
};
