// MThreadED: the engine's editor-image server ("ED").
#pragma once

#include "EngineThread.h"
#include "FrameDiff.h"

#include <atomic>
#include <vector>

class RemoteEditorHost;

/** "ED" for the editor's image pipe: answers each frame request with the rows of the host's newest frame
    that differ from the last frame sent, or with "no new frame". */
class MThreadED : public EngineThread
{
public:
    MThreadED (EngineChannel& image, RemoteEditorHost& host);
    void run() override;

    /** The shell dropped its image (it closed its editor): the next frame goes whole. Any thread; the
        previous frame is reset on this thread, before the next frame is compared. */
    void forgetPreviousFrame() noexcept   { forgetRequested = true; }

    /** One reply, written into reply: the next frame's changed rows, or no frame. Exposed for the tests
        and the benchmark, which call it on their own thread. */
    void buildReply (std::vector<uint8_t>& reply);

    static constexpr int idleSleepMs = 100;

private:
    RemoteEditorHost& host;
    FrameDiff diff;
    std::atomic<bool> forgetRequested { false };
};
