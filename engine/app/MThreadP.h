#pragma once

#include "EngineThread.h"
#include "EngineParamChange.h"

#include <vector>

/** "P" for the audio pipe: the engine's audio-pipe server, its only audio callback. */
class MThreadP : public EngineThread
{
public:
    explicit MThreadP (BridgeGUIApplication& a) : EngineThread ("Mirvo TQP", a) {}
    void run() override;

    uint8_t numChannels = 2;
    uint8_t hasAudio = 0;

private:
    bool handleBlock();

    std::vector<uint8_t> replyMidi;
    std::vector<EngineParamChange> outgoing;
};
