/*
 * Draws a scroll bar as one rounded thumb in the bar's thumb colour, brighter while the mouse is
 * over it.
 */
#include "MLookAndFeel.h"

void MLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width,
                                  int height, bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                  bool isMouseOver, bool /*isMouseDown*/)
{
    // Only a vertical thumb is shortened: start 0, size 60 and offset 6 give a thumb from 6 to 54.
    const auto thumb = isScrollbarVertical
                           ? juce::Rectangle<int> (x, thumbStartPosition + scrollBarYOffset, width,
                                                   thumbSize - 2 * scrollBarYOffset)
                           : juce::Rectangle<int> (thumbStartPosition, y, thumbSize, height);
    // A thumb shorter than both offsets together has no room left: nothing to draw.
    if (thumb.getWidth() <= 0 || thumb.getHeight() <= 0)
        return;

    const auto colour = scrollbar.findColour (juce::ScrollBar::thumbColourId, false);
    g.setColour (isMouseOver ? colour.brighter (0.25f) : colour);
    // One pixel stays free on each side; jmax turns the -1 of a thumb one pixel wide into 0.
    const juce::Rectangle<int> inner (thumb.getX() + 1, thumb.getY() + 1, juce::jmax (0, thumb.getWidth() - 2),
                                      juce::jmax (0, thumb.getHeight() - 2));
    g.fillRoundedRectangle (inner.toFloat(), 4.0f);
}
