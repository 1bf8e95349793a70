#pragma once

#include "EngineString.h"
#include "LinkBytes.h"
#include "platform/MLinkPipe.h"

#include <vector>

/** One pipe of the shell–engine link with its buffers, and the field, record and block transfers both ends
    use.

    Fixed-size fields move whole or not at all within their time-out; a field that arrives only in part
    breaks the link (the caller gives up on the pipe), so the stream is never left shifted.

    Reads are buffered: each wait takes in everything that has arrived (a whole message mostly comes in
    with one read), and what belongs to the next message stays for the next read. Writes go out with one
    write per message. */
class EngineChannel
{
public:
    enum class Result { ok, timedOut, failed };

    EngineChannel();

    /** A FIFO pair unless the link's definition of its pipes makes it shared memory (EnginePipes). */
    MLinkPipe pipe;
    /** Payload of the last block read, or bytes to send as a block; keeps its capacity between messages. */
    std::vector<uint8_t> buffer;

    /** Makes room for messages of up to numBytes, so that later transfers do not allocate. */
    void reserve (size_t numBytes);

    /** Forgets bytes read ahead (for a pipe that was recreated or is being resynchronised). */
    void discardPending() noexcept   { inboxStart = inboxEnd = 0; }
    /** Bytes read ahead that no read has taken yet. */
    size_t getNumPending() const noexcept   { return inboxEnd - inboxStart; }

    /** Reads exactly numBytes within timeOutMs. timedOut: nothing arrived; failed: a hard error, a dead
        peer, or only part of the field arrived. */
    Result read (void* dest, size_t numBytes, int timeOutMs);
    /** Reads what has come, up to maxBytes: what was read ahead, else what arrives within timeOutMs (0 does
        not wait). Returns the bytes taken (0 when none came), -1 on a hard error or a dead peer. For a
        reader that takes a message in steps across several waits, so no part is lost when one runs out. */
    int readSome (void* dest, size_t maxBytes, int timeOutMs);
    /** Writes exactly numBytes within timeOutMs, with one write; anything less is a failure. */
    bool write (const void* source, size_t numBytes, int timeOutMs);

    /** A read that must succeed: true only for ok. */
    bool readAll (void* dest, size_t numBytes, int timeOutMs)  { return read (dest, numBytes, timeOutMs) == Result::ok; }
    bool writeByte (uint8_t value, int timeOutMs)    { return write (&value, 1, timeOutMs); }

    /** Sends one record (anything with write (LinkWriter&) const) with one write. */
    template <typename Record>
    bool send (const Record& record, int timeOutMs)
    {
        LinkWriter w (scratch);
        record.write (w);
        return write (scratch.data(), scratch.size(), timeOutMs);
    }

    /** Receives one fixed-size record (Record::wireSize bytes, then Record::read). */
    template <typename Record>
    bool receive (Record& record, int timeOutMs)
    {
        uint8_t bytes[Record::wireSize];
        if (! readAll (bytes, sizeof (bytes), timeOutMs))
            return false;
        LinkReader r (bytes, sizeof (bytes));
        return record.read (r);
    }

    /** Receives a text: its int16 count, then the bytes, each within timeOutMs. */
    bool receive (EngineString& text, int timeOutMs);

    /** Sized block: optional marker byte, int32 count, then the bytes (in 400 ms slices, at most 100
        calls). A block that fits goes out with one write; the marker's and the count's time-outs both
        apply to that first write. */
    bool writeBlock (const void* data, size_t numBytes, int countTimeOutMs, int marker = -1, int markerTimeOutMs = 100);
    bool writeBuffer (int countTimeOutMs, int marker = -1, int markerTimeOutMs = 100)
    {
        return writeBlock (buffer.data(), buffer.size(), countTimeOutMs, marker, markerTimeOutMs);
    }

    /** Reads a sized block (count, then payload) into buffer. A negative count or one above maxBytes fails. */
    bool readBlock (int countTimeOutMs, size_t maxBytes);

    /** The payload part of a block alone (slices, at most 100 calls). */
    bool readSlices (void* dest, size_t numBytes);
    bool writeSlices (const void* source, size_t numBytes);

    /** Largest block that is copied behind its header to go out with one write. */
    static constexpr size_t maxFramedBytes = (size_t) 1 << 16;

private:
    /** Copies up to numBytes of what was read ahead; returns how many. */
    size_t takePending (uint8_t* dest, size_t numBytes) noexcept;
    /** Waits up to timeOutMs for more bytes and reads all that has arrived into the inbox. -1 on failure. */
    int fill (int timeOutMs);

    std::vector<uint8_t> inbox, frame, scratch;
    size_t inboxStart = 0, inboxEnd = 0;
};
