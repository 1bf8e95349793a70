#include "BlockReplyReader.h"
#include "wire/LinkBytes.h"
#include "wire/LinkScalar.h"

void BlockReplyReader::expect (int64_t sentAtMs, int numChannels, int numSamples) noexcept
{
    owed = true;
    sentAt = sentAtMs;
    channels = numChannels;
    samples = numSamples;
    headerBytes = payloadBytes = 0;
}

BlockReplyReader::Result BlockReplyReader::readUntil (EngineChannel& channel, int64_t endUs, size_t maxBytes)
{
    if (! owed)
        return Result::complete;

    for (;;)
    {
        // Whole milliseconds, rounded down: the wait never runs past its deadline (a wake-up is late enough
        // by itself on a busy machine).
        const auto leftUs = endUs - nowUs();
        const int waitMs = leftUs <= 0 ? 0 : (int) (leftUs / 1000);

        int n;
        if (headerBytes < sizeof (header))
        {
            n = channel.readSome (header + headerBytes, sizeof (header) - headerBytes, waitMs);
            if (n > 0)
            {
                headerBytes += (size_t) n;
                if (headerBytes == sizeof (header))
                {
                    // The marker is taken as it comes (any value); the count is the format's.
                    LinkReader r (header + 1, sizeof (header) - 1);
                    BlockCount count;
                    if (! count.read (r) || count.value < 0 || (size_t) count.value > maxBytes)
                        return Result::failed;
                    channel.buffer.resize ((size_t) count.value);
                }
            }
        }
        else
        {
            n = channel.readSome (channel.buffer.data() + payloadBytes, channel.buffer.size() - payloadBytes, waitMs);
            if (n > 0)
                payloadBytes += (size_t) n;
        }

        if (n < 0)
            return Result::failed;

        if (headerBytes == sizeof (header) && payloadBytes == channel.buffer.size())
        {
            owed = false;
            return Result::complete;
        }

        if (n == 0 && leftUs <= 0)
            return Result::pending;
    }
}
