/*
 * Turns one controller into a per-sample crossfade gain. Each block first marks the controller's
 * values at their sample positions in ccBuffer, then walks the samples, holding the last value,
 * smoothing it and handing it to gainAt as a position along the slots. currentValue and
 * smoothedValue carry over between blocks, so a block without controller events goes on from the
 * last value.
 */
#include "MMIDIProcessor_Crossfader.h"

MMIDIProcessor_Crossfader::MMIDIProcessor_Crossfader()
{
    addParameter ("Slot", 1, 1, 99, 1, 1, true, 2, "", "", "", "", false);
    addParameter ("Total", 2, 1, 99, 1, 1, true, 2, "", "", "", "", false);
    addParameter ("MIDI CC", 1, -1, 127, 1, 60, true, 0, "Learn", "", "", "", false);
    addParameter ("Smooth", 0.8, 0, 1, 0.01, 0.5, false, 2, "", "", "", "", false);
}

void MMIDIProcessor_Crossfader::setSampleRate (double newSampleRate)
{
    MMIDIProcessor::setSampleRate (newSampleRate);
    sampleRateCopy = (float) newSampleRate;
}

// While the controller number is -1, a message only teaches it and its own value is not marked.
// Channels are not compared, and of several values at one sample the last wins.
void MMIDIProcessor_Crossfader::markControllerValues (const juce::MidiBuffer& midi, int numSamples)
{
    auto* cc = ccBuffer.getWritePointer (0);
    for (const auto event : midi)
    {
        const auto msg = event.getMessage();
        if (! msg.isController())
            continue;
        if (paramInt (controller) == -1)
            setOwnValue (controller, msg.getControllerNumber());
        else if (msg.getControllerNumber() == paramInt (controller)
                 && juce::isPositiveAndBelow (event.samplePosition, numSamples))  // nothing outside the block
            cc[event.samplePosition] = (float) msg.getControllerValue() / 127.0f;
    }
}

// The gain peaks at p = s - 1 and falls linearly to 0 one step either side, so neighbouring slots
// add up to 1. With Slot 2 of Total 3, controller value 64 gives p = 64 / 127 * 2 = 1.008 and a
// gain of 0.992.
double MMIDIProcessor_Crossfader::gainAt (double p) const noexcept
{
    const double s = paramValue (slot);
    if (s - 1 <= p && p < s)
        return 1 - (p - (s - 1));
    if (s - 2 <= p && p < s - 1)
        return p - (s - 2);
    return 0;
}

void MMIDIProcessor_Crossfader::process (juce::MidiBuffer& midi, int numSamples, juce::AudioBuffer<float>* control)
{
    if (control == nullptr)
        return;
    numSamples = juce::jmax (0, numSamples);

    const double smoothing = paramValue (smooth);
    if (smoothing > 0)
    {
        // More Smooth means a smaller coefficient and a slower glide: 0.8 gives a = 0.026 and, at
        // 44100 Hz, a step of about 0.00077 of the remaining distance per sample.
        const auto a = (float) (0.106 - 0.1 * smoothing);
        const auto w = (float) (6.28319 / (double) sampleRateCopy);
        smoothingCoefficient = (float) ((double) w * 8000.0 * (double) a * (double) a);
    }

    if (ccBuffer.getNumChannels() != 1 || ccBuffer.getNumSamples() != numSamples)
        ccBuffer.setSize (1, numSamples, false, false, true);
    // Controller values lie in 0 to 1, so -1 cannot be mistaken for one. Without the fill, marks
    // left by the previous block could be read again.
    juce::FloatVectorOperations::fill (ccBuffer.getWritePointer (0), -1.0f, numSamples);

    // A buffer without channels could not take the signal either.
    if (control->getNumSamples() != numSamples || control->getNumChannels() < 1)
    {
        control->setSize (1, numSamples, false, true, true);
        control->clear();
    }

    markControllerValues (midi, numSamples);

    const auto* cc = ccBuffer.getReadPointer (0);
    auto* gain = control->getWritePointer (0);
    const double span = paramValue (total) - 1;
    for (int i = 0; i < numSamples; ++i)
    {
        double x = cc[i];
        if (cc[i] != -1.0f)
            currentValue = x;
        else
            x = currentValue;
        if (smoothing > 0)
        {
            smoothedValue = ((float) x - smoothedValue) * smoothingCoefficient + smoothedValue;
            x = smoothedValue;
        }
        gain[i] = (float) gainAt (x * span);
    }
}
