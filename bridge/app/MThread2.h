// MThread2: the bridge program's command thread ("MirvoBridge2"), serving the command pipe.
#pragma once

#include "BridgeCommand.h"
#include "BridgeSession.h"
#include "BridgeThreadOwner.h"
#include "EngineChannel.h"

#include <juce_core/juce_core.h>

/** Serves one command frame at a time: waits for '*', takes the letter, its argument, answers and
    acknowledges. Window work and file dialogs go to the message thread; plug-in calls take the host's lock. */
class MThread2 : public juce::Thread
{
public:
    MThread2 (BridgeSession&, EngineChannel& command, BridgeThreadOwner&);
    void run() override;

    /** The state ':' answers: "ZIP" and the compressed versioned state. */
    static juce::MemoryBlock makeState (BridgeSession&);
    /** Applies what ';' received. A state that cannot be read (a compressed one that does not inflate,
        a versioned one whose fields do not fit) changes nothing and is reported to the user. */
    static void applyState (BridgeSession&, const juce::MemoryBlock& bytes);

    static constexpr const char* stateErrorTitle = "Warning!";
    static constexpr const char* stateErrorText = "Error Loading State Information";

private:
    bool serve (BridgeCommand letter);
    bool readInt16 (int16_t& value);
    bool sendOut (int timeOutMs);
    bool acknowledge();

    BridgeSession& session;
    EngineChannel& channel;
    BridgeThreadOwner& owner;
    std::vector<uint8_t> out;
};
