#pragma once

#include "platform/MWakeSignal.h"

#include <juce_core/juce_core.h>
#include <atomic>
#include <functional>
#include <mutex>

/** What the audio thread asks for but must not do itself (it may not wait, allocate or write files):
    changing the program, the remote map's rebuild after a MIDI learn and the settings write after a
    controller learn. The audio thread posts into a fixed, lock-free queue (program changes into one slot,
    the latest winning, so a burst of program controllers becomes one change) and wakes a service thread
    without a lock; that thread carries the requests out in order and sleeps while none is posted. */
class MAudioRequests
{
public:
    enum class Kind { learnRemote, learnController };

    struct Request
    {
        Kind kind = Kind::learnRemote;
        int first = 0;    // learnRemote: parameter index; learnController: learn target 0 to 4
        int second = 0;   // the remote code, or the controller number
    };

    static constexpr int capacity = 256;

    /** carryOut runs each queued request, selectProgram each program change, both on the service thread. */
    MAudioRequests (std::function<void (const Request&)> carryOut, std::function<void (int)> selectProgram);
    ~MAudioRequests();

    void start();
    /** Ends the service thread; requests still queued are dropped. */
    void stop();

    // Audio thread.
    /** False when the queue is full (the request is dropped). */
    bool post (const Request& request) noexcept;
    void postProgram (int program) noexcept   { requestedProgram.store (program); wake.signal(); }
    /** The program asked for and not yet taken by the service thread, or -1. */
    int pendingProgram() const noexcept       { return requestedProgram.load(); }

    /** Carries out everything posted so far on the calling thread (the service thread's loop body). */
    void serviceOnce();

    /** Nothing posted is waiting or being carried out. */
    bool isIdle() const noexcept;

private:
    class ServiceThread : public juce::Thread
    {
    public:
        explicit ServiceThread (MAudioRequests& r) : juce::Thread ("Mirvo TQ Requests"), owner (r) {}
        void run() override;
        MAudioRequests& owner;
    };

    std::function<void (const Request&)> carryOut;
    std::function<void (int)> selectProgram;
    juce::AbstractFifo fifo { capacity };
    Request slots[capacity];
    std::atomic<int> requestedProgram { -1 };
    std::atomic<int> busy { 0 };
    std::mutex serviceLock;
    MWakeSignal wake;
    ServiceThread thread { *this };
};
