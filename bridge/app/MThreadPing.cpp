/*
 * Asks the program to quit when the engine has been silent for too long. Silence is counted from
 * the thread's start, so the engine has the full time to send its first ping.
 */
#include "MThreadPing.h"
#include "bridge/link/BridgeProtocol.h"
#include "platform/MCrashExit.h"

using namespace BridgeTimeOuts;

MThreadPing::MThreadPing (EngineChannel& c, BridgeThreadOwner& o) : juce::Thread ("MirvoBridgeP"), channel (c), owner (o) {}

void MThreadPing::run()
{
    MCrashExit::prepareThread();
    auto lastPing = juce::Time::getMillisecondCounter();

    while (! threadShouldExit())
    {
        uint8_t byte = 0;
        // A time-out, a failed link and a wrong byte all count as silence.
        if (channel.read (&byte, 1, bridgePingReadMs) == EngineChannel::Result::ok && byte == BridgeProtocol::pingByte)
            lastPing = juce::Time::getMillisecondCounter();

        if (wait (bridgePingSleepMs))
            continue;   // woken: told to exit

        // The unsigned difference stays right when the counter wraps: from 4294967000 to 200 it
        // gives 496 ms.
        if (juce::Time::getMillisecondCounter() - lastPing > (juce::uint32) bridgeNoPingQuitMs)
        {
            owner.requestQuit();
            return;
        }
    }
}
