/*
 * Implements a plug-in whose sound, parameter and state a host can check from outside.
 * processBlock leaves a note's velocity in pendingLevel and triggers the async update, which sets
 * the parameter later on the message thread. The state must be read in the order it is written:
 * tag, level, program.
 */
#include "RateProbeProcessor.h"

RateProbeProcessor::RateProbeProcessor()
    : juce::AudioProcessor (BusesProperties().withInput ("In", juce::AudioChannelSet::stereo())
                                             .withOutput ("Out", juce::AudioChannelSet::stereo()))
{
    addParameter (level = new juce::AudioParameterFloat (juce::ParameterID { "level", 1 }, "Level",
                                                        0.0f, 1.0f, 0.5f));
}

void RateProbeProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    for (const auto meta : midi)
    {
        const auto m = meta.getMessage();
        if (m.isNoteOn())
        {
            // Of several note-ons in one block, the last one handled wins.
            pendingLevel = (float) m.getVelocity() / 127.0f;
            triggerAsyncUpdate();
        }
    }

    // At 48000 Hz every sample is 0.048.
    const auto value = (float) (preparedRate / rateScale);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, buffer.getNumSamples());
}

void RateProbeProcessor::getStateInformation (juce::MemoryBlock& dest)
{
    juce::MemoryOutputStream out (dest, false);
    out.writeString ("probe");
    out.writeFloat (level->get());
    out.writeInt (program);
}

void RateProbeProcessor::setStateInformation (const void* data, int size)
{
    // A negative size becomes an empty stream, which fails the tag check and changes nothing.
    juce::MemoryInputStream in (data, (size_t) juce::jmax (0, size), false);
    if (in.readString() != "probe")
        return;

    *level = in.readFloat();
    setCurrentProgram (in.readInt());
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new RateProbeProcessor();
}
