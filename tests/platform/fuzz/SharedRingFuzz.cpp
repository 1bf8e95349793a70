// The shared-memory pipe's file as the other process may leave it: a header the opener checks, and ring
// control words that may hold anything and change between any two steps. Every take and put must either
// move bytes within the ring or report a broken ring, never touch memory outside it.
#include "platform/MSharedPipe.h"

#include <cstring>
#include <vector>

namespace
{
    constexpr uint32_t capacity = 64;

    /** Bytes of the input, taken in order; zeros once it runs out. */
    struct Input
    {
        const uint8_t* data;
        size_t size, at = 0;
        uint8_t byte()      { return at < size ? data[at++] : 0; }
        uint32_t word()     { uint32_t v = 0; for (int i = 0; i < 4; ++i) v |= (uint32_t) byte() << (8 * i); return v; }
        bool more() const   { return at < size; }
    };
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    Input in { data, size };

    // The header as an opener reads it.
    MSharedPipe::Header header {};
    std::vector<uint8_t> headerBytes (sizeof (header));
    for (auto& b : headerBytes)
        b = in.byte();
    std::memcpy (static_cast<void*> (&header), headerBytes.data(), sizeof (header));
    (void) MSharedPipe::isUsableHeader (header, (int64_t) in.word());

    // One ring whose control words start as the input says, with an end attached to them.
    MSharedRing::Control control {};
    std::vector<uint8_t> controlBytes (sizeof (control));
    for (auto& b : controlBytes)
        b = in.byte();
    std::memcpy (static_cast<void*> (&control), controlBytes.data(), sizeof (control));
    std::vector<uint8_t> ring (capacity), buffer (2 * capacity);
    MSharedRing end;
    end.attach (&control, ring.data(), capacity);

    auto* words = reinterpret_cast<std::atomic<uint32_t>*> (&control);
    const size_t numWords = sizeof (control) / sizeof (uint32_t);
    while (in.more())
    {
        const uint8_t op = in.byte();
        const uint32_t n = (uint32_t) (op >> 2) % (2 * capacity);
        switch (op & 3)
        {
            case 0: (void) end.take (buffer.data(), n); break;
            case 1: (void) end.put (buffer.data(), n); break;
            case 2: (void) end.hasData(); (void) end.hasRoom(); break;
            default: words[in.byte() % numWords].store (in.word()); break;   // the other end's doing
        }
    }
    return 0;
}
