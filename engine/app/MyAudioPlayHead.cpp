#include "MyAudioPlayHead.h"
#include "BridgeGUIApplication.h"

juce::Optional<juce::AudioPlayHead::PositionInfo> MyAudioPlayHead::getPosition() const
{
    return app.transport.toPositionInfo();
}
