#pragma once

#include "platform/MMonotonicClock.h"
#include "wire/EngineChannel.h"

#include <cstdint>

/** Takes in one block reply (marker byte, int32 count, payload into the channel's buffer) in as many steps as
    it needs: a wait that runs out keeps what has arrived, and the next call goes on from there.

    This is what keeps the audio pipe in step when the host's audio thread stops waiting for a late reply:
    the reply is still owed, and it is read (and dropped) before another block message goes out. Every reply
    answers exactly one message in order, and at most one message is ever unanswered, so the reply that
    follows is the next message's. The link format stays as it is. */
class BlockReplyReader
{
public:
    enum class Result { complete, pending, failed };

    /** A message of that many channels and samples has gone out at that time (ms): its reply is expected. */
    void expect (int64_t sentAtMs, int numChannels, int numSamples) noexcept;
    /** Forgets the reply (the link is replaced). */
    void reset() noexcept                           { owed = false; }

    bool isOwed() const noexcept                    { return owed; }
    /** When the owed reply's message went out, and its layout (what the reply's layout follows). */
    int64_t sentAtMs() const noexcept               { return sentAt; }
    int getNumChannels() const noexcept             { return channels; }
    int getNumSamples() const noexcept              { return samples; }

    /** Goes on reading the owed reply until endUs (CLOCK_MONOTONIC microseconds; at or before now: takes
        only what has come). complete: the payload is in the channel's buffer and nothing is owed; failed:
        a dead peer, a hard error or a count outside the format (the link must be replaced). */
    Result readUntil (EngineChannel& channel, int64_t endUs, size_t maxBytes);

    static int64_t nowUs() noexcept   { return MMonotonicClock::nowUs(); }

private:
    bool owed = false;
    int64_t sentAt = 0;
    int channels = 0, samples = 0;
    uint8_t header[5] {};
    size_t headerBytes = 0, payloadBytes = 0;
};
