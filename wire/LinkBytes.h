#pragma once

#include <juce_core/juce_core.h>
#include <cstdint>
#include <vector>

/** Explicit-width little-endian fields into and out of memory: the one encoding of every link message.
    The reader never runs past its end: a field that does not fit sets the failed flag and reads as 0. */
class LinkWriter
{
public:
    /** Writes into target from its start (append: from its end). Clearing keeps the vector's capacity, so a
        reused buffer does not allocate once it is large enough. */
    explicit LinkWriter (std::vector<uint8_t>& target, bool append = false);

    void writeUint8 (uint8_t v);
    void writeBool (bool v)             { writeUint8 (v ? 1 : 0); }
    void writeInt16 (int16_t v);
    void writeUint16 (uint16_t v);
    void writeInt32 (int32_t v);
    void writeInt64 (int64_t v);
    void writeFloat32 (float v);
    void writeFloat64 (double v);
    void writeBytes (const void* data, size_t numBytes);
    void writeZeros (size_t numBytes);

    size_t getPosition() const noexcept  { return block.size(); }

private:
    uint8_t* grab (size_t numBytes);

    std::vector<uint8_t>& block;
};

class LinkReader
{
public:
    LinkReader (const void* data, size_t size) noexcept;
    explicit LinkReader (const std::vector<uint8_t>& block) noexcept : LinkReader (block.data(), block.size()) {}
    explicit LinkReader (const juce::MemoryBlock& block) noexcept : LinkReader (block.getData(), block.getSize()) {}

    uint8_t readUint8();
    bool readBool()                     { return readUint8() != 0; }
    int16_t readInt16();
    uint16_t readUint16();
    int32_t readInt32();
    int64_t readInt64();
    float readFloat32();
    double readFloat64();
    /** Copies numBytes, or fails (and copies nothing) when fewer remain. */
    bool readBytes (void* dest, size_t numBytes);
    /** Returns a pointer to the next numBytes and skips them, or nullptr (failed) when fewer remain. */
    const uint8_t* take (size_t numBytes);

    size_t getRemaining() const noexcept { return size - position; }
    size_t getPosition() const noexcept  { return position; }
    bool hasFailed() const noexcept      { return failed; }

private:
    const uint8_t* data;
    size_t size, position = 0;
    bool failed = false;
};
