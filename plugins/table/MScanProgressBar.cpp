/*
 * Draws a rounded track, a fill and a percentage directly from the last value given to
 * setProgress().
 */
#include "MScanProgressBar.h"

MScanProgressBar::MScanProgressBar()
{
    setSize (width, height);
}

void MScanProgressBar::setProgress (double newProgress)
{
    // Clamping comes before the comparison, so 1.2 becomes 1.0 and a bar that is already full
    // isn't repainted.
    newProgress = juce::jlimit (0.0, 1.0, newProgress);
    if (newProgress != progress)
    {
        progress = newProgress;
        repaint();
    }
}

void MScanProgressBar::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (1.0f);
    const float corner = area.getHeight() * 0.5f;
    const auto text = findColour (juce::AlertWindow::textColourId);

    g.setColour (text.withAlpha (0.15f));
    g.fillRoundedRectangle (area, corner);
    g.setColour (text.withAlpha (0.5f));
    g.drawRoundedRectangle (area, corner, 1.0f);

    if (progress > 0.0)
    {
        juce::Graphics::ScopedSaveState state (g);
        juce::Path track;
        track.addRoundedRectangle (area, corner);
        // Clipping to the track gives the plain rectangle below its round ends, even when it is
        // narrower than the corner. At progress 0.5 the fill is 139 of the track's 278 pixels.
        g.reduceClipRegion (track);
        g.setColour (findColour (juce::ProgressBar::foregroundColourId));
        g.fillRect (area.withWidth (area.getWidth() * (float) progress));
    }

    g.setColour (text);
    g.setFont ((float) getHeight() * 0.6f);
    g.drawText (juce::String (juce::roundToInt (progress * 100.0)) + "%", getLocalBounds(), juce::Justification::centred);
}
