#pragma once

#include "PipedPluginInstance.h"

/** The keep-alive of one link ("MirvoPipe"): a ping every 400 ms on the ping pipe, and the program names
    when the bridge sends a refresh after it. A bridge without pings for 8 s quits by itself. */
class PipedPluginInstance::PingThread : public juce::Thread
{
public:
    explicit PingThread (PipedPluginInstance& owner);
    ~PingThread() override;

    void run() override;

private:
    /** Reads a refresh's size and block and replaces the program names; false when it did not come whole. */
    bool readProgramNames();

    PipedPluginInstance& owner;
};
