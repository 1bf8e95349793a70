#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where the default skin puts things: one place for the images that are drawn and the settings that
    point into them. */
namespace MDefaultSkinLayout
{
    using R = juce::Rectangle<int>;

    constexpr int editorWidth = 1220;
    constexpr int backgroundTop = 300, backgroundMiddle = 16, backgroundBottom = 24;

    const R logo { 12, 8, 170, 40 };
    const R previousPreset { 380, 12, 32, 32 };
    const R presetName { 416, 12, 388, 32 };
    const R nextPreset { 808, 12, 32, 32 };
    inline R wavebank (int i) { return { 12 + i * 150, 64, 140, 26 }; }
    const R zoneSelector { 640, 64, 320, 28 };
    inline R zoneLED (int i) { return { zoneSelector.getX() + i * 80 + 8, zoneSelector.getY() + 9, 10, 10 }; }
    const R envelopeSelector { 1172, 108, 36, 150 };
    const R scrollArea { 0, backgroundTop, editorWidth, 440 };

    constexpr int barWidth = 1200, barHeight = 26;
    constexpr int staticStripWidth = 400, staticStripHeight = 120;
    constexpr int sequencedWidth = 600, sequencedTop = 120, sequencedStep = 34, sequencedBottom = 14;
    constexpr int effectStripWidth = 400, effectStripHeight = 106;

    const R stepPosition { 8, 4, 30, 26 };
    const R seqAddStep { 496, 92, 96, 22 };
    const R seqRemoveStep { 564, 6, 28, 22 };
    // Remove squares (knob image 5's size) where no knob or list covers them: the effect list takes the
    // effect strip's right-hand side, so its square sits in the left column between on/off and program.
    const juce::Point<int> staticDelete { 372, 6 }, sequencedDelete { 572, 6 }, effectDelete { 8, 34 };
    constexpr int removeSquare = 20;
    const R effectNamePosition { 66, 8, 72, 26 };      // drawn turned by a quarter turn: x 40..66, y 8..80
    const R effectPresetPosition { 8, 58, 26, 20 };
    const R effectLabelPosition { -7, 64, 78, 14 };    // relative to each effect knob
    constexpr int effectKnobRowHeight = 82;            // the effect list scrolls by one row

    const R waveformWindowBig { 580, 10, 310, 300 };
    const juce::Point<int> cellStart { 10, 10 }, cellPitch { 70, 50 }, cellSize { 66, 46 };
    constexpr int waveformWindowWidth = 900, waveformWindowHeight = 320;

    constexpr int aboutWidth = 420, aboutHeight = 260;
    // The About box draws its version line in this rectangle of its own picture.
    const R version { 20, 210, 380, 24 };

    const juce::Colour panel { 0xff1c222c }, panelLight { 0xff2a3240 }, accent { 0xff3fc7b4 },
                       text { 0xffe8eef5 }, dim { 0xff8c98a8 },
                       field { 0xffc8d2dc };
    constexpr const char* typeface = "DejaVu Sans";
}
