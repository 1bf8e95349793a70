#include "BridgeGUIApplication.h"
#include "EngineProtocol.h"
#include "RemoteInputEvent.h"

void MThreadKeyMouse::run()
{
    auto& channel = app.input;

    while (! threadShouldExit())
    {
        uint8_t marker = 0;
        auto result = channel.read (&marker, 1, 100);

        if (result == EngineChannel::Result::timedOut)
            continue;
        if (result == EngineChannel::Result::failed)
            break;
        if (marker != EngineProtocol::inputEventMarker)
            continue;

        uint8_t event[RemoteInputEvent::wireSize];
        if (! channel.readAll (event, sizeof (event), 1000))
            break;
    }

    if (! threadShouldExit())
        failLink();
}
