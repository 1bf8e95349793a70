// BridgeGUIApplication: the engine program's application object (not the bridge program in bridge/).
#pragma once

#include "EngineChannel.h"
#include "HostPositionRecord.h"
#include "MirvoTqAudioProcessor.h"
#include "MThreadED.h"
#include "MThreadGS.h"
#include "MThreadKeyMouse.h"
#include "MThreadMain.h"
#include "MThreadP.h"
#include "MThreadState.h"
#include "MyAudioPlayHead.h"
#include "ParamChangeQueue.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>

/** The engine program's application object (named as in the products it grew from; the plug-in bridge's
    program will have one of its own): serves one shell instance over the five pipes of the link, quits when
    the shell stops pinging or a pipe fails, and ends quietly (exit code 1) on a crash. */
class BridgeGUIApplication : public juce::JUCEApplication,
                             public juce::Timer,
                             public juce::AudioProcessorListener,
                             private MThreadState::Target
{
public:
    /** Ticks of the 25 ms watchdog without a ping after which the engine quits. */
    static constexpr int watchdogLimit = 1000;

    BridgeGUIApplication();
    ~BridgeGUIApplication() override;

    const juce::String getApplicationName() override    { return "Mirvo TQ"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override          { return true; }
    void initialise (const juce::String&) override {}
    void shutdown() override;
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override;

    void timerCallback() override;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    /** Asks the message thread to quit; any thread may call it. */
    static void requestQuit();

    //==============================================================================
    EngineChannel control, state, audio, image, input;

    MThreadMain threadMain { *this };
    MThreadGS threadGS { *this };
    MThreadP threadP { *this };
    MThreadED threadED { *this };
    MThreadKeyMouse threadKeyMouse { *this };
    MThreadState threadState { *this };

    juce::AudioBuffer<float> audioBuffer;
    juce::MidiBuffer midiBuffer;
    ParamChangeQueue changeQueue;

    std::atomic<bool> openEditorRequest { false }, closeEditorRequest { false }, shuttingDown { false };
    double sampleRate = 44100.0;
    int blockSize = 128;
    std::atomic<bool> processorReady { false };
    std::atomic<int> watchdogTicks { 0 };

    HostPositionRecord transport;
    std::unique_ptr<MirvoTqAudioProcessor> processor;
    MyAudioPlayHead playHead { *this };

    /** Guards the processor's lifetime against the state-apply thread. */
    juce::CriticalSection processorLock;

    /** Stops every pipe thread (and the state-apply thread), waiting up to timeOutMs for each. */
    void stopPipeThreads (int timeOutMs);

private:
    // MThreadState::Target
    bool canTakeState() const override;
    void applyState (const void* data, int size) override;

    bool isShutDown = false;
};
