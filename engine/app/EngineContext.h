#pragma once

#include <juce_core/juce_core.h>
#include <memory>

class MirvoDataFiles;
class MirvoTqAudioProcessor;
class ParamChangeQueue;

/** What the engine's threads may use of the application object that owns them: the processor with its
    lifetime lock and ready flag, the queues between the threads, and the requests to the message thread.
    Each function says which thread may call it. */
class EngineContext
{
public:
    virtual ~EngineContext() = default;

    //==============================================================================
    /** The processor while it is ready, else nullptr; any thread. Outside the audio and control threads,
        hold processorLock() while using it. */
    virtual MirvoTqAudioProcessor* readyProcessor() = 0;
    /** Guards the processor's lifetime against the state threads. */
    virtual juce::CriticalSection& processorLock() = 0;

    /** Hands a received state to the state-apply thread: the one way a state from the shell comes in; the
        control thread. */
    virtual void submitState (const void* data, size_t size) = 0;
    /** True while a received state waits for the state-apply thread or is being applied; any thread. */
    virtual bool isApplyingState() = 0;
    /** Someone waits for the state being applied: it is applied without its pause; any thread. */
    virtual void hurryState() = 0;
    /** Parameter changes made in the engine, waiting to go to the shell; the audio thread takes them. */
    virtual ParamChangeQueue& outgoingChanges() = 0;
    /** The host's sample rate and block size as last prepared; the audio thread. */
    virtual void setStreamFormat (double sampleRate, int blockSize) = 0;

    //==============================================================================
    // The control thread only.

    /** Opens the five pipes of the link with this identifier; false when one of them fails. */
    virtual bool openLink (const juce::String& identifier) = 0;
    /** Takes the new processor, gives it the play head and the parameter listener, and marks it ready. */
    virtual void installProcessor (std::unique_ptr<MirvoTqAudioProcessor> processor, double sampleRate) = 0;
    /** After the handshake: starts the other pipe threads and the watchdog's ping count. */
    virtual void startServing() = 0;
    /** A ping arrived: the watchdog starts counting again. */
    virtual void pingReceived() = 0;
    /** The shell asked for the editor window to open (true) or close (false). */
    virtual void requestEditor (bool open) = 0;
    /** The quit command: from now on the message thread does nothing new. */
    virtual void beginShutdown() = 0;
    /** Stops every other pipe thread (waiting up to timeOutMs for each), then deletes the processor; returns
        the data-folder object it used, which the caller must release. */
    virtual MirvoDataFiles* retireProcessor (int timeOutMs) = 0;
};
