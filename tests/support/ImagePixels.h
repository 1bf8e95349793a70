// Pixel comparisons for tests that paint into images.
#pragma once

#include <juce_graphics/juce_graphics.h>
#include <functional>

/** Same size and every pixel equal. */
inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

/** How many pixels pass the test. */
inline int countPixels (const juce::Image& image, const std::function<bool (juce::Colour)>& test)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += test (image.getPixelAt (x, y)) ? 1 : 0;
    return n;
}
