#include "MFXViewPort.h"

MFXViewPort::MFXViewPort (const juce::String& name, int wheelStepPixels)
    : juce::Viewport (name), wheelStep (wheelStepPixels)
{
    setComponentID (name);
}

MFXViewPort::~MFXViewPort()
{
    // The content is deleted by the viewport; its knobs and labels are not owned by anything else.
    if (auto* content = getViewedComponent())
        content->deleteAllChildren();
}

void MFXViewPort::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const bool up = (wheel.deltaY > 0.0f) != wheel.isReversed;
    const auto position = getViewPosition();
    setViewPosition (position.x, position.y + (up ? -wheelStep : wheelStep));
}
