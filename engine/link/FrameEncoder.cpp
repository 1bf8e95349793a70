/*
 * Builds a reply in the caller's buffer across several calls, each with its own short-lived writer
 * on that buffer. begin must come first, since it sets the width that fixes the size of each row.
 */
#include "FrameEncoder.h"
#include "FrameReply.h"
#include "wire/EngineString.h"
#include "wire/LinkBytes.h"

void FrameEncoder::writeNoFrame()
{
    LinkWriter w (out);
    FrameReply {}.write (w);
    frameWidth = numRows = 0;
}

void FrameEncoder::begin (int width, int height)
{
    jassert (FrameReply::isValidSize (width, height));
    LinkWriter w (out);
    FrameReply { FrameReply::loadingDone, (int16_t) width }.write (w);
    w.writeInt16 ((int16_t) height);
    frameWidth = width;
    numRows = 0;
}

void FrameEncoder::addRow (int index, const uint8_t* pixels)
{
    LinkWriter w (out, true);
    w.writeInt16 ((int16_t) index);
    // pixels must hold a full row: at width 300 that is 1200 bytes. The index is not checked here;
    // the decoder refuses one outside the height.
    w.writeBytes (pixels, (size_t) frameWidth * FrameReply::bytesPerPixel);
    ++numRows;
}

void FrameEncoder::end (const juce::String& title)
{
    LinkWriter w (out, true);
    if (title.isEmpty())
    {
        w.writeInt16 (FrameReply::endOfRows);
        return;
    }

    w.writeInt16 (FrameReply::titleFollows);
    EngineString { title }.write (w);
}
