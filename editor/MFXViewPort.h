#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The inner list of an effect strip's knobs: scrolls by a fixed step per wheel notch, so one turn of the
    wheel moves the list by one row of knobs. Owns its content and the content's children. */
class MFXViewPort : public juce::Viewport
{
public:
    MFXViewPort (const juce::String& name, int wheelStepPixels);
    ~MFXViewPort() override;

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    int wheelStep = 0;

private:
    JUCE_DECLARE_NON_COPYABLE (MFXViewPort)
};
