/*
 * Turns raw fields into typed values for the link's message readers. A typed read fetches exactly
 * sizeof (Value) bytes through the virtual readField and decodes them with a LinkReader, so pipe
 * and memory sources share one decoding path. The sources differ only in how they fetch bytes and
 * what they report as broken.
 */
#include "BridgeFieldReader.h"
#include "wire/EngineChannel.h"
#include "wire/LinkBytes.h"

namespace
{
    /** Reads a field's bytes and decodes them with the link's one little-endian reader. */
    template <typename Value, typename Decode>
    bool readDecoded (BridgeFieldReader& fields, Value& value, int timeOutMs, Decode decode)
    {
        uint8_t bytes[sizeof (Value)];
        if (! fields.readField (bytes, sizeof (bytes), timeOutMs))
            return false;
        LinkReader r (bytes, sizeof (bytes));
        // Assigned only once the whole field has arrived, so a failed read leaves the caller's
        // preset untouched.
        value = decode (r);
        return true;
    }
}

bool BridgeFieldReader::readUint8 (uint8_t& v, int t)   { return readDecoded (*this, v, t, [] (LinkReader& r) { return r.readUint8(); }); }
bool BridgeFieldReader::readInt16 (int16_t& v, int t)   { return readDecoded (*this, v, t, [] (LinkReader& r) { return r.readInt16(); }); }
bool BridgeFieldReader::readInt32 (int32_t& v, int t)   { return readDecoded (*this, v, t, [] (LinkReader& r) { return r.readInt32(); }); }
bool BridgeFieldReader::readInt64 (int64_t& v, int t)   { return readDecoded (*this, v, t, [] (LinkReader& r) { return r.readInt64(); }); }
bool BridgeFieldReader::readFloat32 (float& v, int t)   { return readDecoded (*this, v, t, [] (LinkReader& r) { return r.readFloat32(); }); }
bool BridgeFieldReader::readFloat64 (double& v, int t)  { return readDecoded (*this, v, t, [] (LinkReader& r) { return r.readFloat64(); }); }

bool BridgeFieldReader::FromChannel::readField (void* dest, size_t numBytes, int timeOutMs)
{
    // An empty field succeeds without touching the pipe, so a zero-length payload costs no wait.
    if (numBytes == 0)
        return true;
    const auto result = channel.read (dest, numBytes, timeOutMs);
    // Stays set once a read has failed hard. A time-out returns false but leaves it clear, which
    // is what lets the handshake retry its first byte.
    broken = broken || result == EngineChannel::Result::failed;
    return result == EngineChannel::Result::ok;
}

bool BridgeFieldReader::FromMemory::readField (void* dest, size_t numBytes, int)
{
    return reader.readBytes (dest, numBytes);
}

bool BridgeFieldReader::FromMemory::isBroken() const noexcept
{
    return reader.hasFailed();
}
