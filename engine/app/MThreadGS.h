#pragma once

#include "EngineThread.h"

/** "GS" for get state: the state-pipe server, which answers each poll with the state when it changed and
    has been at rest 8 s. */
class MThreadGS : public EngineThread
{
public:
    explicit MThreadGS (BridgeGUIApplication& a) : EngineThread ("Mirvo TQ Get State", a) {}
    void run() override;
};
