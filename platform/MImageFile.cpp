/*
 * Loads a PNG in two steps: load reads the file's bytes under the size cap, then decode turns them
 * into a JUCE image. The reason for a failure is passed up from the reader or the decoder, and the
 * image then stays invalid.
 */
#include "MImageFile.h"
#include "MPngReader.h"

juce::Image MImageFile::decode (const void* data, size_t size, juce::String& problem)
{
    MPngReader::Image png;
    std::string why;
    if (! MPngReader::decode (data, size, png, why))
    {
        problem = juce::String::fromUTF8 (why.c_str());
        return {};
    }

    // The false leaves the pixels uncleared, which is enough because the loops below write each
    // one.
    juce::Image image (juce::Image::ARGB, (int) png.width, (int) png.height, false);
    const juce::Image::BitmapData out (image, juce::Image::BitmapData::writeOnly);
    for (uint32_t y = 0; y < png.height; ++y)
        for (uint32_t x = 0; x < png.width; ++x)
        {
            // Alpha is in the top byte, then red, green and blue: 0xFF102030 splits into 255, 16,
            // 32, 48.
            const auto v = png.argb[(size_t) y * png.width + x];
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (out.getPixelPointer ((int) x, (int) y));
            pixel->setARGB ((juce::uint8) (v >> 24), (juce::uint8) (v >> 16), (juce::uint8) (v >> 8), (juce::uint8) v);
        }
    return image;
}

MImageFile::Result MImageFile::load (const juce::File& file)
{
    Result r;
    juce::MemoryBlock bytes;
    const auto read = MFileReader::read (file, { MFileReader::imageMaxBytes, MFileReader::Links::follow }, bytes);
    if (! read.wasOk())
    {
        r.missing = read.isMissing();
        r.problem = read.problem;
        return r;
    }

    juce::String why;
    r.image = decode (bytes.getData(), bytes.getSize(), why);
    if (! r.image.isValid())
        r.problem = file.getFullPathName() + ": " + why;
    return r;
}
