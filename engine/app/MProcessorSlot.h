#pragma once

#include "engine/processor/MirvoTqAudioProcessor.h"

#include <juce_core/juce_core.h>
#include <atomic>
#include <memory>

/** Where the engine program keeps its one processor: it owns it, says whether the pipe threads may use it, and
    guards its lifetime with the lock that reading or applying a state takes.

    The state-apply thread hands a state to the processor here, so a state goes one way, from the pipe that
    brought it through that thread into the processor, and never back through the application object. */
class MProcessorSlot
{
public:
    /** Takes the processor (under the lock) and makes it ready for the pipe threads. */
    void install (std::unique_ptr<MirvoTqAudioProcessor> newProcessor);
    /** Under the lock: no longer ready, detached, and handed to the caller to delete. */
    std::unique_ptr<MirvoTqAudioProcessor> take();

    /** Pipe threads stop using the processor from now on (before it goes). */
    void retire()                                  { ready = false; }
    /** The processor while the pipe threads may use it, else nullptr. */
    MirvoTqAudioProcessor* readyProcessor() const  { return ready ? processor.get() : nullptr; }
    /** The processor whether ready or not; for the message thread, which deletes it only itself. */
    MirvoTqAudioProcessor* get() const             { return processor.get(); }
    bool isReady() const                           { return ready; }
    juce::CriticalSection& getLock()               { return lifetimeLock; }

    /** While the editor window is being opened, no state is applied (the editor reads the model meanwhile). */
    void setEditorOpening (bool opening)           { editorOpening = opening; }
    bool isEditorOpening() const                   { return editorOpening; }

    /** False while no processor can take a state: none yet, it is retired, or an editor window is opening. */
    bool canTakeState() const                      { return ! editorOpening && readyProcessor() != nullptr; }
    /** Gives the ready processor the state under the lock; a retired or missing one leaves it. */
    void applyState (const void* data, int size);

private:
    std::unique_ptr<MirvoTqAudioProcessor> processor;
    juce::CriticalSection lifetimeLock;
    std::atomic<bool> ready { false }, editorOpening { false };
};
