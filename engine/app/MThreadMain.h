// MThreadMain: the engine's control-pipe server ("MM"), which also runs the start-up.
#pragma once

#include "EngineContext.h"
#include "engine/link/ControlReply.h"
#include "EngineThread.h"

class MirvoDataFiles;
class MirvoTQParameter;
class MirvoTqAudioProcessor;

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

    /** Serves one command once its request has been read: calls its handler and sends the reply. False when
        the link failed. */
    using Serve = bool (*) (MThreadMain&, const Call&);

    struct Row
    {
        EngineCommand code;
        Serve serve;
    };

    /** A row whose handler answers with the record its command's entry in EngineCommands::all names, sent
        by this thread through that record. */
    template <EngineCommand code, auto handler>
    static constexpr Row answered();
    /** A row whose handler's own later work sends the reply. */
    template <EngineCommand code, auto handler>
    static constexpr Row answeredLater();

    /** The handler table's row for a command byte, or nullptr. */
    static const Row* rowFor (uint8_t command) noexcept;

    bool startUp();
    /** Reads what follows the command as the command's entry in EngineCommands::all says, then serves it
        by its row; false when the link failed. */
    bool serve (const Row&);
    void quitTeardown();
    static void releaseDataFiles (MirvoDataFiles* dataFiles);
    bool readIndex (int16_t& index);
    bool readDroppedFiles();
    static MirvoTQParameter* parameterAt (MirvoTqAudioProcessor*, int16_t index);

    ValueReply getParameterValue (const Call&);
    TextReply getParameterTexts (const Call&);
    NoReply setState (const Call&);
    StateReply getState (const Call&);
    NoReply ping (const Call&);
    TextReply getProgramName (const Call&);
    NumberReply getCurrentProgram (const Call&);
    NoReply setCurrentProgram (const Call&);
    NoReply openEditor (const Call&);
    void quit (const Call&);
    NoReply closeEditor (const Call&);
    NoReply filesDropped (const Call&);
    SnapshotReply getSnapshot (const Call&);
    static EngineSnapshot makeSnapshot (MirvoTqAudioProcessor&);

    static constexpr int snapshotPollMs = 2;

    EngineContext& engine;
    bool quitRequested = false;
};
