// RealEngineShell: the shell's processor in this process on the real engine and the installed default data folder.
#pragma once

#include "shell/TandemCoreAudioProcessor.h"
#include "tests/support/RealEngineStage.h"
#include "tests/support/ShellTestSetup.h"

/** A data folder of its own mirroring the stage folder (which the project's data builder filled) with the
    built engine, and the shell's processor on it, prepared; runBlock plays one silent block through it. */
struct RealEngineShell
{
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 512;

    /** changeData: what a test does to the data folder before the shell (and so its engine) starts. */
    explicit RealEngineShell (const std::function<void (const juce::File& data)>& changeData = {})
    {
        const juce::File engine (MIRVO_REAL_ENGINE_PATH);
        RealEngineStage::mirrorStage (engine.getParentDirectory().getParentDirectory().getParentDirectory().getParentDirectory(),
                                      setup.data, engine);
        if (changeData)
            changeData (setup.data);
        shell = std::make_unique<TandemCoreAudioProcessor>();
        shell->prepareToPlay (rate, blockSize);
    }

    ~RealEngineShell()
    {
        shell->releaseResources();
    }

    void runBlock()
    {
        juce::MidiBuffer midi;
        buffer.clear();
        shell->processBlock (buffer, midi);
    }

    /** Runs blocks and the message loop until the condition holds or the time is up. */
    bool waitFor (const std::function<bool()>& condition, int timeOutMs)
    {
        return ShellTestSetup::waitFor ([&] { runBlock(); return condition(); }, timeOutMs);
    }

    ShellTestSetup setup { { juce::File(), false, true } };
    std::unique_ptr<TandemCoreAudioProcessor> shell;
    juce::AudioBuffer<float> buffer { 2, blockSize };
};
