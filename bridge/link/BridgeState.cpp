/*
 * Converts a saved state between its fields and a compressed blob. toBlob() compresses what
 * toVersionedBytes() lays out, and accept() reverses both steps while also taking uncompressed
 * versioned bytes and bare plug-in data. Callers must look at kind first, since a broken result
 * may carry fields read before the failure.
 */
#include "BridgeState.h"
#include "BridgeProtocol.h"
#include "BridgeZlib.h"
#include "wire/LinkBytes.h"

#include <cstring>

juce::MemoryBlock BridgeState::toVersionedBytes() const
{
    std::vector<uint8_t> bytes;
    LinkWriter w (bytes);
    // With 2 learn entries and a 10-byte plug-in state the result is 4 + 4 + 16 + 8 + 10 + 16 = 58
    // bytes.
    w.writeBytes (BridgeProtocol::versionTag, 4);
    w.writeInt32 ((int32_t) learnList.size());
    for (auto& e : learnList)
    {
        w.writeInt32 (e.first);
        w.writeInt32 (e.second);
    }
    w.writeInt64 ((int64_t) pluginState.getSize());
    w.writeBytes (pluginState.getData(), pluginState.getSize());
    w.writeFloat64 (oversamplingFactor);
    w.writeInt64 (currentProgram);
    return { bytes.data(), bytes.size() };
}

juce::MemoryBlock BridgeState::toBlob() const
{
    const auto versioned = toVersionedBytes();
    juce::MemoryBlock blob (BridgeProtocol::stateMagic, 3);
    const auto body = BridgeZlib::deflate (versioned.getData(), versioned.getSize());
    blob.append (body.getData(), body.getSize());
    return blob;
}

BridgeState BridgeState::accept (const void* data, size_t size)
{
    BridgeState s;
    if (data == nullptr)
        size = 0;

    juce::MemoryBlock inflated;
    const auto* bytes = static_cast<const uint8_t*> (data);
    if (size >= 3 && std::memcmp (bytes, BridgeProtocol::stateMagic, 3) == 0)
    {
        if (! BridgeZlib::inflate (bytes + 3, size - 3, BridgeProtocol::maxStateBytes, inflated))
        {
            s.kind = Kind::broken;
            return s;
        }
        // From here bytes points into inflated, which has to live until the plug-in state has been
        // copied.
        bytes = static_cast<const uint8_t*> (inflated.getData());
        size = inflated.getSize();
    }

    // The size test comes first, so the tag bytes read here and in the comparison below exist.
    // Data without a "{V" start is kept whole as plug-in state.
    if (size < 4 || bytes[0] != '{' || bytes[1] != 'V')
    {
        s.kind = Kind::pluginOnly;
        s.pluginState.replaceAll (bytes, size);
        return s;
    }

    LinkReader r (bytes, size);
    r.take (4);
    // Only the exact tag promises the two trailing fields; another one such as "{V3}" is read
    // without them and gets the defaults below.
    s.hasFactorAndProgram = std::memcmp (bytes, BridgeProtocol::versionTag, 4) == 0;

    const auto learnCount = r.readInt32();
    // An entry takes 8 bytes, so 20 remaining bytes allow at most 2. This bounds the reserve below
    // by the data really present.
    if (r.hasFailed() || learnCount < 0 || (size_t) learnCount > r.getRemaining() / 8)
    {
        s.kind = Kind::broken;
        return s;
    }
    s.learnList.reserve ((size_t) learnCount);
    for (int32_t i = 0; i < learnCount; ++i)
    {
        // Read into a local first, because the order in which function arguments are evaluated is
        // not fixed and would decide which number came first.
        const auto cc = r.readInt32();
        s.learnList.emplace_back (cc, r.readInt32());
    }

    const auto stateSize = r.readInt64();
    const uint8_t* state = nullptr;
    if (r.hasFailed() || stateSize < 0 || (uint64_t) stateSize > r.getRemaining()
        || (state = r.take ((size_t) stateSize)) == nullptr)
    {
        s.kind = Kind::broken;
        return s;
    }
    s.pluginState.replaceAll (state, (size_t) stateSize);

    if (s.hasFactorAndProgram)
    {
        s.oversamplingFactor = r.readFloat64();
        s.currentProgram = r.readInt64();
        if (r.hasFailed())
        {
            s.kind = Kind::broken;
            return s;
        }
    }
    else
    {
        s.oversamplingFactor = 1.0;
        s.currentProgram = 0;
    }
    return s;
}
