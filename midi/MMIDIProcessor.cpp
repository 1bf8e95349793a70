/*
 * Gives MIDI effects their default behaviour: process and reset do nothing, and the parameters are
 * saved and restored as a row of doubles. Values set by resetToMinimum and setState are followed
 * by parameterChanged, the hook for derived state, whereas setOwnValue only raises
 * parametersChanged. An effect writes its block into freshOutput and finishes with
 * replaceWithOutput.
 */
#include "MMIDIProcessor.h"

#include "StateBytes.h"

MMIDIProcessor::MMIDIProcessor() = default;
MMIDIProcessor::~MMIDIProcessor() = default;

void MMIDIProcessor::process (juce::MidiBuffer&, int, juce::AudioBuffer<float>*) {}

void MMIDIProcessor::setSampleRate (double newSampleRate)
{
    sampleRate = newSampleRate;
    for (int i = 0; i < parameters.size(); ++i)
        parameterChanged (i);
}

void MMIDIProcessor::setIntValue (int value)
{
    intValue = value;
}

void MMIDIProcessor::resetToMinimum()
{
    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* p = parameters.getUnchecked (i);
        p->value = p->minimum;
        if (p->linkedValue != nullptr)
            *p->linkedValue = p->minimum;
        // Called inside the loop, so an override still sees the later parameters at their old
        // values.
        parameterChanged (i);
    }
}

void MMIDIProcessor::reset() {}

void MMIDIProcessor::getState (juce::MemoryBlock& dest)
{
    // Without parameters, dest keeps whatever it held.
    if (parameters.isEmpty())
        return;
    dest.setSize ((size_t) parameters.size() * 8);
    auto* bytes = static_cast<uint8_t*> (dest.getData());
    for (int i = 0; i < parameters.size(); ++i)
        StateBytes::writeDouble (bytes + 8 * i, paramValue (i));
}

void MMIDIProcessor::setState (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0 || parameters.isEmpty())
        return;
    const auto* bytes = static_cast<const uint8_t*> (data);
    const auto size = (size_t) sizeInBytes;
    // A blob of 20 bytes restores two values; the third would need 24, so that parameter keeps its
    // value.
    for (int i = 0; i < parameters.size() && (size_t) (i + 1) * 8 <= size; ++i)
    {
        parameters.getUnchecked (i)->value = StateBytes::readDouble (bytes, size, (size_t) i * 8);
        parameterChanged (i);
    }
}

juce::String MMIDIProcessor::getParameterText (int index) const
{
    if (! juce::isPositiveAndBelow (index, parameters.size()))
        return {};
    return parameters.getUnchecked (index)->getDisplayText();
}

void MMIDIProcessor::parameterChanged (int) {}

void MMIDIProcessor::setOwnValue (int index, double v) noexcept
{
    parameters.getUnchecked (index)->value = v;
    parametersChanged = true;
}

// There is one buffer per processor, so a second call within a block discards what the first one
// collected.
MidiWriter& MMIDIProcessor::freshOutput()
{
    output.clear();
    return output;
}

void MMIDIProcessor::replaceWithOutput (juce::MidiBuffer& midi)
{
    output.moveInto (midi);
}
