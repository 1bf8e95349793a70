/*
 * Answers position queries by converting the record setPosition() stored last.
 */
#include "MyAudioPlayHead.h"

juce::Optional<juce::AudioPlayHead::PositionInfo> MyAudioPlayHead::getPosition() const
{
    return position.toPositionInfo();
}
