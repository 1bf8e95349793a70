/*
 * Paints the logo in layers, from back to front: a gradient disc, a smaller dark disc that leaves
 * only a ring of it, a fading wave and a white dot. Each layer covers the ones before it, so the
 * order of the calls is part of the picture.
 */
#include "MLogoPainter.h"

namespace MLogoPainter
{
juce::Image paint()
{
    constexpr int width = 532, height = 530;
    // The last argument clears the image, so the corners outside the disc stay transparent.
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);

    const auto centre = juce::Point<float> (width * 0.5f, height * 0.5f);
    const float radius = 240.0f;

    // A ring whose colour runs from teal to violet, with a waveform crossing it.
    juce::ColourGradient ring (juce::Colour (0xff19c2b0), centre.x - radius, centre.y - radius,
                               juce::Colour (0xff7a3cff), centre.x + radius, centre.y + radius, false);
    g.setGradientFill (ring);
    g.fillEllipse (centre.x - radius, centre.y - radius, radius * 2, radius * 2);
    g.setColour (juce::Colour (0xff141821));
    // Drawn 28 pixels inside the first disc, it leaves a ring from radius 212 to 240.
    g.fillEllipse (centre.x - radius + 28, centre.y - radius + 28, (radius - 28) * 2, (radius - 28) * 2);

    juce::Path wave;
    for (int i = 0; i <= 200; ++i)
    {
        const float t = (float) i / 200.0f;
        const float x = centre.x - 170.0f + 340.0f * t;
        // Two full sine cycles whose height decays to about 0.3 of its start. At t = 0.125 the
        // offset is 70 x 0.86, about 60 pixels, and lies below the centre because y grows
        // downwards.
        const float y = centre.y + 70.0f * std::sin (t * juce::MathConstants<float>::twoPi * 2.0f)
                                       * std::exp (-1.2f * t);
        if (i == 0)
            wave.startNewSubPath (x, y);
        else
            wave.lineTo (x, y);
    }
    g.setGradientFill (ring);
    g.strokePath (wave, juce::PathStrokeType (14.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (juce::Colours::white.withAlpha (0.9f));
    // The dot's centre is at (429, 100), about 232 pixels from the middle, so it sits on the ring
    // at the upper right.
    g.fillEllipse (centre.x + 150.0f, centre.y - 178.0f, 26.0f, 26.0f);
    return image;
}
}
