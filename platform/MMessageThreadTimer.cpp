#include "MMessageThreadTimer.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>

/** Held by the loop's callback as well: a loop that found the descriptor ready in the round in which the
    timer goes still calls it, and then finds no owner. */
struct MMessageThreadTimer::Source
{
    int fd = -1;
    MMessageThreadTimer* owner = nullptr;

    void serve()
    {
        if (owner == nullptr)
            return;

        // Every start and stop resets the count, so a tick that came before them reads nothing here.
        uint64_t expirations = 0;
        if (::read (fd, &expirations, sizeof (expirations)) != (ssize_t) sizeof (expirations))
            return;

        owner->timerCallback();
    }
};

struct MMessageThreadTimer::Fallback : juce::Timer
{
    explicit Fallback (MMessageThreadTimer& t) : timer (t) {}
    ~Fallback() override   { stopTimer(); }
    void timerCallback() override   { timer.timerCallback(); }

    MMessageThreadTimer& timer;
};

MMessageThreadTimer::MMessageThreadTimer()
{
    const int fd = ::timerfd_create (CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0 || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
    {
        if (fd >= 0)
            ::close (fd);
        fallback = std::make_unique<Fallback> (*this);
        return;
    }

    source = std::make_shared<Source>();
    source->fd = fd;
    source->owner = this;
    juce::LinuxEventLoop::registerFdCallback (fd, [s = source] (int) { s->serve(); });
}

MMessageThreadTimer::~MMessageThreadTimer()
{
    if (source == nullptr)
        return;

    source->owner = nullptr;
    juce::LinuxEventLoop::unregisterFdCallback (source->fd);
    ::close (source->fd);
}

void MMessageThreadTimer::startTimer (int newIntervalMs)
{
    intervalMs = juce::jmax (1, newIntervalMs);

    if (fallback != nullptr)
    {
        fallback->startTimer (intervalMs);
        return;
    }

    itimerspec spec {};
    spec.it_value.tv_sec = intervalMs / 1000;
    spec.it_value.tv_nsec = (long) (intervalMs % 1000) * 1000000L;
    spec.it_interval = spec.it_value;
    ::timerfd_settime (source->fd, 0, &spec, nullptr);
}

void MMessageThreadTimer::stopTimer()
{
    intervalMs = 0;

    if (fallback != nullptr)
    {
        fallback->stopTimer();
        return;
    }

    const itimerspec disarmed {};
    ::timerfd_settime (source->fd, 0, &disarmed, nullptr);
}
