// Every image the system loads from disk: skin images, "InitScreen.png".
#include "platform/MImageFile.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::String problem;
    const auto image = MImageFile::decode (data, size, problem);
    if (image.isValid())
        (void) image.getPixelAt (image.getWidth() - 1, image.getHeight() - 1);
    return 0;
}
