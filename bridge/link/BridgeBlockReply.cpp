/*
 * Sends the processed audio and then the changes, and reads them in that order. The receiving side
 * sets numChannels and numSamples from its block message before receive, and calls copyTo once
 * receive has succeeded.
 */
#include "BridgeBlockReply.h"
#include "BridgeAudio.h"
#include "BridgeBlockMessage.h"
#include "BridgeFieldReader.h"
#include "BridgeProtocol.h"
#include "wire/LinkBytes.h"

void BridgeBlockReply::write (LinkWriter& w, const juce::AudioBuffer<float>& buffer) const
{
    BridgeAudio::write (w, buffer, numChannels, numSamples);
    BridgeChangeList::write (w, changes);
}

bool BridgeBlockReply::receive (BridgeFieldReader& fields)
{
    numChannels = juce::jlimit (0, BridgeBlockMessage::maxChannels, numChannels);
    numSamples = juce::jlimit (0, BridgeBlockMessage::maxSamples, numSamples);
    // The storage only grows: 2 x 512 asked for 1 x 1024 becomes 2 x 1024.
    if (audio.getNumChannels() < numChannels || audio.getNumSamples() < numSamples)
        audio.setSize (juce::jmax (numChannels, audio.getNumChannels()), juce::jmax (numSamples, audio.getNumSamples()),
                       false, false, true);

    const int t = BridgeTimeOuts::streamFieldMs;
    return BridgeAudio::receive (fields, audio, numChannels, numSamples, t)
        && BridgeChangeList::receive (fields, changes, t);
}

void BridgeBlockReply::copyTo (juce::AudioBuffer<float>& buffer) const
{
    // audio can be larger than this reply, so the reply's own counts set the limit.
    const int samples = juce::jmin (numSamples, buffer.getNumSamples());
    for (int c = 0; c < juce::jmin (numChannels, buffer.getNumChannels()); ++c)
        buffer.copyFrom (c, 0, audio, c, 0, samples);
}
