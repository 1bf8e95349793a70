#pragma once

#include <cstddef>
#include <cstdint>

class LinkWriter;
class LinkReader;

/** The engine's answer to a frame request on the image pipe: int16 loading state, then int16 frame width.
    This engine has no editor frames yet, so it always answers "loading done" with no frame (width 0). */
struct FrameReply
{
    static constexpr size_t wireSize = 4;
    static constexpr int16_t loadingDone = -100;

    int16_t loading = loadingDone;
    int16_t width = 0;

    void write (LinkWriter&) const;
    bool read (LinkReader&);
};
