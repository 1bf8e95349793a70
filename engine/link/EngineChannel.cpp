/*
 * Moves fixed-size fields and sized blocks over a pipe that may transfer fewer bytes than asked. A
 * field has one deadline for all its bytes. A block sends its count as such a field, then its
 * payload in slices, each with its own time-out, under a limit on the number of calls and with a
 * check of the peer before each.
 */
#include "EngineChannel.h"
#include "EngineProtocol.h"
#include "LinkBytes.h"
#include "MMonotonicClock.h"

namespace
{
    using MMonotonicClock::nowMs;

    /** Remaining time of a deadline; always at least 0. */
    int remainingMs (juce::int64 deadline)   { return (int) juce::jmax ((juce::int64) 0, deadline - nowMs()); }
}

EngineChannel::Result EngineChannel::read (void* dest, size_t numBytes, int timeOutMs)
{
    auto* p = static_cast<uint8_t*> (dest);
    size_t done = 0;
    // Shared by all passes: if the first part of a 100 ms read takes 60 ms, 40 ms remain for the
    // rest.
    const auto deadline = nowMs() + timeOutMs;

    while (done < numBytes)
    {
        auto n = pipe.read (p + done, (int) (numBytes - done), remainingMs (deadline));

        if (n < 0)
            return Result::failed;

        done += (size_t) n;

        // With nothing read the stream still stands at the start of the field, so the caller may
        // try again; after a partial read those bytes are gone and a retry would start mid-field.
        if (done < numBytes && nowMs() >= deadline)
            return done == 0 ? Result::timedOut : Result::failed;
    }

    return Result::ok;
}

bool EngineChannel::write (const void* source, size_t numBytes, int timeOutMs)
{
    auto* p = static_cast<const uint8_t*> (source);
    size_t done = 0;
    const auto deadline = nowMs() + timeOutMs;

    while (done < numBytes)
    {
        auto n = pipe.write (p + done, (int) (numBytes - done), remainingMs (deadline));

        if (n < 0)
            return false;

        done += (size_t) n;

        if (done < numBytes && nowMs() >= deadline)
            return false;
    }

    return true;
}

bool EngineChannel::readInt16 (int16_t& value, int timeOutMs)
{
    uint8_t b[2];
    if (! readAll (b, 2, timeOutMs))
        return false;

    LinkReader r (b, 2);
    value = r.readInt16();
    return true;
}

bool EngineChannel::writeInt16 (int16_t value, int timeOutMs)
{
    // Low byte first: 258 travels as 2, 1.
    const uint8_t b[2] = { (uint8_t) value, (uint8_t) ((uint16_t) value >> 8) };
    return write (b, 2, timeOutMs);
}

bool EngineChannel::readSlices (void* dest, size_t numBytes)
{
    auto* p = static_cast<uint8_t*> (dest);
    size_t done = 0;

    // A call that moves nothing still counts, so a stalled peer ends the loop; the number of calls
    // is bounded, not the number of bytes in each.
    for (int call = 0; call < EngineProtocol::maxSliceCalls && done < numBytes; ++call)
    {
        if (! alive())
            return false;

        auto n = pipe.read (p + done, (int) (numBytes - done), EngineProtocol::sliceTimeOutMs);
        if (n < 0)
            return false;

        done += (size_t) n;
    }

    return done == numBytes;
}

bool EngineChannel::writeSlices (const void* source, size_t numBytes)
{
    auto* p = static_cast<const uint8_t*> (source);
    size_t done = 0;

    for (int call = 0; call < EngineProtocol::maxSliceCalls && done < numBytes; ++call)
    {
        // Checked each time, so a dead peer ends the transfer before the remaining calls are
        // waited out.
        if (! alive())
            return false;

        auto n = pipe.write (p + done, (int) (numBytes - done), EngineProtocol::sliceTimeOutMs);
        if (n < 0)
            return false;

        done += (size_t) n;
    }

    return done == numBytes;
}

bool EngineChannel::writeBlock (const void* data, size_t numBytes, int countTimeOutMs, int marker, int markerTimeOutMs)
{
    // The count travels as int32, and a larger size would arrive negative or cut short.
    if (numBytes > (size_t) std::numeric_limits<int32_t>::max())
        return false;

    if (marker >= 0 && ! writeByte ((uint8_t) marker, markerTimeOutMs))
        return false;

    uint8_t count[4];
    // Low byte first, as readInt32 takes it: 1000 travels as 232, 3, 0, 0.
    for (int i = 0; i < 4; ++i)
        count[i] = (uint8_t) ((uint32_t) numBytes >> (8 * i));

    return write (count, 4, countTimeOutMs) && writeSlices (data, numBytes);
}

bool EngineChannel::readBlock (int countTimeOutMs, size_t maxBytes)
{
    uint8_t countBytes[4];
    if (! readAll (countBytes, 4, countTimeOutMs))
        return false;

    LinkReader r (countBytes, 4);
    auto count = r.readInt32();

    // Tested before the resize, so a bad count cannot cause a huge allocation. The payload stays
    // unread in the pipe, so the stream cannot be used further.
    if (count < 0 || (size_t) count > maxBytes)
        return false;

    buffer.resize ((size_t) count);
    // For a count of 0 this succeeds without touching the pipe and leaves buffer empty.
    return readSlices (buffer.data(), buffer.size());
}
