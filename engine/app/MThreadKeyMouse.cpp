#include "MThreadKeyMouse.h"
#include "MCrashExit.h"
#include "EngineProtocol.h"
#include "RemoteInputEvent.h"

void MThreadKeyMouse::run()
{
    MCrashExit::prepareThread();
    uint8_t marker = 0;

    while (nextByte (marker, EngineTimeOuts::engineInputMarkerWaitMs))
    {
        if (marker != EngineProtocol::inputEventMarker)
            continue;

        // Dropped until an editor exists to replay it on.
        RemoteInputEvent event;
        if (! channel.receive (event, EngineTimeOuts::engineInputEventMs))
            break;
    }

    loopEnded();
}
