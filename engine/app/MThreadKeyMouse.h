// MThreadKeyMouse: the engine's input-event reader ("M").
#pragma once

#include "EngineThread.h"

/** Reads input events from the input pipe (dropped until an editor exists to replay them on). */
class MThreadKeyMouse : public EngineThread
{
public:
    explicit MThreadKeyMouse (BridgeGUIApplication& a) : EngineThread ("Mirvo TQ KeyMouse 2", a) {}
    void run() override;
};
