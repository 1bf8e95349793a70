#pragma once

#include "engine/link/FrameDecoder.h"

#include <juce_graphics/juce_graphics.h>
#include <functional>

/** Reads one frame reply (after the frame request was written) into the shell's copy of the engine image:
    the link's checked decoder with the image as its sink, and what the editor does next. The image is
    replaced by a cleared one when the frame's size differs from it; a reply that breaks a bound never writes
    outside the image. */
class ShellFrameReader
{
public:
    enum class Outcome
    {
        headerFailed,    // the loading state, width or height did not arrive
        noFrame,         // width 0: nothing new
        engineGone,      // a field did not arrive because the engine went
        rowFailed,       // a row or the title did not arrive whole; the pipe may hold the rest
        badFrame,        // a field out of range: the stream can no longer be trusted
        complete
    };

    struct Result
    {
        Outcome outcome = Outcome::headerFailed;
        int loadingPercent = -1;      // valid unless headerFailed
        bool sizeChanged = false;     // the image was replaced for a new frame size
        int rows = 0;                 // rows copied into the image
        bool hasTitle = false;
        juce::String title;
    };

    /** engineRunning tells a failed read of a dead engine from one of a slow engine. */
    static Result read (FrameDecoder::Source& source, juce::Image& image, const std::function<bool()>& engineRunning);
};
