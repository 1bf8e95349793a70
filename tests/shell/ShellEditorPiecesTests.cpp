// The shell editor's pieces without a window: the frame reader on crafted replies, the input events as the
// engine receives them, the key repeat, the zoom handle and the data-folder locator.
#include "shell/DataFolderLocator.h"
#include "wire/LinkBytes.h"
#include "shell/MNewResizer.h"
#include "platform/MProductRegistry.h"
#include "engine/link/FrameSources.h"
#include "shell/PressedKeys.h"
#include "shell/ShellFrameReader.h"
#include "shell/ShellInputEvents.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestRegistryAndMessages.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>
#include <cmath>
#include <set>

namespace
{
    using Outcome = ShellFrameReader::Outcome;

    /** A frame reply built field by field. */
    struct Reply
    {
        // The writer appends to this vector, so it is declared first. The tests chain a whole
        // reply in one expression and afterwards read nothing but bytes.
        std::vector<uint8_t> bytes;
        LinkWriter w { bytes };

        // Narrows to the 16 bits a field has on the wire, so it takes 2 bytes. Returning the reply
        // itself lets the calls be chained in wire order.
        Reply& field (int v)   { w.writeInt16 ((int16_t) v); return *this; }
        // Three fields, 6 bytes: the loading value, the width, the height. With the default -100
        // the reader is expected to report -100 as its loadingPercent.
        Reply& head (int width, int height, int loading = -100)   { return field (loading).field (width).field (height); }
        /** A row of width pixels whose blue byte is value and green byte the column. */
        Reply& row (int index, int width, uint8_t value)
        {
            // The row's index goes before its pixels, so rows can be sent singly and out of place.
            // A row takes 2 + 4 * width bytes: 14 for a width of 3.
            field (index);
            for (int x = 0; x < width; ++x)
            {
                // The byte order is blue, green, red, alpha. The value tells rows apart and the
                // column number shows whether pixels have shifted sideways.
                const uint8_t p[] = { value, (uint8_t) x, 0, 255 };
                w.writeBytes (p, 4);
            }
            return *this;
        }
        Reply& title (const char* text)
        {
            // The marker -2, the length in bytes, then the text without its terminating null. The
            // title cases add no -1 after it and still expect a complete frame, so a title ends
            // the reply in place of the terminator.
            field (-2).field ((int) std::strlen (text));
            w.writeBytes (text, std::strlen (text));
            return *this;
        }
    };

    // Reads the first byte of the pixel in memory, which is the blue one, as in the rows that
    // Reply writes.
    uint8_t blueAt (const juce::Image& image, int x, int y)
    {
        const juce::Image::BitmapData d (image, juce::Image::BitmapData::readOnly);
        return d.getPixelPointer (x, y)[0];
    }

    juce::Image imageOf (int w, int h, juce::Colour fill)
    {
        // A software image keeps its pixels in ordinary memory, so these tests need no window or
        // display for them.
        juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        image.clear (image.getBounds(), fill);
        return image;
    }
}

TEST (ShellFrameReader, GoodRepliesUpdateTheImageAndSayWhatChanged)
{
    // An invalid before image stands for an editor that has not received a frame yet. The field
    // rows is the number of rows the reader should report as received, not the height of the
    // image.
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        juce::Image before;
        int loading, rows;
        bool sizeChanged, hasTitle;
        juce::String title;
    };

    const auto black3x2 = imageOf (3, 2, juce::Colours::black);
    // In the first two replies a width of 0 ends the message: no height, rows or terminator
    // follow, and the loading value is still reported. In the others a size is sent even when no
    // row changed, and -1 or a title closes the reply.
    const Case cases[] = {
        { "no new frame", Reply().field (-100).field (0).bytes, {}, -100, 0, false, false, {} },
        { "still loading", Reply().field (42).field (0).bytes, {}, 42, 0, false, false, {} },
        { "first frame", Reply().head (3, 2).row (0, 3, 10).row (1, 3, 11).field (-1).bytes, {}, -100, 2, true, false, {} },
        { "unchanged", Reply().head (3, 2).field (-1).bytes, black3x2, -100, 0, false, false, {} },
        { "one row", Reply().head (3, 2).row (1, 3, 11).field (-1).bytes, black3x2, -100, 1, false, false, {} },
        { "after a resize", Reply().head (3, 2).row (0, 3, 10).field (-1).bytes, imageOf (4, 2, juce::Colours::black), -100, 1, true, false, {} },
        { "with a title", Reply().head (3, 2).row (0, 3, 10).title ("Mirvo TQ").bytes, black3x2, -100, 1, false, true, "Mirvo TQ" },
        { "with an empty title", Reply().head (3, 2).title ("").bytes, black3x2, -100, 0, false, true, "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Copies of a juce::Image share their pixels. Without createCopy the rows read in one case
        // would show up in black3x2, which later cases start from.
        auto image = c.before.isValid() ? c.before.createCopy() : juce::Image();
        MemoryFrameSource source (c.bytes.data(), c.bytes.size());
        // The callback tells the reader whether the engine is still running. It matters when data
        // runs out, so here it is simply true.
        const auto r = ShellFrameReader::read (source, image, [] { return true; });

        // Derives whether the reply held a frame. "unchanged" has no rows and no new size but
        // counts through its valid before image; "no new frame" and "still loading" have none of
        // the three and expect noFrame.
        const bool frame = c.rows > 0 || c.sizeChanged || c.before.isValid();
        EXPECT_EQ (r.outcome, frame ? Outcome::complete : Outcome::noFrame);
        EXPECT_EQ (r.loadingPercent, c.loading);
        EXPECT_EQ (r.rows, c.rows);
        EXPECT_EQ (r.sizeChanged, c.sizeChanged);
        EXPECT_EQ (r.hasTitle, c.hasTitle);
        EXPECT_EQ (r.title, c.title);
        EXPECT_EQ (source.getRemaining(), 0u) << "the whole reply is consumed";

        if (frame)
        {
            ASSERT_EQ (image.getWidth(), 3);
            ASSERT_EQ (image.getHeight(), 2);
        }
    }
}

TEST (ShellFrameReader, RowsLandWherePlacedAndANewSizeStartsCleared)
{
    auto image = imageOf (3, 2, juce::Colours::white);
    // Row 1 alone is sent, so row 0 has to keep the white it had before the read.
    auto reply = Reply().head (3, 2).row (1, 3, 77).field (-1);
    MemoryFrameSource source (reply.bytes.data(), reply.bytes.size());
    ASSERT_EQ (ShellFrameReader::read (source, image, [] { return true; }).outcome, Outcome::complete);
    EXPECT_EQ (blueAt (image, 0, 0), 255) << "row 0 untouched";
    EXPECT_EQ (blueAt (image, 2, 1), 77);
    // Green holds the column, so 2 at x = 2 shows that the row's pixels are in order.
    EXPECT_EQ (image.getPixelAt (2, 1).getGreen(), 2);

    // Read into the same image, which is now 3 x 2 with white and written pixels. Going to 2 x 3
    // must leave none of them behind: pixel (0, 0) was white and has to become fully transparent.
    auto resized = Reply().head (2, 3).row (2, 2, 5).field (-1);
    MemoryFrameSource second (resized.bytes.data(), resized.bytes.size());
    ASSERT_TRUE (ShellFrameReader::read (second, image, [] { return true; }).sizeChanged);
    EXPECT_EQ (image.getPixelAt (0, 0).getARGB(), 0u) << "a new size starts from a cleared image";
    EXPECT_EQ (blueAt (image, 1, 2), 5);
}

TEST (ShellFrameReader, FailedAndBadRepliesSayWhatTheEditorDoesNext)
{
    // 36 bytes: 6 for the head, 14 for each of the two rows and 2 for the terminator. The cases
    // below cut this reply at chosen places.
    const auto whole = Reply().head (3, 2).row (0, 3, 1).row (1, 3, 2).field (-1).bytes;
    // With a height of 2 the valid indices are 0 and 1, so 2 is the first one out of range.
    const auto badIndex = Reply().head (3, 2).row (2, 3, 1).field (-1).bytes;
    // -3 is neither a row index nor one of the markers -1 and -2.
    const auto badEnd = Reply().head (3, 2).field (-3).bytes;

    // Holds a reference to the reply, so the three vectors above must outlive the table. The
    // length says how many of its bytes reach the reader.
    struct Case { const char* name; const std::vector<uint8_t>& bytes; size_t length; bool running; Outcome expected; };
    // A length of 4 stops after the width. 6 + 2 + 6 gives the head, a row index and 6 of the
    // row's 12 pixel bytes. Cutting 2 bytes off the end removes just the terminator, which still
    // fails although both rows arrived.
    const Case cases[] = {
        { "nothing at all", whole, 0, true, Outcome::headerFailed },
        { "nothing, engine gone", whole, 0, false, Outcome::engineGone },
        { "no height", whole, 4, true, Outcome::headerFailed },
        { "half a row", whole, 6 + 2 + 6, true, Outcome::rowFailed },
        { "half a row, engine gone", whole, 6 + 2 + 6, false, Outcome::engineGone },
        { "no terminator", whole, whole.size() - 2, true, Outcome::rowFailed },
        { "row index at the height", badIndex, badIndex.size(), true, Outcome::badFrame },
        { "unknown terminator", badEnd, badEnd.size(), true, Outcome::badFrame },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto image = imageOf (3, 2, juce::Colours::white);
        MemoryFrameSource source (c.bytes.data(), c.length);
        // The same cut gives a different outcome depending on the callback: with the engine
        // running it is headerFailed or rowFailed, with the engine stopped it is engineGone.
        EXPECT_EQ (ShellFrameReader::read (source, image, [&] { return c.running; }).outcome, c.expected);
        if (c.expected == Outcome::badFrame)
        {
            EXPECT_EQ (image.getPixelAt (0, 0), juce::Colours::white) << "no row of a broken reply lands";
        }
    }
}

//==============================================================================
TEST (ShellInputEvents, PositionsAreInEnginePixels)
{
    struct Case { float x, y, zoom; int16_t ex, ey; };
    // A position is divided by the zoom and its fraction dropped: 101 / 2 = 50.5 becomes 50.
    // Negative positions, left of or above the editor, are kept. 9000 / 0.1 = 90000 does not fit
    // in 16 bits and is limited to 32767 instead of wrapping round.
    const Case cases[] = {
        { 100.0f, 50.0f, 0.5f, 200, 100 },
        { 101.0f, 51.0f, 2.0f, 50, 25 },
        { 10.9f, 3.2f, 1.0f, 10, 3 },
        { -3.0f, 7.0f, 1.0f, -3, 7 },
        { 9000.0f, 10.0f, 0.1f, 32767, 100 },
    };

    for (auto& c : cases)
    {
        const auto e = ShellInputEvents::mouse (RemoteInputEvent::mouseDown, { c.x, c.y }, c.zoom,
                                                juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        EXPECT_EQ (e.x, c.ex) << c.x << " at zoom " << c.zoom;
        EXPECT_EQ (e.y, c.ey);
        EXPECT_EQ (e.type, RemoteInputEvent::mouseDown);
        // The left button is sent as 1, which is not the value of JUCE's own modifier flag.
        EXPECT_EQ (e.buttonFlags, 1);
    }

    juce::MouseWheelDetails wheel {};
    wheel.deltaX = 0.25f;
    wheel.deltaY = -0.5099f;
    const auto w = ShellInputEvents::wheel (wheel, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    // A wheel event carries its deltas in x and y, times 1000 and cut towards zero: -0.5099 gives
    // -509.9 and so -509. The button flags stay 0 although the left button is passed as held.
    EXPECT_EQ (w.x, 250);
    EXPECT_EQ (w.y, -509);
    EXPECT_EQ (w.buttonFlags, 0);
    EXPECT_EQ (w.type, RemoteInputEvent::mouseWheelMove);
}

TEST (ShellInputEvents, KeyDownsCarryModifiersAndCharacterKeyUpsTheCodeAlone)
{
    struct Case { int code; juce::juce_wchar character; uint8_t keyChar; };
    // Key codes have to come back whole, including one that needs more than 16 bits. A character
    // up to 0xff is sent as its byte; 0x20ac would be cut to 0xac, so 0 is sent.
    const Case cases[] = {
        { 'A', 'a', 'a' },
        { juce::KeyPress::leftKey, 0, 0 },
        { juce::KeyPress::downKey, 0, 0 },
        { 0x1234ffff, 0, 0 },
        { 0x8000, 0xe9, 0xe9 },
        { 'E', 0x20ac, 0 },   // a character that does not fit in the byte is not sent as another one
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        const auto down = ShellInputEvents::key (c.code, true, juce::ModifierKeys (juce::ModifierKeys::shiftModifier), c.character);
        EXPECT_EQ (down.getKeyCode(), c.code);
        // For a key, bit 1 means pressed, and shift adds 8. In mouse events the same bit 1 is the
        // left button.
        EXPECT_EQ (down.buttonFlags, 1 | 8);
        EXPECT_EQ (down.keyChar, c.keyChar);
        EXPECT_EQ (down.type, RemoteInputEvent::key);

        // Shift and the character are passed for the release too, to show that both are dropped.
        const auto up = ShellInputEvents::key (c.code, false, juce::ModifierKeys (juce::ModifierKeys::shiftModifier), c.character);
        EXPECT_EQ (up.getKeyCode(), c.code);
        EXPECT_EQ (up.buttonFlags, 0);
        EXPECT_EQ (up.keyChar, 0);
    }

    for (int code : { juce::KeyPress::leftKey, juce::KeyPress::upKey, juce::KeyPress::rightKey, juce::KeyPress::downKey })
        EXPECT_TRUE (ShellInputEvents::isArrowKey (code));
    for (int code : { 0x10025, 0x10028, (int) 'A', juce::KeyPress::pageUpKey })
        EXPECT_FALSE (ShellInputEvents::isArrowKey (code)) << code;
}

TEST (PressedKeys, ArrowsRepeatWhileHeldOtherKeysAreSentOncePerPress)
{
    const int left = juce::KeyPress::leftKey;
    std::vector<RemoteInputEvent> sent;
    // Stands in for the keyboard. PressedKeys learns of a release by asking isDown in
    // stateChanged, so the tests change this set first and call afterwards.
    std::set<int> down;
    PressedKeys keys;
    auto send = [&] (const RemoteInputEvent& e) { sent.push_back (e); };
    auto isDown = [&] (int code) { return down.count (code) > 0; };
    // Turns the events into text such as "41 down a" (the code in hex, the direction, the
    // character if any) and empties the list, so the next check sees new events alone.
    auto describe = [&]
    {
        juce::StringArray out;
        for (auto& e : sent)
            out.add (juce::String::toHexString (e.getKeyCode()) + ((e.buttonFlags & 1) ? " down" : " up")
                     + (e.keyChar != 0 ? juce::String (" ") + (char) e.keyChar : juce::String()));
        sent.clear();
        return out.joinIntoString (", ");
    };

    // A letter: one key-down however often the host repeats it, one key-up on release.
    down = { 'A' };
    keys.press ('A', {}, 'a', send);
    keys.press ('A', {}, 'a', send);
    // The letter is still down, so this call sends nothing: a letter does not repeat here as an
    // arrow does.
    keys.stateChanged (isDown, {}, send);
    EXPECT_EQ (describe(), "41 down a");
    down.clear();
    keys.stateChanged (isDown, {}, send);
    EXPECT_EQ (describe(), "41 up");
    EXPECT_TRUE (keys.held().empty());

    // An arrow: sent again at every change while held.
    down = { left };
    keys.press (left, {}, 0, send);
    // One key-down came from press and one comes from each of these two calls, which makes the
    // three expected before the key-up.
    keys.stateChanged (isDown, {}, send);
    keys.stateChanged (isDown, {}, send);
    down.clear();
    keys.stateChanged (isDown, {}, send);
    const auto l = juce::String::toHexString (left);
    EXPECT_EQ (describe(), l + " down, " + l + " down, " + l + " down, " + l + " up");

    // A letter released while an arrow pressed after it is held: one key-up, one repeat.
    down = { 'A', left };
    keys.press ('A', {}, 'a', send);
    keys.press (left, {}, 0, send);
    // Called for its side effect: it discards the two key-downs, so the check below sees just what
    // stateChanged sends.
    describe();
    down = { left };
    keys.stateChanged (isDown, {}, send);
    // The release is expected ahead of the arrow's repeat, and the letter then leaves the held
    // keys.
    EXPECT_EQ (describe(), "41 up, " + l + " down");
    EXPECT_EQ (keys.held(), std::vector<int> { left });
}

//==============================================================================
TEST (MNewResizer, ZoomFollowsTheDragWithinItsLimits)
{
    struct Case { float start; int dy; float expected; };
    // 100 pixels of drag change the zoom by 1, added to the starting zoom: 0.8 + 20 / 100 = 1.0.
    // The result is limited to 0.1 to 16: 1.0 - 0.95 = 0.05 becomes 0.1, and 15 + 5 = 20 becomes
    // 16.
    const Case cases[] = {
        { 1.0f, 0, 1.0f }, { 1.0f, 50, 1.5f }, { 1.0f, -50, 0.5f }, { 1.0f, -95, 0.1f },
        { 1.0f, -10000, 0.1f }, { 15.0f, 500, 16.0f }, { 0.8f, 20, 1.0f },
    };
    for (auto& c : cases)
        EXPECT_NEAR (MNewResizer::dragZoom (c.start, c.dy), c.expected, 1.0e-5f) << c.start << " + " << c.dy;

    // A stored value outside the limits is replaced by 1, not moved to the nearest limit as in a
    // drag: 0.05 gives 1 and not 0.1. NaN, which compares false with every limit, must end up at 1
    // as well.
    for (double damaged : { std::nan (""), 0.0, -1.0, 0.05, 17.0, (double) INFINITY })
        EXPECT_EQ (MNewResizer::storedZoom (damaged), 1.0f) << damaged;
    EXPECT_FLOAT_EQ (MNewResizer::storedZoom (0.8), 0.8f);
    EXPECT_FLOAT_EQ (MNewResizer::storedZoom (16.0), 16.0f);
}

TEST (MNewResizer, GreyGroovesTurnRedWhileHovered)
{
    // Paints on a transparent image, so an alpha of 0 later means that the handle drew nothing at
    // that pixel.
    auto paint = [] (bool hovered)
    {
        juce::Image image (juce::Image::ARGB, MNewResizer::size, MNewResizer::size, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        MNewResizer::paintHandle (g, hovered);
        return image;
    };

    // Pixel (9, 10) lies on the dark line x + y = 20, pixel (10, 10) on the light one beside it.
    const auto plain = paint (false);
    const auto dark = plain.getPixelAt (9, 10), light = plain.getPixelAt (10, 10);
    EXPECT_GT (dark.getAlpha(), 100);
    EXPECT_GT (light.getAlpha(), 100);
    // Equal red and blue tell grey from the hover colour.
    EXPECT_EQ (dark.getRed(), dark.getBlue());
    EXPECT_GT (light.getBrightness(), dark.getBrightness() + 0.2f);
    EXPECT_EQ (plain.getPixelAt (20, 20).getAlpha(), 0) << "nothing below the last groove";

    const auto hovered = paint (true);
    // Both lines of the groove change colour, the light one too, so both pixels are checked.
    for (auto p : { hovered.getPixelAt (9, 10), hovered.getPixelAt (10, 10) })
    {
        EXPECT_GT (p.getRed(), 100);
        EXPECT_LT (p.getGreen(), 20);
    }
}

//==============================================================================
TEST (DataFolderLocator, RegistersOnlyAFolderWithSharedAndTheEngine)
{
    // Each refused case lacks exactly one of the two things, so its message shows which check
    // failed.
    struct Case { const char* name; bool shared, engine, accepted; const char* errorStart; };
    const Case cases[] = {
        { "no Shared folder", false, true, false, "This doesn't seem to be a Mirvo Engine Data folder! There's no Shared folder inside..." },
        { "no engine program", true, false, false, "Could not find the required external process file.\n\n" },
        { "a data folder", true, true, true, "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new folder and registry file for each case, so a path stored by one case cannot be
        // seen by another.
        TempFolder temp;
        juce::StringArray messages;
        TestRegistryAndMessages registry (temp / "registry.xml", messages);
        const auto folder = temp / "data";
        const auto engine = folder.getChildFile ("Mirvo TQ/Process/App/Mirvo TQ Process 64");
        folder.createDirectory();
        if (c.shared)
            folder.getChildFile ("Shared").createDirectory();
        // Creates the parent folders along with an empty file. That is enough for the folder to be
        // accepted, so the locator looks for the file without needing any content in it.
        if (c.engine)
            engine.create();

        const auto outcome = DataFolderLocator::apply (folder);
        EXPECT_EQ (outcome.accepted, c.accepted);
        const auto path = MProductRegistry::getValue (MProductRegistry::engineKey, MProductRegistry::dataPathValue);

        if (c.accepted)
        {
            // The path is stored with a slash at its end, which code that reads the value has to
            // expect.
            EXPECT_EQ (path, folder.getFullPathName() + "/");
            EXPECT_TRUE (messages.isEmpty());
        }
        else
        {
            EXPECT_EQ (path, "") << "the registry is not changed for a wrong folder";
            // The error message is posted, not shown from within apply, so the queue has to be run
            // before the messages are counted.
            ASSERT_TRUE (deliverPostedMessages());
            ASSERT_EQ (messages.size(), 1);
            EXPECT_TRUE (messages[0].startsWith (juce::String ("Error|") + c.errorStart)) << messages[0];
            // For a missing engine the message ends with the full path that was looked for, after
            // the fixed text and a blank line.
            if (! c.engine)
            {
                EXPECT_TRUE (messages[0].endsWith (engine.getFullPathName()));
            }
        }
    }
}
