/*
 * Takes a frame reply apart as a sequence of timed reads: head, height, rows, terminator. Each
 * value decides what is read next, so it is checked before the next read. The sink learns the size
 * first, then lends memory for a row at a time, and the pixels go straight into it.
 */
#include "FrameDecoder.h"
#include "EngineProtocol.h"
#include "FrameReply.h"
#include "wire/EngineString.h"
#include "wire/LinkBytes.h"

bool FrameDecoder::readInt16 (Source& source, int16_t& value, int timeOutMs)
{
    uint8_t bytes[2];
    // On failure value keeps what it held, and the caller has to stop.
    if (source.readField (bytes, sizeof (bytes), timeOutMs) != EngineChannel::Result::ok)
        return false;
    LinkReader r (bytes, sizeof (bytes));
    value = r.readInt16();
    return true;
}

FrameDecoder::Outcome FrameDecoder::read (Source& source, Sink& sink)
{
    width = height = rows = 0;

    int16_t w = 0, h = 0;
    if (! readInt16 (source, loading, EngineTimeOuts::shellFrameMs) || ! readInt16 (source, w, EngineTimeOuts::shellFrameMs))
        return Outcome::headerFailed;

    // No height follows such a width; reading on would wait for bytes that are not part of this
    // reply.
    if (w <= 0)
        return Outcome::noFrame;

    if (! readInt16 (source, h, EngineTimeOuts::shellFrameMs))
        return Outcome::headerFailed;

    if (! FrameReply::isValidSize (w, h))
        return Outcome::invalid;

    width = w;
    height = h;
    sink.frameStarts (width, height);

    const auto rowBytes = (size_t) width * FrameReply::bytesPerPixel;

    for (;;)
    {
        int16_t index = 0;
        if (! readInt16 (source, index, EngineTimeOuts::shellFrameMs))
            return Outcome::rowsFailed;

        // Both terminators are negative, so they must be tested before the range check below,
        // which would refuse them.
        if (index == FrameReply::endOfRows)
            return Outcome::frame;

        if (index == FrameReply::titleFollows)
            return readTitle (source, sink);

        // A repeated index is accepted but still counts, so rows can exceed height. After 10000
        // rows another index is refused, while a terminator still ends the frame normally.
        if (index < 0 || index >= height || rows >= FrameReply::maxRows)
            return Outcome::invalid;

        if (! source.readPixels (sink.rowPixels (index), rowBytes))
            return Outcome::rowsFailed;

        ++rows;
    }
}

FrameDecoder::Outcome FrameDecoder::readTitle (Source& source, Sink& sink)
{
    // The count stays in front of the bytes, so the one reader of the text format decodes them.
    uint8_t text[2 + EngineProtocol::maxStringBytes];
    if (source.readField (text, 2, EngineTimeOuts::shellFrameTitleMs) != EngineChannel::Result::ok)
        return Outcome::rowsFailed;

    LinkReader head (text, 2);
    const auto count = head.readInt16();
    if (count < 0 || count > EngineProtocol::maxStringBytes)
        return Outcome::invalid;

    // An empty title skips the read: a memory source with nothing left reports a time-out even for
    // zero bytes.
    if (count > 0 && source.readField (text + 2, (size_t) count, EngineTimeOuts::shellFrameTitleMs) != EngineChannel::Result::ok)
        return Outcome::rowsFailed;

    EngineString title;
    // Count included: a title of 5 bytes is decoded from 7.
    LinkReader r (text, 2 + (size_t) count);
    if (! title.read (r))
        return Outcome::invalid;

    sink.titleReceived (title.text);
    return Outcome::frame;
}
