// BridgeGUIApplication: the engine program's application object (not the bridge program in bridge/).
#pragma once

#include "wire/EngineChannel.h"
#include "EngineContext.h"
#include "engine/processor/MirvoTqAudioProcessor.h"
#include "platform/MMessageThreadTimer.h"
#include "MThreadED.h"
#include "MThreadGS.h"
#include "MThreadKeyMouse.h"
#include "MPluginWindow.h"
#include "MThreadMain.h"
#include "MThreadP.h"
#include "MProcessorSlot.h"
#include "MThreadState.h"
#include "MyAudioPlayHead.h"
#include "engine/link/ParamChangeQueue.h"
#include "RemoteEditorHost.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>

/** The engine program's application object (named as in the products it grew from; the plug-in bridge's
    program will have one of its own): serves one shell instance over the five pipes of the link, quits when
    the shell stops pinging or a pipe fails, and ends quietly (exit code 1) on a crash.

    Its threads see it only as an EngineContext (the state-apply thread not at all: it hands states to the
    processor's slot); everything else runs on the message thread. */
class BridgeGUIApplication : public juce::JUCEApplication,
                             private MMessageThreadTimer,
                             private juce::AudioProcessorListener,
                             private EngineContext
{
public:
    /** Ticks of the 25 ms watchdog without a ping after which the engine quits. */
    static constexpr int watchdogLimit = 1000;
    /** How long the quit teardown waits for the message thread to delete the editor window. */
    static constexpr int windowDeleteTimeOutMs = 4000;

    BridgeGUIApplication();
    ~BridgeGUIApplication() override;

    const juce::String getApplicationName() override    { return "Mirvo TQ"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override          { return true; }
    void initialise (const juce::String&) override {}
    void shutdown() override;
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override;

    /** Asks the message thread to quit; any thread may call it. */
    static void requestQuit();

private:
    // The message thread: the watchdog (ticking from the message loop's own poll, as it never stops), and the
    // parameter listener (which any thread may trigger).
    void timerCallback() override;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    // EngineContext
    MirvoTqAudioProcessor* readyProcessor() override;
    juce::CriticalSection& processorLock() override   { return slot.getLock(); }
    void submitState (const void* data, size_t size) override;
    bool isApplyingState() override   { return threadState.isBusy(); }
    void hurryState() override        { threadState.hurry(); }
    ParamChangeQueue& outgoingChanges() override      { return changeQueue; }
    void setStreamFormat (double newSampleRate, int newBlockSize) override;
    bool openLink (const juce::String& identifier) override;
    void installProcessor (std::unique_ptr<MirvoTqAudioProcessor>, double newSampleRate) override;
    void startServing() override;
    void pingReceived() override;
    void requestEditor (bool open) override;
    void beginShutdown() override;
    MirvoDataFiles* retireProcessor (int timeOutMs) override;

    /** Stops every pipe thread (and the state-apply thread), waiting up to timeOutMs for each. */
    void stopPipeThreads (int timeOutMs);
    /** Under the lifetime lock: detaches and deletes the processor; returns its data-folder object. */
    MirvoDataFiles* deleteProcessor();

    /** The message thread: builds the editor window for the processor, replacing any earlier one. */
    void buildWindow();
    /** Runs fn on the message thread and waits up to timeOutMs for it; false when it did not run in time. */
    static bool runOnMessageThread (std::function<void()> fn, int timeOutMs);

    //==============================================================================
    EngineChannel control, state, audio, image, input;

    ParamChangeQueue changeQueue;
    MyAudioPlayHead playHead;

    std::atomic<bool> closeEditorRequest { false }, shuttingDown { false };
    double sampleRate = 44100.0;
    int blockSize = 128;
    std::atomic<int> watchdogTicks { 0 };

    /** The processor, its readiness and its lifetime lock; the editor's open request is kept there too, as
        no state is applied while the window opens. */
    MProcessorSlot slot;

    bool isShutDown = false;

    // The message thread builds and deletes the window; the host outlives every window and thread.
    RemoteEditorHost editorHost;
    std::unique_ptr<MPluginWindow> window;

    // Last, so that they go before anything they use.
    MThreadMain threadMain { control, *this };
    MThreadGS threadGS { state, *this };
    MThreadP threadP { audio, *this, playHead };
    MThreadED threadED { image, editorHost };
    MThreadKeyMouse threadKeyMouse { input, editorHost };
    MThreadState threadState { slot };
};
