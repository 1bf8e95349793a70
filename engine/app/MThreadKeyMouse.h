// MThreadKeyMouse: the engine's input-event reader ("M").
#pragma once

#include "EngineThread.h"

/** The input-pipe server: reads the editor's key and mouse events (dropped until an editor exists to
    replay them on). */
class MThreadKeyMouse : public EngineThread
{
public:
    explicit MThreadKeyMouse (EngineChannel& input) : EngineThread ("Mirvo TQ KeyMouse 2", input) {}
    void run() override;
};
