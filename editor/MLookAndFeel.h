#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's look and feel: the framework's version 4, with vertical scroll-bar thumbs kept clear of the
    scroll area's rounded ends by scrollBarYOffset pixels at each end (a skin setting). */
class MLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;

    int scrollBarYOffset = 0;
};
