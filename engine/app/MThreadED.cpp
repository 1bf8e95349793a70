#include "MThreadED.h"
#include "engine/link/EngineProtocol.h"
#include "engine/link/FrameEncoder.h"
#include "engine/link/FrameReply.h"
#include "platform/MCrashExit.h"
#include "RemoteEditorHost.h"

MThreadED::MThreadED (EngineChannel& image, RemoteEditorHost& editorHost)
    : EngineThread ("Mirvo TQ Editor", image), host (editorHost)
{
}

void MThreadED::buildReply (std::vector<uint8_t>& reply)
{
    if (forgetRequested.exchange (false))
        diff.forgetPrevious();

    FrameEncoder encoder (reply);
    const auto* frame = host.isActive() ? host.getReadyFrame() : nullptr;

    if (frame == nullptr)
    {
        encoder.writeNoFrame();
        return;
    }

    diff.encode (*frame, encoder, host.getReadyRows());
    host.frameSent();
}

void MThreadED::run()
{
    MCrashExit::prepareThread();
    uint8_t request = 0xff;

    for (;;)
    {
        if (! host.isActive() && ! threadShouldExit())
            wait (idleSleepMs);

        if (! nextByte (request, EngineTimeOuts::engineFrameRequestWaitMs))
            break;

        if (request != EngineProtocol::frameRequest)
            continue;

        // The shell shows frames (also after a close that only resynchronised its image): the editor's
        // timer renders them.
        host.showFrames (true);

        // The reply goes out with one write. Frame writes are not tested: a broken image pipe shows up on
        // the next read.
        buildReply (channel.buffer);
        const bool rows = channel.buffer.size() > FrameReply::wireSize;
        channel.write (channel.buffer.data(), channel.buffer.size(),
                       rows ? EngineTimeOuts::engineFrameRowMs
                            : EngineTimeOuts::engineLoadingReplyMs + EngineTimeOuts::engineFrameWidthMs);
    }

    loopEnded();
}
