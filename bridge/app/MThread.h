// MThread: the bridge program's stream thread ("MirvoBridge"), serving the stream pipe.
#pragma once

#include "bridge/link/BridgeBlockMessage.h"
#include "bridge/link/BridgeBlockReply.h"
#include "bridge/link/BridgePipes.h"
#include "BridgeSession.h"
#include "BridgeThreadOwner.h"

#include <juce_core/juce_core.h>

/** Opens the pipes, loads the plug-in, writes the handshake, then serves prepare and block messages until
    told to exit or the engine goes; last, it writes the exit byte and asks the program to end. */
class MThread : public juce::Thread
{
public:
    MThread (BridgeSession&, BridgePipes&, BridgeThreadOwner&);
    void run() override;

private:
    bool openPipes();
    bool writeHandshake();
    bool serveBlock();
    void applyChanges();
    bool writeOut (int timeOutMs);

    BridgeSession& session;
    BridgePipes& pipes;
    BridgeThreadOwner& owner;

    juce::AudioBuffer<float> streamBuffer;
    juce::MidiBuffer streamMidi;
    BridgeBlockMessage message;
    BridgeBlockReply reply;
    std::vector<MidiLearn::Change> learnChanges;
    std::vector<uint8_t> out;
};
