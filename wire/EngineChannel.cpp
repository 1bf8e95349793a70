/*
 * Moves fields, strings and counted blocks over a pipe. Small reads go through the inbox, which
 * may pick up bytes of later fields, so each read method empties it with takePending before it
 * turns to the pipe; otherwise bytes would arrive out of order. read works against one deadline,
 * while readSlices and writeSlices allow a limited number of timed calls for long payloads. The
 * buffers are shared between calls without a lock here, and a block read by readBlock stays in
 * buffer until the next one.
 */
#include "EngineChannel.h"
#include "LinkLimits.h"
#include "LinkScalar.h"
#include "platform/MMonotonicClock.h"

#include <cstring>
#include <limits>

namespace
{
    /** Reads taken straight into the destination from this size on, past the inbox. */
    constexpr size_t inboxBytes = (size_t) 1 << 16;
}

EngineChannel::EngineChannel()
{
    inbox.resize (inboxBytes);
}

void EngineChannel::reserve (size_t numBytes)
{
    buffer.reserve (numBytes);
    // Larger payloads are never copied into frame, hence the cap. The 5 extra bytes are for the
    // marker and the count in front of the payload.
    frame.reserve (juce::jmin (numBytes, maxFramedBytes) + 5);
    scratch.reserve (64);
}

// Hands out at most what is buffered and never waits. With 10 bytes pending, a request for 4 moves
// inboxStart to 4; a request for 10 then returns 6 and rewinds both positions to 0.
size_t EngineChannel::takePending (uint8_t* dest, size_t numBytes) noexcept
{
    const auto n = juce::jmin (numBytes, inboxEnd - inboxStart);
    if (n > 0)
    {
        std::memcpy (dest, inbox.data() + inboxStart, n);
        inboxStart += n;
    }
    if (inboxStart == inboxEnd)
        inboxStart = inboxEnd = 0;
    return n;
}

int EngineChannel::fill (int timeOutMs)
{
    if (inboxStart == inboxEnd)
        inboxStart = inboxEnd = 0;

    // The callers drain the inbox before they call fill, so both positions are 0 by now and the
    // whole inbox is free.
    const auto room = inbox.size() - inboxEnd;
    const int n = pipe.readSome (inbox.data() + inboxEnd, (int) room, timeOutMs);
    if (n > 0)
        inboxEnd += (size_t) n;
    return n;
}

// All passes share one deadline, so a sender that trickles bytes can't stretch the wait. timedOut
// promises that nothing was consumed and the caller may try again. A time-out after some bytes is
// failed, because those bytes have left the stream and a new read would start in the middle of the
// field.
EngineChannel::Result EngineChannel::read (void* dest, size_t numBytes, int timeOutMs)
{
    auto* p = static_cast<uint8_t*> (dest);
    size_t done = takePending (p, numBytes);
    const MMonotonicClock::Deadline deadline (timeOutMs);

    while (done < numBytes)
    {
        const auto remaining = deadline.remainingMs();
        int n;

        // Large fields go straight to their place; small ones through the inbox, with whatever follows them.
        if (numBytes - done >= inbox.size() / 2)
        {
            // The limit is half of 65536. With 40000 bytes missing the read goes straight to dest;
            // if 10000 of them arrive, the remaining 30000 go through the inbox.
            n = pipe.read (p + done, (int) juce::jmin (numBytes - done, (size_t) std::numeric_limits<int>::max()), remaining);
            if (n > 0)
                done += (size_t) n;
        }
        else
        {
            n = fill (remaining);
            if (n > 0)
                done += takePending (p + done, numBytes - done);
        }

        if (n < 0)
            return Result::failed;

        if (done < numBytes && deadline.remainingMs() == 0)
            return done == 0 ? Result::timedOut : Result::failed;
    }

    return Result::ok;
}

// Returns buffered bytes at once, even if fewer than maxBytes, and waits for the pipe only when
// there are none. 0 means that nothing came in time, -1 that the pipe failed.
int EngineChannel::readSome (void* dest, size_t maxBytes, int timeOutMs)
{
    auto* p = static_cast<uint8_t*> (dest);
    if (maxBytes == 0)
        return 0;

    if (const auto n = takePending (p, maxBytes); n > 0)
        return (int) n;

    if (maxBytes >= inbox.size() / 2)
        return pipe.readSome (p, (int) juce::jmin (maxBytes, (size_t) std::numeric_limits<int>::max()), timeOutMs);

    if (fill (timeOutMs) < 0)
        return -1;
    return (int) takePending (p, maxBytes);
}

bool EngineChannel::write (const void* source, size_t numBytes, int timeOutMs)
{
    if (numBytes > (size_t) std::numeric_limits<int>::max())
        return false;

    // A partial write counts as failure, and the caller doesn't learn how much went out.
    return pipe.write (source, (int) numBytes, timeOutMs) == (int) numBytes;
}

// Limited by the number of calls, not by one deadline: the pipe waits add up to about
// maxSliceCalls times sliceTimeOutMs. A call that brings nothing uses up a turn but isn't an
// error. Zero bytes succeed without touching the pipe.
bool EngineChannel::readSlices (void* dest, size_t numBytes)
{
    auto* p = static_cast<uint8_t*> (dest);
    size_t done = takePending (p, numBytes);

    for (int call = 0; call < LinkLimits::maxSliceCalls && done < numBytes; ++call)
    {
        const auto left = numBytes - done;
        int n;

        if (left >= inbox.size() / 2)
        {
            n = pipe.read (p + done, (int) juce::jmin (left, (size_t) std::numeric_limits<int>::max()),
                           LinkLimits::sliceTimeOutMs);
            if (n > 0)
                done += (size_t) n;
        }
        else
        {
            n = fill (LinkLimits::sliceTimeOutMs);
            if (n > 0)
                done += takePending (p + done, left);
        }

        if (n < 0)
            return false;
    }

    return done == numBytes;
}

bool EngineChannel::writeSlices (const void* source, size_t numBytes)
{
    auto* p = static_cast<const uint8_t*> (source);
    size_t done = 0;

    for (int call = 0; call < LinkLimits::maxSliceCalls && done < numBytes; ++call)
    {
        const auto n = pipe.write (p + done, (int) juce::jmin (numBytes - done, (size_t) std::numeric_limits<int>::max()),
                                   LinkLimits::sliceTimeOutMs);
        if (n < 0)
            return false;

        // n may be 0 after a time-out; the loop then offers the same bytes again until the calls
        // run out.
        done += (size_t) n;
    }

    return done == numBytes;
}

bool EngineChannel::writeBlock (const void* data, size_t numBytes, int countTimeOutMs, int marker, int markerTimeOutMs)
{
    // The count travels as a signed 32-bit number, so a larger size would reach the reader as a
    // wrong or negative count.
    if (numBytes > (size_t) std::numeric_limits<int32_t>::max())
        return false;

    {
        LinkWriter w (frame);
        if (marker >= 0)
            w.writeUint8 ((uint8_t) marker);
        BlockCount { (int32_t) numBytes }.write (w);
    }

    const auto headerBytes = frame.size();
    const int headerTimeOutMs = countTimeOutMs + (marker >= 0 ? markerTimeOutMs : 0);

    // A big payload is sent straight from data after its header, which saves copying it into
    // frame. Exactly maxFramedBytes still takes the single write below.
    if (numBytes > maxFramedBytes)
        return write (frame.data(), headerBytes, headerTimeOutMs) && writeSlices (data, numBytes);

    // Header and payload in one write: the reader wakes once, for the whole message.
    {
        LinkWriter w (frame, true);
        w.writeBytes (data, numBytes);
    }

    const int n = pipe.write (frame.data(), (int) frame.size(), headerTimeOutMs + LinkLimits::sliceTimeOutMs);
    // The header has to go out within this first write; the payload may lag behind. With a 5-byte
    // header and 100 payload bytes, a write of 50 leaves 55 for writeSlices, while one of 3 fails.
    if (n < (int) headerBytes)
        return false;

    return writeSlices (frame.data() + n, frame.size() - (size_t) n);
}

bool EngineChannel::receive (EngineString& text, int timeOutMs)
{
    LinkInt16 count;
    // Checked before the size is used: a count of -1 cast to size_t would ask for an enormous
    // buffer. timeOutMs applies to the count and to the bytes separately, so the call can take
    // about twice as long.
    if (! receive (count, timeOutMs) || count.value < 0 || count.value > LinkLimits::maxStringBytes)
        return false;

    // The count once more in front of the bytes, so the one reader of the format decodes them.
    LinkWriter w (scratch);
    count.write (w);
    // The zeros give scratch its full length, so that the read below can overwrite them in place
    // behind the count.
    w.writeZeros ((size_t) count.value);
    if (count.value > 0 && ! readAll (scratch.data() + LinkInt16::wireSize, (size_t) count.value, timeOutMs))
        return false;

    LinkReader r (scratch);
    return text.read (r);
}

bool EngineChannel::readBlock (int countTimeOutMs, size_t maxBytes)
{
    BlockCount count;
    if (! receive (count, countTimeOutMs))
        return false;

    // The peer chooses the count, so it is held against the caller's limit before buffer grows to
    // it.
    if (count.value < 0 || (size_t) count.value > maxBytes)
        return false;

    buffer.resize ((size_t) count.value);
    // countTimeOutMs covers just the count; the payload gets the slice limits. After a false from
    // here, buffer already has the new size but may be filled only in part.
    return readSlices (buffer.data(), buffer.size());
}
