// MThreadMain: the engine's control-pipe server ("MM"), which also runs the start-up.
#pragma once

#include "EngineContext.h"
#include "engine/link/EngineCommands.h"
#include "EngineThread.h"

class MirvoDataFiles;
class MirvoTqAudioProcessor;
namespace juce { class AudioProcessorParameter; }

/** Start-up, then the control-pipe server. */
class MThreadMain : public EngineThread
{
public:
    MThreadMain (EngineChannel& control, EngineContext& e) : EngineThread ("Mirvo TQ", control), engine (e) {}
    void run() override;

    /** The control pipe's serving loop alone, on the link as it stands: until the link fails (false) or the
        quit command came (true), with no start-up before it and no teardown after it. */
    bool serveCommands();

    /** After the quit reply the shell kills the engine; if it never does, the engine quits after this. */
    static constexpr int quitDelayAfterQuitMs = 3000;

    /** True for a command byte this thread has a handler for; any other byte is ignored. */
    static bool serves (uint8_t command) noexcept;

private:
    /** What a handler is given: its command, the processor as it was when the command came, and the index
        that followed it (a block that followed it is in channel.buffer). */
    struct Call
    {
        EngineCommand code;
        MirvoTqAudioProcessor* processor = nullptr;
        int16_t index = 0;
    };

    /** What a handler answers, in the field its entry in EngineCommands::all names. */
    struct Answer
    {
        float value = 0;
        juce::String text;
        int16_t number = 0;
        juce::MemoryBlock block;
    };

    using Handler = void (MThreadMain::*) (const Call&, Answer&);

    /** Who sends the reply: this thread as the command's entry says, or the handler's own later work. */
    enum class Replier : uint8_t { server, handler };

    struct Row
    {
        EngineCommand code;
        Handler handler;
        Replier replier;
    };

    /** The handler table's row for a command byte, or nullptr. */
    static const Row* rowFor (uint8_t command) noexcept;

    bool startUp();
    /** Reads what follows the command, calls its handler and sends the reply, all as the command's entry in
        EngineCommands::all says; false when the link failed. */
    bool serve (const Row&);
    void quitTeardown();
    static void releaseDataFiles (MirvoDataFiles* dataFiles);
    bool readIndex (int16_t& index);
    bool readDroppedFiles();
    static juce::AudioProcessorParameter* parameterAt (MirvoTqAudioProcessor*, int16_t index);

    void getParameterValue (const Call&, Answer&);
    void getParameterTexts (const Call&, Answer&);
    void setState (const Call&, Answer&);
    void getState (const Call&, Answer&);
    void ping (const Call&, Answer&);
    void getProgramName (const Call&, Answer&);
    void getCurrentProgram (const Call&, Answer&);
    void setCurrentProgram (const Call&, Answer&);
    void openEditor (const Call&, Answer&);
    void quit (const Call&, Answer&);
    void closeEditor (const Call&, Answer&);
    void filesDropped (const Call&, Answer&);
    void getSnapshot (const Call&, Answer&);
    static juce::MemoryBlock makeSnapshot (MirvoTqAudioProcessor&);

    static constexpr int snapshotPollMs = 2;

    EngineContext& engine;
    bool quitRequested = false;
};
