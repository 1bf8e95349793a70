// MNewResizer: the zoom handle in the top-left corner of the shell's editor (the name it has always had).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Dragging it down or up changes the editor's zoom (0.01 per pixel, 0.1 to 16); a ctrl-click, a right-click
    or a double-click sets it back to 1. */
class MNewResizer : public juce::Component
{
public:
    /** What the handle changes: the editor's zoom. */
    struct Target
    {
        virtual ~Target() = default;
        virtual float getZoom() const = 0;
        /** Sets the zoom and repaints the editor (whose paint fits its size to it). */
        virtual void setZoom (float zoom) = 0;
        /** False while there is no engine image to zoom. */
        virtual bool canZoom() const = 0;
    };

    explicit MNewResizer (Target&);
    ~MNewResizer() override;

    static constexpr float minZoom = 0.1f, maxZoom = 16.0f;
    static constexpr int size = 24;

    /** The zoom after dragging distanceY pixels from a drag that started at startZoom. */
    static float dragZoom (float startZoom, int distanceY) noexcept;
    /** A zoom read back from a stored setting: out of range or not a number gives 1. */
    static float storedZoom (double value) noexcept;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** The handle's picture, hovered (red) or not (grey grooves). */
    static void paintHandle (juce::Graphics&, bool hovered);

private:
    Target& target;
    float startZoom = 1.0f;

    JUCE_DECLARE_NON_COPYABLE (MNewResizer)
};
