#pragma once

#include "MNamedPipe.h"

#include <functional>
#include <vector>

/** One pipe of the shell–engine link with its buffer, and the field and block transfers both ends use.

    Fixed-size fields move whole or not at all within their time-out; a field that arrives only in part
    breaks the link (the caller gives up on the pipe), so the stream is never left shifted. */
class EngineChannel
{
public:
    enum class Result { ok, timedOut, failed };

    MNamedPipe pipe;
    /** Send or receive buffer of blocks; keeps its capacity between messages. */
    std::vector<uint8_t> buffer;
    /** Tested before every slice of a block (the shell: is the engine process still alive). */
    std::function<bool()> peerAlive;

    /** Reads exactly numBytes within timeOutMs. timedOut: nothing arrived; failed: a hard error, a dead
        peer, or only part of the field arrived. */
    Result read (void* dest, size_t numBytes, int timeOutMs);
    /** Writes exactly numBytes within timeOutMs; anything less is a failure. */
    bool write (const void* source, size_t numBytes, int timeOutMs);

    /** A read that must succeed: true only for ok. */
    bool readAll (void* dest, size_t numBytes, int timeOutMs)  { return read (dest, numBytes, timeOutMs) == Result::ok; }

    bool readInt16 (int16_t& value, int timeOutMs);
    bool writeInt16 (int16_t value, int timeOutMs);
    bool writeByte (uint8_t value, int timeOutMs)    { return write (&value, 1, timeOutMs); }

    /** Sized block: optional marker byte, int32 count, then the bytes in 400 ms slices, at most 100 calls. */
    bool writeBlock (const void* data, size_t numBytes, int countTimeOutMs, int marker = -1, int markerTimeOutMs = 100);
    bool writeBuffer (int countTimeOutMs, int marker = -1)   { return writeBlock (buffer.data(), buffer.size(), countTimeOutMs, marker); }

    /** Reads a sized block into buffer. A negative count or one above maxBytes fails. */
    bool readBlock (int countTimeOutMs, size_t maxBytes);

    /** The payload part of a block alone (slices, at most 100 calls). */
    bool readSlices (void* dest, size_t numBytes);
    bool writeSlices (const void* source, size_t numBytes);

private:
    bool alive() const   { return ! peerAlive || peerAlive(); }
};
