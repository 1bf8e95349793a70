#pragma once

#include "EngineThread.h"

/** "ED" for the editor's image pipe: its server. No editor image exists yet, so every request is answered
    with "no new frame". */
class MThreadED : public EngineThread
{
public:
    explicit MThreadED (BridgeGUIApplication& a) : EngineThread ("Mirvo TQ Editor", a) {}
    void run() override;
};
