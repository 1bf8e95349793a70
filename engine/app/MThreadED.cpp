#include "BridgeGUIApplication.h"
#include "MCrashExit.h"
#include "EngineProtocol.h"

void MThreadED::run()
{
    MCrashExit::prepareThread();
    auto& channel = app.image;
    uint8_t request = 0xff;

    while (nextByte (channel, request, 1000))
    {
        if (request != EngineProtocol::frameRequest)
            continue;

        // Loading done (-100), no new frame (width 0). Frame writes are not tested: a broken image pipe
        // shows up on the next read.
        channel.writeInt16 (-100, 6000);
        channel.writeInt16 (0, 2000);
    }

    loopEnded();
}
