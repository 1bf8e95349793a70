// The shell's end of a link with an engine that only runs: what the engine answers comes from a pipe feed
// (FuzzPipeFeed) on the link's control channel, so the shell's own command and reply code runs on it as it
// stands. The link sends commands only while its engine runs.
#pragma once

#include "shell/EngineLink.h"

#include <unistd.h>

class RunningEngineLink
{
public:
    ~RunningEngineLink()   { link.process.kill(); }

    /** Starts the stand-in engine where none runs (a failed command byte kills it, as the shell kills its
        engine) and begins a new generation, so an earlier failure was another engine's. False when it cannot
        be started. */
    bool ready()
    {
        if (! link.process.isRunning()
              && ! link.process.start ({ "/usr/bin/tail", "-f", "/dev/null", "--pid=" + juce::String (getpid()) }))
            return false;
        link.beginGeneration();
        return true;
    }

    EngineLink link;
};
