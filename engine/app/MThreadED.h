// MThreadED: the engine's editor-image server ("ED").
#pragma once

#include "EngineThread.h"

/** "ED" for the editor's image pipe: its server. No editor image exists yet, so every request is answered
    with "no new frame". */
class MThreadED : public EngineThread
{
public:
    explicit MThreadED (EngineChannel& image) : EngineThread ("Mirvo TQ Editor", image) {}
    void run() override;
};
