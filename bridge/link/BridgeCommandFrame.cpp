/*
 * Encodes and decodes the pieces of a command exchange. The writers append to a LinkWriter; the
 * readers take a length first, check it, and only then allocate and fetch the payload. Text
 * lengths are int16 and state lengths int64, so each reader has to be paired with its own writer.
 */
#include "BridgeCommandFrame.h"
#include "BridgeFieldReader.h"
#include "BridgeProtocol.h"
#include "wire/LinkBytes.h"
#include "wire/LinkText.h"

void BridgeCommandFrame::writeStart (LinkWriter& w, BridgeCommand c, int16_t argument)
{
    w.writeUint8 (BridgeProtocol::commandStart);
    w.writeUint8 ((uint8_t) c);
    if (BridgeCommands::infoFor (c).argument == BridgeCommands::Argument::int16)
        w.writeInt16 (argument);
}

void BridgeCommandFrame::writeText (LinkWriter& w, const juce::String& text)
{
    const auto* utf8 = text.toRawUTF8();
    size_t n = text.getNumBytesAsUTF8();
    if (n > 32767)
    {
        n = 32767;
        // utf8[n] is the first byte left out. A three-byte character starting at 32766 has a
        // continuation byte at 32767, so n steps back to 32766.
        while (n > 0 && (static_cast<uint8_t> (utf8[n]) & 0xc0) == 0x80)
            --n;   // the byte after the cut continues a character: cut before that character
    }
    w.writeInt16 ((int16_t) n);
    w.writeBytes (utf8, n);
}

bool BridgeCommandFrame::receiveText (BridgeFieldReader& fields, juce::String& text, int timeOutMs)
{
    text = {};
    int16_t count = 0;
    if (! fields.readInt16 (count, timeOutMs) || count < 0)
        return false;

    // The extra byte keeps the allocation non-empty when count is 0.
    juce::HeapBlock<char> bytes ((size_t) count + 1);
    if (! fields.readField (bytes.get(), (size_t) count, timeOutMs))
        return false;
    text = LinkText::fromUtf8 (bytes.get(), (size_t) count);
    return true;
}

void BridgeCommandFrame::writeState (LinkWriter& w, const void* data, size_t size)
{
    w.writeInt64 ((int64_t) size);
    w.writeBytes (data, size);
}

bool BridgeCommandFrame::receiveState (BridgeFieldReader& fields, juce::MemoryBlock& out, int timeOutMs)
{
    out.reset();
    int64_t length = 0;
    // The sign is tested before the unsigned cast: a negative length would otherwise become a huge
    // number and fail instead of reading as an empty state.
    if (! fields.readInt64 (length, timeOutMs) || (length > 0 && (uint64_t) length > BridgeProtocol::maxStateBytes))
        return false;
    if (length < 1)
        return true;

    out.setSize ((size_t) length);
    return fields.readField (out.getData(), out.getSize(), timeOutMs);
}
