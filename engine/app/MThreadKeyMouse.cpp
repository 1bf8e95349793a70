/*
 * Reads marked input events from the pipe and pushes them to the host while it is active, waiting
 * between reads when it is not.
 */
#include "MThreadKeyMouse.h"
#include "engine/link/EngineProtocol.h"
#include "engine/link/RemoteInputEvent.h"
#include "platform/MCrashExit.h"
#include "RemoteEditorHost.h"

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
        // The event is read even when it will be dropped; otherwise its bytes would be taken for
        // markers.
        if (! channel.receive (event, EngineTimeOuts::engineInputEventMs))
            break;

        if (host.isActive())
            host.pushInput (event);
    }

    loopEnded();
}
