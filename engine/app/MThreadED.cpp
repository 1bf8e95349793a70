#include "MThreadED.h"
#include "MCrashExit.h"
#include "EngineProtocol.h"
#include "FrameReply.h"

void MThreadED::run()
{
    MCrashExit::prepareThread();
    uint8_t request = 0xff;

    while (nextByte (request, EngineTimeOuts::engineFrameRequestWaitMs))
    {
        if (request != EngineProtocol::frameRequest)
            continue;

        // Loading done, no new frame. Frame writes are not tested: a broken image pipe shows up on the
        // next read.
        channel.send (FrameReply {}, EngineTimeOuts::engineLoadingReplyMs + EngineTimeOuts::engineFrameWidthMs);
    }

    loopEnded();
}
