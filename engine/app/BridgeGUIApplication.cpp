#include "BridgeGUIApplication.h"
#include "editor/MirvoTqAudioProcessorEditor.h"
#include "engine/link/EnginePipes.h"
#include "platform/MCrashExit.h"
#include "platform/MExecutableFile.h"
#include "platform/MWindowUnderPointer.h"

#include <cstdlib>

BridgeGUIApplication::BridgeGUIApplication()
{
    // A crashing engine disappears quietly; the shell notices the dead process and starts a new one.
    MCrashExit::install();
    MirvoTqAudioProcessorEditor::install();
    // The editor's boxes are centred over the shell's window, which the host finds at each press.
    editorHost.findShownWindow = MWindowUnderPointer::find;

    // The watchdog runs from the start: reading the hand-off file or the data folder can stall, and an engine
    // that never finishes starting must not outlive its shell.
    startTimer (25);
    threadMain.startThread (juce::Thread::Priority::high);
}

BridgeGUIApplication::~BridgeGUIApplication()
{
    shutdown();
}

void BridgeGUIApplication::requestQuit()
{
    juce::MessageManager::callAsync ([] { juce::JUCEApplicationBase::quit(); });
}

void BridgeGUIApplication::stopPipeThreads (int timeOutMs)
{
    for (juce::Thread* t : { (juce::Thread*) &threadGS, (juce::Thread*) &threadP, (juce::Thread*) &threadED,
                             (juce::Thread*) &threadKeyMouse, (juce::Thread*) &threadState })
        t->signalThreadShouldExit();

    // Closing the pipes wakes any read or write in progress.
    for (auto* c : { &state, &audio, &image, &input })
        c->pipe.close();

    for (juce::Thread* t : { (juce::Thread*) &threadGS, (juce::Thread*) &threadP, (juce::Thread*) &threadED,
                             (juce::Thread*) &threadKeyMouse, (juce::Thread*) &threadState })
        t->stopThread (timeOutMs);
}

void BridgeGUIApplication::shutdown()
{
    if (isShutDown)
        return;

    isShutDown = true;
    shuttingDown = true;

    // Nothing may use the processor once it goes: clear ready, stop every thread, then delete.
    slot.retire();
    threadMain.signalThreadShouldExit();
    control.pipe.close();
    threadMain.stopThread (4000);
    stopPipeThreads (4000);
    stopTimer();

    window.reset();
    deleteProcessor();
}

void BridgeGUIApplication::systemRequestedQuit()
{
    shutdown();
    quit();
}

void BridgeGUIApplication::timerCallback()
{
    stopTimer();

    if (shuttingDown)
        return;

    if (++watchdogTicks > watchdogLimit)
    {
        // Before the handshake there is nothing to save, and the start-up thread may be stuck where it
        // cannot be stopped: end at once.
        if (! slot.isReady())
            std::_Exit (1);

        quit();
        return;
    }

    if (closeEditorRequest.exchange (false))
    {
        threadED.forgetPreviousFrame();
        editorHost.showFrames (false);   // the editor's timer idles after its next tick
    }

    if (slot.isEditorOpening() && slot.get() != nullptr)
    {
        if (window == nullptr)
            buildWindow();

        window->setName ("Mirvo TQ");
        editorHost.setCachedPainting (false);
        editorHost.showFrames (true);
        slot.setEditorOpening (false);
    }

    // The editor's timer idles while nobody sees its frames; the open command, a frame request or input
    // starts it again here, within a tick.
    if (editorHost.wantsTicks() && slot.get() != nullptr)
        if (auto* editor = dynamic_cast<MirvoTqAudioProcessorEditor*> (slot.get()->getActiveEditor()))
            editor->resumeTicks();

    startTimer (25);
}

void BridgeGUIApplication::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value)
{
    changeQueue.append (index, value);
}

MirvoTqAudioProcessor* BridgeGUIApplication::readyProcessor()
{
    return slot.readyProcessor();
}

void BridgeGUIApplication::submitState (const void* data, size_t size)
{
    threadState.submit (data, size);
}

void BridgeGUIApplication::setStreamFormat (double newSampleRate, int newBlockSize)
{
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
}

bool BridgeGUIApplication::openLink (const juce::String& identifier)
{
    return EnginePipes::open (identifier, { &control, &state, &audio, &image, &input });
}

void BridgeGUIApplication::installProcessor (std::unique_ptr<MirvoTqAudioProcessor> newProcessor, double newSampleRate)
{
    newProcessor->setPlayHead (&playHead);
    newProcessor->addListener (this);

    sampleRate = newSampleRate;
    watchdogTicks = 0;   // the watchdog counted the start-up; pings count from the handshake on

    // The editor window (with the editor, its panels and the skin's pictures, several MB) is built by the
    // watchdog tick that serves the shell's first open request: an engine whose editor is never shown
    // never holds it. From here on the pipe threads use the processor.
    slot.install (std::move (newProcessor));
}

void BridgeGUIApplication::buildWindow()
{
    window.reset();
    window = std::make_unique<MPluginWindow> (*slot.get(), editorHost,
                                              MPluginWindow::initScreenBeside (MExecutableFile::running()));
}

bool BridgeGUIApplication::runOnMessageThread (std::function<void()> fn, int timeOutMs)
{
    auto done = std::make_shared<juce::WaitableEvent>();
    juce::MessageManager::callAsync ([fn = std::move (fn), done]
    {
        fn();
        done->signal();
    });
    return done->wait (timeOutMs);
}

void BridgeGUIApplication::startServing()
{
    juce::MessageManager::callAsync ([this] { if (! shuttingDown) startTimer (100); });

    threadGS.startThread (juce::Thread::Priority::low);
    threadP.startThread (juce::Thread::Priority::high);
    threadED.startThread (juce::Thread::Priority::low);
    threadKeyMouse.startThread (juce::Thread::Priority::low);
}

void BridgeGUIApplication::pingReceived()
{
    watchdogTicks = 0;
}

void BridgeGUIApplication::requestEditor (bool open)
{
    slot.setEditorOpening (open);
    if (! open)
        closeEditorRequest = true;
}

void BridgeGUIApplication::beginShutdown()
{
    shuttingDown = true;
}

MirvoDataFiles* BridgeGUIApplication::retireProcessor (int timeOutMs)
{
    // Stop every thread that could touch the processor before it goes, and the window with its editor.
    slot.retire();
    stopPipeThreads (timeOutMs);

    // An editor still alive must not outlive its processor: without the window gone, the processor stays
    // for the application's own shutdown.
    if (! runOnMessageThread ([this] { window.reset(); }, windowDeleteTimeOutMs))
        return nullptr;

    return deleteProcessor();
}

MirvoDataFiles* BridgeGUIApplication::deleteProcessor()
{
    MirvoDataFiles* dataFiles = nullptr;
    const juce::ScopedLock sl (slot.getLock());
    if (auto old = slot.take())
    {
        old->removeListener (this);
        dataFiles = old->getDataFiles();
    }
    return dataFiles;
}
