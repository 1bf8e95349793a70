#include "MThreadKeyMouse.h"
#include "EngineProtocol.h"
#include "MCrashExit.h"
#include "RemoteEditorHost.h"
#include "RemoteInputEvent.h"

MThreadKeyMouse::MThreadKeyMouse (EngineChannel& input, RemoteEditorHost& editorHost)
    : EngineThread ("Mirvo TQ KeyMouse 2", input), host (editorHost)
{
}

void MThreadKeyMouse::run()
{
    MCrashExit::prepareThread();
    host.requestInputReset();
    uint8_t marker = 0;

    for (;;)
    {
        if (! host.isActive() && ! threadShouldExit())
            wait (idleSleepMs);

        if (! nextByte (marker, EngineTimeOuts::engineInputMarkerWaitMs))
            break;

        if (marker != EngineProtocol::inputEventMarker)
            continue;

        RemoteInputEvent event;
        if (! channel.receive (event, EngineTimeOuts::engineInputEventMs))
            break;

        if (host.isActive())
            host.pushInput (event);
    }

    loopEnded();
}
