#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

/** Whether a pipe is open, its name, and the reads and writes in progress, so that close() can wake them
    and wait for them before the pipe's resources go. Shared by both kinds of pipe. */
class MPipeLifetime
{
public:
    /** Marks the pipe open under that name. */
    void open (const juce::String& pipeName)
    {
        std::lock_guard<std::mutex> g (lock);
        name = pipeName;
        isOpenNow = true;
    }

    bool isOpen() const
    {
        std::lock_guard<std::mutex> g (lock);
        return isOpenNow && ! closing;
    }

    juce::String getName() const
    {
        std::lock_guard<std::mutex> g (lock);
        return name;
    }

    /** One read or write for as long as it lives; not active (and not counted) once a close has begun. */
    class Operation
    {
    public:
        explicit Operation (MPipeLifetime& l) : lifetime (l), active (l.begin()) {}
        ~Operation()   { if (active) lifetime.end(); }

        MPipeLifetime& lifetime;
        const bool active;

        JUCE_DECLARE_NON_COPYABLE (Operation)
    };

    /** Begins a close: false when the pipe is not open. Otherwise calls wake() and waits until no operation
        is left; with rewakeMs above 0, wake() is called again at that period while any remain (for wake-ups
        that a sleeper about to sleep can miss). The resources may go once this returns true; then call
        finishClose(). */
    template <typename Wake>
    bool beginClose (Wake&& wake, int rewakeMs)
    {
        std::unique_lock<std::mutex> g (lock);
        if (! isOpenNow)
            return false;
        closing = true;
        const auto idle = [this] { return activeOperations == 0; };
        wake();
        if (rewakeMs <= 0)
            becameIdle.wait (g, idle);
        else
            while (! becameIdle.wait_for (g, std::chrono::milliseconds (rewakeMs), idle))
                wake();
        return true;
    }

    void finishClose()
    {
        std::lock_guard<std::mutex> g (lock);
        isOpenNow = closing = false;
        name = {};
    }

private:
    bool begin()
    {
        std::lock_guard<std::mutex> g (lock);
        if (! isOpenNow || closing)
            return false;
        ++activeOperations;
        return true;
    }

    void end()
    {
        std::lock_guard<std::mutex> g (lock);
        if (--activeOperations == 0)
            becameIdle.notify_all();
    }

    mutable std::mutex lock;
    std::condition_variable becameIdle;
    bool isOpenNow = false, closing = false;
    int activeOperations = 0;
    juce::String name;
};
