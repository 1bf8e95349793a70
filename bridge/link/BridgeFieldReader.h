#pragma once

#include <cstddef>
#include <cstdint>

class EngineChannel;
class LinkReader;

/** Where the readers of the bridge link take their fields from: a pipe (each field within its own time-out)
    or bytes in memory (the tests and fuzz targets). Messages on this link carry no length in front, so
    they are read field by field; a field that does not arrive whole fails the message. */
class BridgeFieldReader
{
public:
    virtual ~BridgeFieldReader() = default;

    /** Reads exactly numBytes within timeOutMs; false when they did not all arrive (dest may then hold part
        of them). */
    virtual bool readField (void* dest, size_t numBytes, int timeOutMs) = 0;

    /** True once a read failed for another reason than nothing arriving in time (the peer has gone, a field
        came in part): waiting longer cannot help. */
    virtual bool isBroken() const noexcept = 0;

    bool readUint8 (uint8_t&, int timeOutMs);
    bool readInt16 (int16_t&, int timeOutMs);
    bool readInt32 (int32_t&, int timeOutMs);
    bool readInt64 (int64_t&, int timeOutMs);
    bool readFloat32 (float&, int timeOutMs);
    bool readFloat64 (double&, int timeOutMs);

    /** Fields from a pipe: a time-out or a part of a field fails, and so does a hard error. */
    class FromChannel;
    /** Fields from memory: the time-outs do not apply; running past the end fails. */
    class FromMemory;
};

class BridgeFieldReader::FromChannel final : public BridgeFieldReader
{
public:
    explicit FromChannel (EngineChannel& c) noexcept : channel (c) {}
    bool readField (void* dest, size_t numBytes, int timeOutMs) override;
    bool isBroken() const noexcept override   { return broken; }

private:
    EngineChannel& channel;
    bool broken = false;
};

class BridgeFieldReader::FromMemory final : public BridgeFieldReader
{
public:
    explicit FromMemory (LinkReader& r) noexcept : reader (r) {}
    bool readField (void* dest, size_t numBytes, int timeOutMs) override;
    bool isBroken() const noexcept override;

private:
    LinkReader& reader;
};
