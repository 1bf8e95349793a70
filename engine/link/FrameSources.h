#pragma once

#include "FrameDecoder.h"

#include <cstring>

/** The image pipe as a frame reply's source. */
class ImagePipeSource : public FrameDecoder::Source
{
public:
    explicit ImagePipeSource (EngineChannel& imagePipe) : channel (imagePipe) {}

    EngineChannel::Result readField (void* dest, size_t numBytes, int timeOutMs) override
    {
        return channel.read (dest, numBytes, timeOutMs);
    }

    bool readPixels (void* dest, size_t numBytes) override   { return channel.readSlices (dest, numBytes); }

private:
    EngineChannel& channel;
};

/** Bytes in memory as a frame reply's source: a field past the end fails (as a broken pipe would), and
    nothing at all left reads as a time-out. */
class MemoryFrameSource : public FrameDecoder::Source
{
public:
    MemoryFrameSource (const void* bytes, size_t size) : data (static_cast<const uint8_t*> (bytes)), remaining (size) {}

    EngineChannel::Result readField (void* dest, size_t numBytes, int) override
    {
        if (remaining == 0)
            return EngineChannel::Result::timedOut;
        return take (dest, numBytes) ? EngineChannel::Result::ok : EngineChannel::Result::failed;
    }

    bool readPixels (void* dest, size_t numBytes) override   { return take (dest, numBytes); }

    size_t getRemaining() const noexcept   { return remaining; }

private:
    bool take (void* dest, size_t numBytes)
    {
        if (numBytes > remaining)
        {
            remaining = 0;
            return false;
        }
        if (numBytes > 0)
            std::memcpy (dest, data, numBytes);
        data += numBytes;
        remaining -= numBytes;
        return true;
    }

    const uint8_t* data;
    size_t remaining;
};
