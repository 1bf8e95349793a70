#include "EngineThread.h"
#include "BridgeGUIApplication.h"

void EngineThread::failLink()
{
    BridgeGUIApplication::requestQuit();
}

bool EngineThread::nextByte (EngineChannel& channel, uint8_t& byte, int timeOutMs)
{
    while (! threadShouldExit())
    {
        auto result = channel.read (&byte, 1, timeOutMs);

        if (result == EngineChannel::Result::ok)
            return true;
        if (result == EngineChannel::Result::failed)
            return false;
    }

    return false;
}

void EngineThread::loopEnded()
{
    if (! threadShouldExit())
        failLink();
}
