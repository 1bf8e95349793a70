// MThreadGS: the engine's state-poll server ("MGS").
#pragma once

#include "EngineContext.h"
#include "EngineThread.h"

/** "GS" for get state: the state-pipe server, which answers each poll with the state when it changed and
    has been at rest 8 s. */
class MThreadGS : public EngineThread
{
public:
    MThreadGS (EngineChannel& state, EngineContext& e) : EngineThread ("Mirvo TQ Get State", state), engine (e) {}
    void run() override;

private:
    EngineContext& engine;
};
