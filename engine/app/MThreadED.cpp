#include "BridgeGUIApplication.h"
#include "EngineProtocol.h"

void MThreadED::run()
{
    auto& channel = app.image;

    while (! threadShouldExit())
    {
        uint8_t request = 0xff;
        auto result = channel.read (&request, 1, 1000);

        if (result == EngineChannel::Result::timedOut)
            continue;
        if (result == EngineChannel::Result::failed)
            break;
        if (request != EngineProtocol::frameRequest)
            continue;

        // Loading done (-100), no new frame (width 0). Frame writes are not tested: a broken image pipe
        // shows up on the next read.
        channel.writeInt16 (-100, 6000);
        channel.writeInt16 (0, 2000);
    }

    if (! threadShouldExit())
        failLink();
}
