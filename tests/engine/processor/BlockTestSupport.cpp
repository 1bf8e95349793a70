/*
 * Plays a script of timed MIDI messages through a processor and measures what comes out. Each play
 * call continues at the player's stream position, cuts the request into blocks and, under the
 * callback lock, either renders a block or leaves silence for it while the processor is suspended.
 * The free functions then read pitch, onset and silence from the returned buffer, and the fixture
 * prepares the processor that a player is built on.
 */
#include "BlockTestSupport.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/WaitFor.h"

#include <cmath>

BlockPlayer::BlockPlayer (MirvoTqAudioProcessor& p, int size, int channels)
    : processor (p), blockSize (size), numChannels (channels), block (channels, size)
{
    midi.ensureSize (4096);
}

juce::AudioBuffer<float> BlockPlayer::play (int numSamples, const std::vector<ScriptedEvent>& events)
{
    juce::AudioBuffer<float> out (numChannels, juce::jmax (1, numSamples));
    out.clear();
    for (int done = 0; done < numSamples;)
    {
        const int n = juce::jmin (blockSize, numSamples - done);
        midi.clear();
        // Script times count from the player's first play, not from this call, so events before
        // the current position are passed over. At position 9600 an event at 9650 goes to offset
        // 50.
        for (const auto& e : events)
            if (e.sample >= position && e.sample < position + n)
                midi.addEvent (e.message, e.sample - position);

        block.setSize (numChannels, n, false, false, true);
        {
            const juce::ScopedLock callback (processor.getCallbackLock());
            // A skipped block still moves the stream on, so its stretch stays silent and its
            // events are not sent later.
            if (! processor.isSuspended())
            {
                AllocationCounter counter;
                processor.processBlock (block, midi);
                allocations += counter.count();
                ++blocksRendered;
                for (int c = 0; c < numChannels; ++c)
                    out.copyFrom (c, done, block, c, 0, n);
            }
        }
        done += n;
        position += n;
    }
    return out;
}

bool BlockPlayer::isHeld() const
{
    const juce::ScopedLock callback (processor.getCallbackLock());
    return processor.isSuspended();
}

double measuredFrequency (const juce::AudioBuffer<float>& buffer, int start, int end, double sampleRate)
{
    const float* x = buffer.getReadPointer (0);
    int first = -1, last = -1, crossings = 0;
    for (int i = start + 1; i < end; ++i)
        if (x[i - 1] <= 0.0f && x[i] > 0.0f)
        {
            if (first < 0)
                first = i;
            last = i;
            ++crossings;
        }
    // N crossings span N - 1 periods: crossings at 100, 200 and 300 at 48 kHz give 2 * 48000 / 200
    // = 480 Hz.
    return crossings < 2 ? 0.0 : (crossings - 1) * sampleRate / (last - first);
}

int firstSound (const juce::AudioBuffer<float>& buffer)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            if (buffer.getSample (c, i) != 0.0f)
                return i;
    return -1;
}

bool isSilent (const juce::AudioBuffer<float>& buffer, int start, int end)
{
    if (end < 0)
        end = buffer.getNumSamples();
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        if (end > start && buffer.getMagnitude (c, start, end - start) != 0.0f)
            return false;
    return true;
}

double noteFrequency (int note)
{
    return 440.0 * std::pow (2.0, (note - 69) / 12.0);
}

MirvoTqAudioProcessor& BlockFixture::createPrepared()
{
    auto& p = create();
    EXPECT_FALSE (p.isInert()) << p.getDataFiles()->folder.getErrorMessage();
    p.prepareToPlay (rate, blockSize);
    return p;
}

void BlockFixture::setZoneValue (int zone, int k, float natural)
{
    auto& parameter = this->parameter (MParameterLayout::zoneParameter (zone, 0) + k);
    parameter.setValue (parameter.normalize (natural));
}

bool BlockFixture::requestsDone()
{
    return waitFor ([this] { return processor->getAudioRequests().isIdle(); });
}
