#pragma once

#include "EngineChannel.h"
#include "EngineParamChange.h"
#include "RemoteInputEvent.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

class BridgeGUIApplication;

/** The engine's pipe threads. Each serves one pipe of the link for the application that owns it. */
class EngineThread : public juce::Thread
{
public:
    EngineThread (const juce::String& name, BridgeGUIApplication& owner) : juce::Thread (name), app (owner) {}

protected:
    /** Ends the engine: a failed pipe operation leaves recovery to the shell, which restarts it. */
    void failLink();

    BridgeGUIApplication& app;
};

/** Start-up, then the control-pipe server. */
class MThreadMain : public EngineThread
{
public:
    explicit MThreadMain (BridgeGUIApplication& a) : EngineThread ("Mirvo TQ", a) {}
    void run() override;

    /** After the quit reply the shell kills the engine; if it never does, the engine quits after this. */
    static constexpr int quitDelayAfterQuitMs = 3000;

private:
    bool startUp();
    /** Serves one command; false when the link failed. quitRequested is set by the quit command. */
    bool serve (uint8_t command, bool& quitRequested);
    void quitTeardown();
    bool readIndex (int16_t& index)   { return channel().readInt16 (index, 1000); }
    EngineChannel& channel();
};

/** The state-pipe server: answers each poll with the state when it changed and has been at rest 8 s. */
class MThreadGS : public EngineThread
{
public:
    explicit MThreadGS (BridgeGUIApplication& a) : EngineThread ("Mirvo TQ Get State", a) {}
    void run() override;
};

/** The audio-pipe server: the engine's only audio callback. */
class MThreadP : public EngineThread
{
public:
    explicit MThreadP (BridgeGUIApplication& a) : EngineThread ("Mirvo TQP", a) {}
    void run() override;

    uint8_t numChannels = 2;
    uint8_t hasAudio = 0;

private:
    bool handleBlock();

    std::vector<uint8_t> reply;
    std::vector<EngineParamChange> outgoing;
};

/** The image-pipe server. No editor image exists yet, so every request is answered with "no new frame". */
class MThreadED : public EngineThread
{
public:
    explicit MThreadED (BridgeGUIApplication& a) : EngineThread ("Mirvo TQ Editor", a) {}
    void run() override;
};

/** Reads input events from the input pipe (dropped until an editor exists to replay them on). */
class MThreadKeyMouse : public EngineThread
{
public:
    explicit MThreadKeyMouse (BridgeGUIApplication& a) : EngineThread ("Mirvo TQ KeyMouse 2", a) {}
    void run() override;
};

/** Applies received states, one at a time; a state that arrives meanwhile replaces the one still waiting. */
class MThreadState : public juce::Thread
{
public:
    explicit MThreadState (BridgeGUIApplication& a) : juce::Thread ("Mirvo TQ Set State"), app (a) {}

    /** Copies the block and makes sure the thread runs to apply it. */
    void submit (const void* data, size_t size);
    void run() override;

    /** Drops a trailing "MACP" record: the last 9 bytes of a block longer than 8 bytes ending in "MACP". */
    static size_t lengthWithoutTrailer (const uint8_t* data, size_t size);

private:
    BridgeGUIApplication& app;
    juce::CriticalSection lock;
    juce::MemoryBlock pending;
    bool hasPending = false, active = false;
};
