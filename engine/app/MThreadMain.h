// MThreadMain: the engine's control-pipe server ("MM"), which also runs the start-up.
#pragma once

#include "EngineContext.h"
#include "EngineThread.h"

class MirvoDataFiles;

/** Start-up, then the control-pipe server. */
class MThreadMain : public EngineThread
{
public:
    MThreadMain (EngineChannel& control, EngineContext& e) : EngineThread ("Mirvo TQ", control), engine (e) {}
    void run() override;

    /** After the quit reply the shell kills the engine; if it never does, the engine quits after this. */
    static constexpr int quitDelayAfterQuitMs = 3000;

private:
    bool startUp();
    /** Serves one command; false when the link failed. quitRequested is set by the quit command. */
    bool serve (uint8_t command, bool& quitRequested);
    void quitTeardown();
    static void releaseDataFiles (MirvoDataFiles* dataFiles);
    bool readIndex (int16_t& index);

    EngineContext& engine;
};
