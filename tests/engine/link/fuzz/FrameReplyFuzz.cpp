// Frame replies as the shell receives them on the image pipe, into an image of exactly the announced size,
// so any row written outside it shows under the sanitizers. Several replies follow one another until one
// does not end cleanly.
#include "engine/link/FrameDecoder.h"
#include "engine/link/FrameSources.h"

#include <vector>

namespace
{
    struct ImageSink : FrameDecoder::Sink
    {
        std::vector<uint8_t> pixels;
        int width = 0, height = 0;

        void frameStarts (int w, int h) override
        {
            width = w;
            height = h;
            pixels.assign ((size_t) w * (size_t) h * 4, 0);
        }

        uint8_t* rowPixels (int index) override
        {
            if (index < 0 || index >= height)
                __builtin_trap();
            return pixels.data() + (size_t) index * (size_t) width * 4;
        }

        void titleReceived (const juce::String& title) override   { (void) title.length(); }
    };
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    MemoryFrameSource source (data, size);
    FrameDecoder decoder;
    ImageSink sink;

    for (int i = 0; i < 8; ++i)
    {
        const auto outcome = decoder.read (source, sink);
        if (outcome != FrameDecoder::Outcome::frame && outcome != FrameDecoder::Outcome::noFrame)
            break;
    }

    return 0;
}
