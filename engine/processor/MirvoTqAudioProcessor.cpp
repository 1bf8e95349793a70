#include "MirvoTqAudioProcessor.h"
#include "MirvoDataFiles.h"

#include <cstdlib>
#include <new>

std::unique_ptr<MirvoTqAudioProcessor> MirvoTqAudioProcessor::createProcessor()
{
    return std::make_unique<MirvoTqAudioProcessor>();
}

void* MirvoTqAudioProcessor::operator new (size_t size)
{
    // The signal-processing records inside the processor are loaded with aligned 8-lane accesses.
    if (auto* p = std::aligned_alloc (32, (size + 31) & ~(size_t) 31))
        return p;
    throw std::bad_alloc();
}

void MirvoTqAudioProcessor::operator delete (void* p)
{
    std::free (p);
}

MirvoTqAudioProcessor::MirvoTqAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    dataFiles = MirvoDataFiles::getInstance();

    for (int i = 0; i < numPrograms; ++i)
        programNames.add ("Init " + juce::String (i + 1));
}

MirvoTqAudioProcessor::~MirvoTqAudioProcessor() = default;

bool MirvoTqAudioProcessor::isInert() const noexcept
{
    return dataFiles == nullptr || dataFiles->errorMessage.isNotEmpty();
}

void MirvoTqAudioProcessor::prepareToPlay (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    prepared = 1;
}

void MirvoTqAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    audioStarted = 1;
    buffer.clear();
}

void MirvoTqAudioProcessor::setCurrentProgram (int index)
{
    if (isInert() || index < 0 || index >= numPrograms)
        return;

    currentProgram = index;
}

const juce::String MirvoTqAudioProcessor::getProgramName (int index)
{
    return juce::isPositiveAndBelow (index, numPrograms) ? programNames[index] : juce::String();
}

void MirvoTqAudioProcessor::changeProgramName (int index, const juce::String& newName)
{
    if (isInert() || ! juce::isPositiveAndBelow (index, numPrograms))
        return;

    programNames.set (index, newName);
}

void MirvoTqAudioProcessor::getStateInformation (juce::MemoryBlock&)
{
    // The state format arrives with the synthesizer's programs; until then there is nothing to save.
}

void MirvoTqAudioProcessor::setStateInformation (const void*, int)
{
}
