// Frame replies on the image pipe as bytes written out by hand, the checks that keep a hostile reply from
// writing outside the receiver's image, and the input events' flags and key codes.
#include "engine/link/FrameDecoder.h"
#include "engine/link/FrameEncoder.h"
#include "engine/link/FrameReply.h"
#include "engine/link/FrameSources.h"
#include "engine/link/RemoteInputEvent.h"
#include "engine/link/RemoteInputFlags.h"
#include "LinkTestBytes.h"

#include <gtest/gtest.h>

#include <map>

using namespace LinkTestBytes;
using Outcome = FrameDecoder::Outcome;

namespace
{
    /** An image of the announced size; every row written is recorded, and an index outside it fails. */
    struct RecordingSink : FrameDecoder::Sink
    {
        int width = 0, height = 0;
        std::vector<uint8_t> pixels;
        // Row indices in the order the decoder asked for them, repeats included.
        std::vector<int> rowsWritten;
        juce::String title;

        void frameStarts (int w, int h) override
        {
            width = w;
            height = h;
            // The 0xee filling makes a row that was never sent recognisable afterwards. Each pixel
            // takes 4 bytes.
            pixels.assign ((size_t) w * (size_t) h * 4, 0xee);
        }

        uint8_t* rowPixels (int index) override
        {
            EXPECT_TRUE (index >= 0 && index < height) << index;
            // Recorded when the decoder asks for the row's memory, which is before the row's bytes
            // have all arrived; a row that is cut off therefore counts as well.
            rowsWritten.push_back (index);
            return pixels.data() + (size_t) index * (size_t) width * 4;
        }

        void titleReceived (const juce::String& t) override   { title = t; }
    };

    // Runs one reply through the decoder from memory. The source ends where the bytes end, which
    // is how the tests stage a reply that is cut off; sink and decoder stay with the caller for
    // inspection.
    Outcome decode (const Bytes& bytes, RecordingSink& sink, FrameDecoder& decoder)
    {
        MemoryFrameSource source (bytes.data(), bytes.size());
        return decoder.read (source, sink);
    }

    // 2 x 3 pixels; rows 0 and 2 differ from the previous frame.
    const uint8_t row0[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    const uint8_t row2[8] = { 0xff, 0, 0, 0xff, 0x10, 0x20, 0x30, 0x40 };
    // Little-endian int16 fields: -100, width 2, height 3, then row index 0 with its 8 bytes and
    // row index 2 with its 8. The end marker is left off so that each test can append ffff (-1,
    // the end) or feff (-2, a title follows).
    const char* rowsHex = "9cff" "0200" "0300" "0000" "0102030405060708" "0200" "ff0000ff10203040";
}

// One encoder and one buffer serve three replies in a row. Each comparison expects only the latest
// reply, so begin() has to drop what the buffer held before.
TEST (FrameReply, EncodedBytesFieldByField)
{
    Bytes out;
    FrameEncoder encoder (out);

    encoder.writeNoFrame();
    EXPECT_EQ (out, hex ("9cff" "0000")) << "no new frame: two int16 values";

    encoder.begin (2, 3);
    encoder.addRow (0, row0);
    encoder.addRow (2, row2);
    encoder.end();
    // Counts the rows added since begin(), not the height: 2 of the 3 rows were sent.
    EXPECT_EQ (encoder.getNumRows(), 2);
    EXPECT_EQ (out, hex ((juce::String (rowsHex) + "ffff").toRawUTF8()));

    encoder.begin (2, 3);
    encoder.end ("Mirvo");
    // No row indices at all: feff (-2) comes right after the size, then the title's byte count 5
    // and its bytes. A title takes the place of the ffff end marker.
    EXPECT_EQ (out, hex ("9cff" "0200" "0300" "feff" "0500" "4d6972766f")) << "unchanged frame with a title";
}

TEST (FrameReply, DecodedRowsLandInTheirPlaces)
{
    struct Case { const char* what; juce::String bytes; Outcome outcome; std::vector<int> rows; const char* title; };
    // A width of 0 or less ends the reply at once with noFrame, and no height follows: fbff is -5.
    // In the loading case the first field is 40 (2800) instead of -100.
    const Case cases[] = {
        { "two rows", juce::String (rowsHex) + "ffff", Outcome::frame, { 0, 2 }, "" },
        { "no rows", "9cff" "0200" "0300" "ffff", Outcome::frame, {}, "" },
        { "rows and a title", juce::String (rowsHex) + "feff" "0200" "4869", Outcome::frame, { 0, 2 }, "Hi" },
        { "empty title", "9cff" "0200" "0300" "feff" "0000", Outcome::frame, {}, "" },
        { "no new frame", "9cff" "0000", Outcome::noFrame, {}, "" },
        { "negative width", "9cff" "fbff", Outcome::noFrame, {}, "" },
        { "still loading", "2800" "0000", Outcome::noFrame, {}, "" },
    };

    for (const auto& c : cases)
    {
        // A new sink and decoder for each case, so rows or a title from an earlier reply cannot
        // satisfy a later one.
        RecordingSink sink;
        FrameDecoder decoder;
        const auto bytes = hex (c.bytes.toRawUTF8());
        ASSERT_EQ (decode (bytes, sink, decoder), c.outcome) << c.what;
        EXPECT_EQ (sink.rowsWritten, c.rows) << c.what;
        EXPECT_EQ (sink.title, juce::String (c.title)) << c.what;
        // The decoder's own count has to agree with the rows the sink was asked for, and is 0 when
        // there was no frame.
        EXPECT_EQ (decoder.rows, (int) c.rows.size()) << c.what;
    }

    // The table checks only which rows were asked for; this pass checks where their bytes landed.
    RecordingSink sink;
    FrameDecoder decoder;
    ASSERT_EQ (decode (hex ((juce::String (rowsHex) + "ffff").toRawUTF8()), sink, decoder), Outcome::frame);
    EXPECT_EQ (decoder.loading, FrameReply::loadingDone);
    EXPECT_EQ (sink.width, 2);
    EXPECT_EQ (sink.height, 3);
    EXPECT_EQ (0, std::memcmp (sink.pixels.data(), row0, 8));
    EXPECT_EQ (sink.pixels[8], 0xee) << "row 1 was not sent and stays as it was";
    // Row 2 starts at byte 16: 2 rows of 2 pixels with 4 bytes each come before it.
    EXPECT_EQ (0, std::memcmp (sink.pixels.data() + 16, row2, 8));
}

// Three failures are told apart: headerFailed when the bytes end before the size is complete,
// invalid when a field is out of range, and rowsFailed when the bytes end after a good header.
TEST (FrameReply, RepliesOutsideTheBoundsFailBeforeAnyByteIsWritten)
{
    // rowsBefore is the number of rows the sink was asked for before the failure. It is 1 for the
    // row that is cut off, because its memory is requested before its bytes run out.
    struct Case { const char* what; const char* bytes; Outcome outcome; size_t rowsBefore; };
    // As little-endian int16, 0110 is 4097, ff7f is 32767, 0104 is 1025 and 0080 is -32768.
    // Indices 0 to 2 fit a height of 3, so 3 is refused. Index -3 (fdff) is the first negative one
    // without a meaning, since -1 ends the frame and -2 announces a title.
    const Case cases[] = {
        { "nothing at all", "", Outcome::headerFailed, 0 },
        { "width cut off", "9cff" "02", Outcome::headerFailed, 0 },
        { "height missing", "9cff" "0200", Outcome::headerFailed, 0 },
        { "width above the limit", "9cff" "0110" "0100", Outcome::invalid, 0 },
        { "height 0", "9cff" "0200" "0000", Outcome::invalid, 0 },
        { "negative height", "9cff" "0200" "ffff", Outcome::invalid, 0 },
        { "height above the limit", "9cff" "0200" "0110", Outcome::invalid, 0 },
        { "largest int16 height", "9cff" "0200" "ff7f", Outcome::invalid, 0 },
        { "row index = height", "9cff" "0200" "0300" "0300" "0102030405060708", Outcome::invalid, 0 },
        { "row index -3", "9cff" "0200" "0300" "fdff", Outcome::invalid, 0 },
        { "bad index after a good row", "9cff" "0200" "0300" "0000" "0102030405060708" "0080", Outcome::invalid, 1 },
        { "title above 1024 bytes", "9cff" "0200" "0300" "feff" "0104", Outcome::invalid, 0 },
        { "negative title count", "9cff" "0200" "0300" "feff" "ffff", Outcome::invalid, 0 },
        { "row cut off", "9cff" "0200" "0300" "0100" "010203", Outcome::rowsFailed, 1 },
        { "no terminator", "9cff" "0200" "0300" "0000" "0102030405060708", Outcome::rowsFailed, 1 },
        { "title cut off", "9cff" "0200" "0300" "feff" "0500" "4869", Outcome::rowsFailed, 0 },
    };

    for (const auto& c : cases)
    {
        RecordingSink sink;
        FrameDecoder decoder;
        EXPECT_EQ (decode (hex (c.bytes), sink, decoder), c.outcome) << c.what;
        EXPECT_EQ (sink.rowsWritten.size(), c.rowsBefore) << c.what;
    }
}

TEST (FrameReply, AtMostTenThousandRowsPerFrame)
{
    // A 1 x 1 frame whose only row comes again and again: the 10001st is refused.
    Bytes out;
    FrameEncoder encoder (out);
    encoder.begin (1, 1);
    const uint8_t pixel[4] = { 9, 9, 9, 9 };
    // Index 0 is valid each time, so only the number of rows can make the decoder refuse. The
    // encoder has no such limit and writes them all.
    for (int i = 0; i < FrameReply::maxRows + 1; ++i)
        encoder.addRow (0, pixel);
    encoder.end();

    RecordingSink sink;
    FrameDecoder decoder;
    EXPECT_EQ (decode (out, sink, decoder), Outcome::invalid);
    // The rows up to the limit were already handed to the sink when the refusal came; the one past
    // it never reaches the sink.
    EXPECT_EQ ((int) sink.rowsWritten.size(), FrameReply::maxRows);

    // The largest frame accepted, every row of it.
    Bytes big;
    FrameEncoder bigEncoder (big);
    std::vector<uint8_t> line ((size_t) FrameReply::maxSide * 4, 0x5a);
    // Only the width is at its limit. Four rows are enough to test the longest row without a huge
    // buffer.
    bigEncoder.begin (FrameReply::maxSide, 4);
    for (int row = 0; row < 4; ++row)
        bigEncoder.addRow (row, line.data());
    bigEncoder.end();

    RecordingSink bigSink;
    EXPECT_EQ (decode (big, bigSink, decoder), Outcome::frame);
    EXPECT_EQ (bigSink.rowsWritten, (std::vector<int> { 0, 1, 2, 3 }));
    // The last byte of the last row shows that the full width was copied, not just the start of
    // each row.
    EXPECT_EQ (bigSink.pixels.back(), 0x5a);
}

TEST (RemoteInputFlags, ModifiersToFlagsAndBack)
{
    using M = juce::ModifierKeys;
    using E = RemoteInputEvent;
    // mouse is what fromModifiers gives, wheel what forWheel gives for the same modifiers, and
    // replayed what toModifiers makes of the mouse flags on a mouse down.
    struct Case { const char* what; int modifiers; uint8_t mouse, wheel; int replayed; };
    // The way back is not always the exact inverse: ctrl sets both ctrl and command, so both come
    // back. Wheel flags drop the buttons, but a right button still leaves popupMenuClick.
    const Case cases[] = {
        { "none", 0, 0, 0, 0 },
        { "left", M::leftButtonModifier, E::leftButton, 0, M::leftButtonModifier },
        { "right is a popup click", M::rightButtonModifier, E::rightButton | E::popupMenuClick, E::popupMenuClick,
          M::rightButtonModifier },
        { "middle", M::middleButtonModifier, E::middleButton, 0, M::middleButtonModifier },
        { "shift", M::shiftModifier, E::shift, E::shift, M::shiftModifier },
        { "ctrl is also command", M::ctrlModifier, E::ctrl | E::command, E::ctrl | E::command,
          M::ctrlModifier | M::commandModifier },
        { "alt", M::altModifier, E::alt, E::alt, M::altModifier },
        { "shift-alt drag", M::leftButtonModifier | M::shiftModifier | M::altModifier,
          E::leftButton | E::shift | E::alt, E::shift | E::alt,
          M::leftButtonModifier | M::shiftModifier | M::altModifier },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (RemoteInputFlags::fromModifiers (M (c.modifiers)), c.mouse) << c.what;
        EXPECT_EQ (RemoteInputFlags::forWheel (M (c.modifiers)), c.wheel) << c.what;
        EXPECT_EQ (RemoteInputFlags::toModifiers (c.mouse, E::mouseDown).getRawFlags(), c.replayed) << c.what;
    }

    // Each flag alone, as the engine reads it; popup alone still means the right button.
    const std::map<uint8_t, int> single = {
        { E::popupMenuClick, M::rightButtonModifier },
        { E::command, M::ctrlModifier | M::commandModifier },
        { E::rightButton, M::rightButtonModifier },
    };
    // These flags did not come from fromModifiers, which sets popupMenuClick together with
    // rightButton and command together with ctrl; the reader must cope with each one alone.
    for (auto [flag, expected] : single)
        EXPECT_EQ (RemoteInputFlags::toModifiers (flag, E::mouseMove).getRawFlags(), expected) << (int) flag;

    // Key down (bit 1) carries the left and the right button; key up neither.
    EXPECT_EQ (RemoteInputFlags::toModifiers (E::leftButton | E::shift, E::key).getRawFlags(),
               M::leftButtonModifier | M::rightButtonModifier | M::shiftModifier);
    EXPECT_EQ (RemoteInputFlags::toModifiers (E::shift, E::key).getRawFlags(), (int) M::shiftModifier);
}

TEST (RemoteInputFlags, KeyCodesSurviveTheSplitIntoHalves)
{
    // The framework's own codes for the arrows and function keys have a low half of 0x8000 and more.
    const int codes[] = { 'a', 0x7fff, 0x8000, 0xffff, 0x10000, juce::KeyPress::upKey, juce::KeyPress::downKey,
                          juce::KeyPress::leftKey, juce::KeyPress::rightKey, juce::KeyPress::F1Key,
                          juce::KeyPress::escapeKey, 0x7fffffff, (int) 0x80000001u };

    for (int code : codes)
    {
        // The code is split over the 16-bit fields x and y. A low half of 0x8000 is negative as an
        // int16, so getKeyCode() must not let its sign spill into the upper half: 0x00008000 would
        // otherwise come back as 0xffff8000.
        auto event = RemoteInputEvent::forKey (code, RemoteInputEvent::leftButton, 0);
        // Goes through the written bytes and not just the event in memory, so the halves have to
        // survive the wire too.
        const auto bytes = encode (event);
        RemoteInputEvent back;
        LinkReader r (bytes);
        ASSERT_TRUE (back.read (r));
        EXPECT_EQ (back.getKeyCode(), code) << std::hex << code;
    }

    // 0x1000ff52 travels as x = 0xff52, y = 0x1000.
    EXPECT_EQ (encode (RemoteInputEvent::forKey (0x1000ff52, 1, 0)), hex ("52ff" "0010" "01" "08" "00" "00"));
}
