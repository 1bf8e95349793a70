/*
 * Keeps a limiter plug-in instance for each zone: loading creates them through MPluginCreation,
 * preparing readies those that exist and runs silence through them. Both steps raise the block
 * size to the same minimum, so an instance is created and prepared for equal blocks when given the
 * same maximum.
 */
#include "MZoneLimiters.h"
#include "MEffectsDetails.h"
#include "MPluginCreation.h"
#include "engine/datafiles/MirvoDataFiles.h"
#include "platform/MUserMessages.h"

MZoneLimiters::MZoneLimiters() = default;

MZoneLimiters::~MZoneLimiters()
{
    // Goes through MPluginCreation because the unique_ptr's own deletion would run on the current
    // thread without holding the message thread.
    for (auto& limiter : limiters)
        MPluginCreation::destroy (limiter);
}

void MZoneLimiters::loadLimiters (MirvoDataFiles& dataFiles, double sampleRate, int maximumBlockSize)
{
    if (dataFiles.folder.isRefused() || dataFiles.folder.dataFolder.isEmpty())
        return;

    // Filled before the file check, so the description names the path even when no limiter gets
    // loaded.
    limiterDescription.fileOrIdentifier = dataFiles.folder.limiterPath;
    limiterDescription.pluginFormatName = "VST";
    if (! juce::File (dataFiles.folder.limiterPath).existsAsFile())
        return;

    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    const int blockSize = juce::jmax (MEffectsDetails::minimumBlockSize, maximumBlockSize);
    for (auto& limiter : limiters)
    {
        auto created = MPluginCreation::create (formats, limiterDescription.toJuce(), sampleRate, blockSize);
        if (created.instance == nullptr)
        {
            if (! created.interrupted)
                MUserMessages::show (dataFiles.folder.limiterPath, created.error);
            // Stopping at the first failure shows one message instead of one per zone.
            return;
        }
        // The old limiter goes only once its successor exists.
        MPluginCreation::destroy (limiter);
        limiter = std::move (created.instance);
    }
}

void MZoneLimiters::prepare (double sampleRate, int maximumBlockSize, juce::AudioPlayHead* playHead)
{
    const int blockSize = juce::jmax (MEffectsDetails::minimumBlockSize, maximumBlockSize);
    for (auto& limiter : limiters)
        if (limiter != nullptr)
        {
            if (playHead != nullptr)
                limiter->setPlayHead (playHead);
            limiter->prepareToPlay (sampleRate, blockSize);
            settle (*limiter, sampleRate, blockSize);
        }
}

void MZoneLimiters::settle (juce::AudioPluginInstance& limiter, double sampleRate, int blockSize)
{
    // processBlock works in place, so one buffer must hold the larger of the input and output
    // counts.
    juce::AudioBuffer<float> silence (juce::jmax (2, limiter.getTotalNumInputChannels(), limiter.getTotalNumOutputChannels()),
                                      blockSize);
    juce::MidiBuffer noMidi;
    // Runs whole blocks: at 48000 Hz the target is 12000 samples, so blocks of 512 run 24 times,
    // 12288 samples.
    for (int done = 0; done < (int) (sampleRate * settleSeconds); done += blockSize)
    {
        // The previous pass left the limiter's output in this buffer.
        silence.clear();
        limiter.processBlock (silence, noMidi);
    }
}
