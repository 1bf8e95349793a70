#include "BridgeGUIApplication.h"
#include "MCrashExit.h"
#include "EngineProtocol.h"
#include "RemoteInputEvent.h"

void MThreadKeyMouse::run()
{
    MCrashExit::prepareThread();
    auto& channel = app.input;
    uint8_t marker = 0;

    while (nextByte (channel, marker, 100))
    {
        if (marker != EngineProtocol::inputEventMarker)
            continue;

        uint8_t event[RemoteInputEvent::wireSize];
        if (! channel.readAll (event, sizeof (event), 1000))
            break;
    }

    loopEnded();
}
