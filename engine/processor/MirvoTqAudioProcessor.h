#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>

class MirvoDataFiles;

/** The synthesizer. One instance per engine process, created by the control thread and driven over the
    link: the audio thread calls processBlock, the control thread calls the program and state operations.

    While the data folder is unusable the processor is inert: it keeps its programs' names but changes
    nothing, saves and loads nothing, and renders silence. */
class MirvoTqAudioProcessor : public juce::AudioProcessor
{
public:
    static constexpr int numPrograms = 128;

    /** Allocates the processor aligned for the vector kernels. */
    static std::unique_ptr<MirvoTqAudioProcessor> createProcessor();

    MirvoTqAudioProcessor();
    ~MirvoTqAudioProcessor() override;

    static void* operator new (size_t size);
    static void operator delete (void* p);

    /** True while there is no usable data folder. */
    bool isInert() const noexcept;

    //==============================================================================
    const juce::String getName() const override     { return "Mirvo TQ"; }
    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override    { return 0; }
    bool acceptsMidi() const override               { return true; }
    bool producesMidi() const override              { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override                 { return false; }

    int getNumPrograms() override                   { return numPrograms; }
    int getCurrentProgram() override                { return currentProgram; }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock&) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    MirvoDataFiles* dataFiles = nullptr;

    juce::String hostInfo;
    bool isStandalone = false;
    double sampleRate = 44100.0;

    std::atomic<int> prepared { 0 };
    std::atomic<int> audioStarted { 0 };

    /** The state changed; read and cleared by the engine's state poll. */
    std::atomic<bool> dirty { false };
    std::atomic<juce::uint32> lastChangeTime { 0 };

    // One-shot requests reported to the shell with the next block reply.
    std::atomic<bool> bindingsChanged { false };
    std::atomic<bool> audioSettingsRequested { false };
    std::atomic<bool> restartRequested { false };

private:
    juce::StringArray programNames;
    int currentProgram = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MirvoTqAudioProcessor)
};
