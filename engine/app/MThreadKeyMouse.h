// MThreadKeyMouse: the engine's input-event reader ("M").
#pragma once

#include "EngineThread.h"

class RemoteEditorHost;

/** The input-pipe server: reads the shell's key and mouse events into the editor host's ring, where the
    editor's replay takes them. Events that arrive with no window, or with the ring full, are dropped. */
class MThreadKeyMouse : public EngineThread
{
public:
    MThreadKeyMouse (EngineChannel& input, RemoteEditorHost& host);
    void run() override;

    static constexpr int idleSleepMs = 500;

private:
    RemoteEditorHost& host;
};
