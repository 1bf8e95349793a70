// The shell's frame reader on arbitrary bytes: replies one after another into the one image the editor keeps,
// starting from no image or one of a few sizes, so a row of a resized frame written into the old image shows
// under the sanitizers.
#include "engine/link/FrameReply.h"
#include "engine/link/FrameSources.h"
#include "shell/ShellFrameReader.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::Image image;
    if (size > 0)
    {
        if (const int pick = data[0] % 4; pick > 0)
            image = juce::Image (juce::Image::ARGB, pick * 3, pick * 2, true, juce::SoftwareImageType());
        ++data;
        --size;
    }

    MemoryFrameSource source (data, size);
    for (int i = 0; i < 8; ++i)
    {
        const auto result = ShellFrameReader::read (source, image, [] { return true; });
        if (image.isValid() && (image.getWidth() > FrameReply::maxSide || image.getHeight() > FrameReply::maxSide))
            __builtin_trap();
        if (result.outcome != ShellFrameReader::Outcome::complete && result.outcome != ShellFrameReader::Outcome::noFrame)
            break;
    }
    return 0;
}
