// Decoding the raw MIDI bytes of a block.
#include "engine/dsp/MMidiEvent.h"

#include <gtest/gtest.h>
#include <vector>

// Runs a table of raw messages through the decoder and compares kind, channel and data bytes, then
// checks the combined wheel value and a null pointer separately.
TEST (MidiEvent, DecodesWhatTheZonesPlayAndNothingElse)
{
    using K = MMidiEvent::Kind;
    // Channels count from 1: the low four bits of the status byte plus one, so 0x93 gives 4 and
    // 0x9f gives 16.
    struct Case { std::vector<std::uint8_t> bytes; K kind; int channel, first, second; };
    const Case cases[] = {
        { { 0x90, 60, 100 }, K::noteOn, 1, 60, 100 },
        { { 0x9f, 127, 1 }, K::noteOn, 16, 127, 1 },
        { { 0x93, 60, 0 }, K::noteOff, 4, 60, 0 },           // velocity 0 is a release
        { { 0x80, 61, 64 }, K::noteOff, 1, 61, 64 },
        { { 0xa2, 9, 127 }, K::aftertouch, 3, 9, 127 },
        { { 0xb0, 74, 127 }, K::controller, 1, 74, 127 },
        { { 0xb0, 123, 0 }, K::controller, 1, 123, 0 },
        { { 0xe0, 0x00, 0x40 }, K::pitchWheel, 1, 0, 64 },
        { { 0x90, 0xff, 0xff }, K::noteOn, 1, 127, 127 },     // data bytes are 7 bits
        { { 0x90, 60 }, K::none, 1, 0, 0 },                    // truncated
        { { 0xb0 }, K::none, 1, 0, 0 },
        { { 0xc0, 5 }, K::none, 1, 0, 0 },                     // program change: not played
        { { 0xd0, 5 }, K::none, 1, 0, 0 },                     // channel pressure
        { { 0xf0, 0x7e, 0x7f, 0xf7 }, K::none, 0, 0, 0 },      // system exclusive
        { { 0xf8 }, K::none, 0, 0, 0 },
        { { 0x40, 60, 100 }, K::none, 0, 0, 0 },               // no status byte
        { {}, K::none, 0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        const auto e = MMidiEvent::decode (c.bytes.data(), (int) c.bytes.size());
        // The empty row has no first byte to read, so the message prints 0 for it.
        EXPECT_EQ (e.kind, c.kind) << c.bytes.size() << " bytes from " << (c.bytes.empty() ? 0 : (int) c.bytes[0]);
        // For undecoded messages only the kind is compared; the other numbers in those rows are
        // never checked.
        if (c.kind == K::none)
            continue;
        EXPECT_EQ (e.channel, c.channel);
        EXPECT_EQ (e.first, c.first);
        EXPECT_EQ (e.second, c.second);
    }

    // The first data byte holds the low seven bits: 127 + 127 * 128 = 16383, and 0 + 64 * 128 =
    // 8192.
    const std::uint8_t wheel[] = { 0xe0, 0x7f, 0x7f }, centre[] = { 0xe0, 0x00, 0x40 };
    EXPECT_EQ (MMidiEvent::decode (wheel, 3).wheelValue(), 16383);
    EXPECT_EQ (MMidiEvent::decode (centre, 3).wheelValue(), 8192);
    // A null pointer must give none even when the length claims three bytes.
    EXPECT_EQ (MMidiEvent::decode (nullptr, 3).kind, K::none);
}
