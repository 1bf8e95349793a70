/*
 * Turns mouse gestures into zoom values for the Target, which holds the zoom itself. A plain press
 * stores the current zoom, and each drag event adds the whole distance to that, so rounding does
 * not build up and dragging back returns to the start.
 */
#include "MNewResizer.h"

#include <cmath>

MNewResizer::MNewResizer (Target& t) : target (t)
{
    // mouseEnter and mouseExit repaint for the hover colour instead.
    setRepaintsOnMouseActivity (false);
}

MNewResizer::~MNewResizer() = default;

float MNewResizer::dragZoom (float start, int distanceY) noexcept
{
    // From 1.0, 50 pixels down give 1.5; 200 up would give -1.0 and are held at 0.1.
    return juce::jlimit (minZoom, maxZoom, start + 0.01f * (float) distanceY);
}

float MNewResizer::storedZoom (double value) noexcept
{
    // A stored 20 gives 1, not 16. NaN needs isfinite, because both comparisons are false for it.
    if (! std::isfinite (value) || value < (double) minZoom || value > (double) maxZoom)
        return 1.0f;
    return (float) value;
}

void MNewResizer::mouseEnter (const juce::MouseEvent&)   { repaint(); }
void MNewResizer::mouseExit (const juce::MouseEvent&)    { repaint(); }

void MNewResizer::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isCtrlDown() || e.mods.isCommandDown() || e.mods.isRightButtonDown())
        target.setZoom (1.0f);
    else
        startZoom = target.getZoom();
    repaint();
}

void MNewResizer::mouseDrag (const juce::MouseEvent& e)
{
    if (! target.canZoom())
        return;

    const auto zoom = dragZoom (startZoom, e.getDistanceFromDragStartY());
    // At a limit further dragging yields the same zoom, and setZoom would repaint the editor for
    // nothing.
    if (zoom != target.getZoom())
        target.setZoom (zoom);
}

void MNewResizer::mouseDoubleClick (const juce::MouseEvent&)
{
    target.setZoom (1.0f);
    repaint();
}

void MNewResizer::paint (juce::Graphics& g)
{
    paintHandle (g, isMouseOver());
}

void MNewResizer::paintHandle (juce::Graphics& g, bool hovered)
{
    const auto red = juce::Colours::red.withAlpha (0.72f);
    const auto dark = hovered ? red : juce::Colour (85, 85, 85);
    const auto light = hovered ? red : juce::Colour (211, 211, 211);

    // Each groove: a dark line with a light one beside it.
    for (float d : { 20.0f, 15.0f, 10.0f, 5.0f, 0.0f, -5.0f })
    {
        g.setColour (dark);
        g.drawLine (0.0f, d, d, 0.0f, 1.0f);
        g.setColour (light);
        g.drawLine (0.0f, d + 1.0f, d + 1.0f, 0.0f, 1.25f);
    }
}
