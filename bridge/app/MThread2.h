// MThread2: the bridge program's command thread ("MirvoBridge2"), serving the command pipe.
#pragma once

#include "bridge/link/BridgeCommand.h"
#include "BridgeSession.h"
#include "BridgeThreadOwner.h"
#include "wire/EngineChannel.h"
#include "wire/LinkBytes.h"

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

    /** True for a letter this thread has a handler for; any other frame is ignored without an answer. */
    static bool serves (uint8_t letter) noexcept;

private:
    /** What followed the letter, read as BridgeCommands::all says. */
    struct Received
    {
        int16_t value = 0;
        juce::MemoryBlock state;
    };

    /** One command's action; it writes the results its table entry names into the writer. */
    using Handler = void (MThread2::*) (BridgeCommand, const Received&, LinkWriter&);

    /** The handler table, in the order of BridgeCommands::all; nullptr for a letter without one. */
    static Handler handlerFor (uint8_t letter) noexcept;

    /** Reads the argument, calls the handler, sends its results and acknowledges, all as the letter's table
        entry says; false when the link failed. */
    bool serve (BridgeCommand letter, Handler);
    bool readInt16 (int16_t& value);
    bool sendOut (int timeOutMs);
    bool acknowledge();

    void showEditor (BridgeCommand, const Received&, LinkWriter&);
    void reset (BridgeCommand, const Received&, LinkWriter&);
    void releaseResources (BridgeCommand, const Received&, LinkWriter&);
    void getParameter (BridgeCommand, const Received&, LinkWriter&);
    void getCurrentProgram (BridgeCommand, const Received&, LinkWriter&);
    void setCurrentProgram (BridgeCommand, const Received&, LinkWriter&);
    void getState (BridgeCommand, const Received&, LinkWriter&);
    void setState (BridgeCommand, const Received&, LinkWriter&);
    void getParameterText (BridgeCommand, const Received&, LinkWriter&);
    void followEngineWindow (BridgeCommand, const Received&, LinkWriter&);
    void closeEditor (BridgeCommand, const Received&, LinkWriter&);
    void isEditorOpen (BridgeCommand, const Received&, LinkWriter&);
    void setWindowPosition (BridgeCommand, const Received&, LinkWriter&);
    void getWindowPosition (BridgeCommand, const Received&, LinkWriter&);
    void getWindowSize (BridgeCommand, const Received&, LinkWriter&);
    void fxFile (BridgeCommand, const Received&, LinkWriter&);
    void setOversampling (BridgeCommand, const Received&, LinkWriter&);
    void getWindowHandle (BridgeCommand, const Received&, LinkWriter&);

    BridgeSession& session;
    EngineChannel& channel;
    BridgeThreadOwner& owner;
    std::vector<uint8_t> out;
};
