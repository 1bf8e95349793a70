/*
 * Decodes one frame from the link straight into the editor's image and turns the decoder's outcome
 * into the shell's own. The decoder calls back into the sink for the size, the row addresses and
 * the title; read then copies what the sink noted into the result and asks whether the engine
 * still runs if the transfer failed.
 */
#include "ShellFrameReader.h"

namespace
{
    /** Rows go straight into the image's pixels (ARGB in memory is the link's pixel layout). */
    struct ImageSink : public FrameDecoder::Sink
    {
        explicit ImageSink (juce::Image& i) : image (i) {}

        void frameStarts (int width, int height) override
        {
            // An image of the same size and format is kept with its pixels; going from 800x600 to
            // 1000x600 makes a new, cleared one.
            if (! image.isValid() || image.getWidth() != width || image.getHeight() != height
                || image.getFormat() != juce::Image::ARGB)
            {
                image = juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
                sizeChanged = true;
            }
            // Mapped after any replacement, because the mapping points into the pixels of the
            // image it was made from; rowPixels relies on it.
            pixels = std::make_unique<juce::Image::BitmapData> (image, juce::Image::BitmapData::readWrite);
        }

        uint8_t* rowPixels (int index) override   { return pixels->getLinePointer (index); }

        void titleReceived (const juce::String& t) override
        {
            hasTitle = true;
            title = t;
        }

        juce::Image& image;
        std::unique_ptr<juce::Image::BitmapData> pixels;
        bool sizeChanged = false, hasTitle = false;
        juce::String title;
    };
}

ShellFrameReader::Result ShellFrameReader::read (FrameDecoder::Source& source, juce::Image& image,
                                                 const std::function<bool()>& engineRunning)
{
    FrameDecoder decoder;
    Result result;
    {
        ImageSink sink (image);
        const auto outcome = decoder.read (source, sink);

        // Copied whatever the outcome: the image may already have been replaced when a later row
        // fails.
        result.sizeChanged = sink.sizeChanged;
        result.hasTitle = sink.hasTitle;
        result.title = sink.title;

        switch (outcome)
        {
            case FrameDecoder::Outcome::noFrame:      result.outcome = Outcome::noFrame; break;
            case FrameDecoder::Outcome::frame:        result.outcome = Outcome::complete; break;
            case FrameDecoder::Outcome::invalid:      result.outcome = Outcome::badFrame; break;
            case FrameDecoder::Outcome::headerFailed: result.outcome = Outcome::headerFailed; break;
            case FrameDecoder::Outcome::rowsFailed:   result.outcome = Outcome::rowFailed; break;
        }
    }

    // Only a failed transfer can mean that the engine is gone; an invalid frame stays badFrame
    // without asking.
    if ((result.outcome == Outcome::headerFailed || result.outcome == Outcome::rowFailed) && ! engineRunning())
        result.outcome = Outcome::engineGone;
    if (result.outcome != Outcome::headerFailed)
        result.loadingPercent = decoder.loading;
    result.rows = decoder.rows;
    return result;
}
