// MThreadP: the engine's audio-pipe server ("MP").
#pragma once

#include "EngineContext.h"
#include "EngineThread.h"
#include "wire/EngineParamChange.h"
#include "engine/processor/MHeldParameterChanges.h"
#include "engine/model/MParameterLayout.h"
#include "MyAudioPlayHead.h"

#include <vector>

/** "P" for the audio pipe: the engine's audio-pipe server, its only audio callback. */
class MThreadP : public EngineThread
{
public:
    /** The play head is the one the processor was given: this thread sets each block's position on it. */
    MThreadP (EngineChannel& audio, EngineContext& e, MyAudioPlayHead& head)
        : EngineThread ("Mirvo TQP", audio), engine (e), playHead (head) {}
    void run() override;

private:
    bool handleBlock();

    EngineContext& engine;
    MyAudioPlayHead& playHead;

    uint8_t numChannels = 2;
    uint8_t hasAudio = 0;
    juce::AudioBuffer<float> audioBuffer;
    juce::MidiBuffer midiBuffer;

    std::vector<uint8_t> replyMidi;
    std::vector<EngineParamChange> outgoing;
    MHeldParameterChanges heldChanges { MParameterLayout::total };
};
