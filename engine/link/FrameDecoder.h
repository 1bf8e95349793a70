#pragma once

#include "wire/EngineChannel.h"

#include <juce_core/juce_core.h>
#include <cstdint>

/** Reads one frame reply (layout: FrameReply.h) field by field as it arrives, and checks it before anything
    is written: the size within FrameReply::maxSide, every row index inside the height, at most
    FrameReply::maxRows rows, a title of at most 1024 bytes. A reply outside these bounds stops at the field
    that broke them (Outcome::invalid): its rows never reach the sink, and the stream is out of step, so
    the caller treats the link as broken. */
class FrameDecoder
{
public:
    /** Where the reply comes from: the image pipe or memory (FrameSources.h). */
    struct Source
    {
        virtual ~Source() = default;
        /** Exactly numBytes of one field within timeOutMs. */
        virtual EngineChannel::Result readField (void* dest, size_t numBytes, int timeOutMs) = 0;
        /** One row's pixel bytes, as a sized block's payload (slices). */
        virtual bool readPixels (void* dest, size_t numBytes) = 0;
    };

    /** Where the frame goes. */
    struct Sink
    {
        virtual ~Sink() = default;
        /** A frame of this (checked) size follows; called before its first row. */
        virtual void frameStarts (int width, int height) = 0;
        /** Room for row index's width x 4 bytes (index already inside the height); never nullptr. */
        virtual uint8_t* rowPixels (int index) = 0;
        virtual void titleReceived (const juce::String&) {}
    };

    enum class Outcome
    {
        noFrame,        // width 0 or less: nothing follows
        frame,          // the whole frame arrived (rows may be 0)
        headerFailed,   // the loading state, width or height did not arrive
        rowsFailed,     // a row index, a row's pixels or the title did not arrive
        invalid         // the reply broke a bound: the stream can no longer be trusted
    };

    Outcome read (Source&, Sink&);

    // What the last read received.
    int16_t loading = 0;
    int width = 0, height = 0, rows = 0;

private:
    bool readInt16 (Source&, int16_t&, int timeOutMs);
    Outcome readTitle (Source&, Sink&);
};
