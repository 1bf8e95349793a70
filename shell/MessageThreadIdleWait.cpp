#include "MessageThreadIdleWait.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace
{
    // A safety bound only: every source, its changes and the exit signal end the wait earlier.
    constexpr int longestWaitMs = 1000;

    bool onPluginThread()
    {
        auto* thread = juce::Thread::getCurrentThread();
        return thread != nullptr && thread->getThreadName() == MessageThreadIdleWait::pluginThreadName;
    }

    void post (int fd)
    {
        const uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write (fd, &one, sizeof one);
    }

    void drain (int fd)
    {
        uint64_t count = 0;
        [[maybe_unused]] const auto got = ::read (fd, &count, sizeof count);
    }
}

struct MessageThreadIdleWait::Source : juce::LinuxEventLoopInternal::Listener, juce::Thread::Listener
{
    const int readyFd = eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);   // readable while armed
    const int wakeFd = eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);    // ends a wait
    std::atomic<bool> armed { false }, closing { false };
    std::vector<pollfd> waitFds;   // the plug-in thread's only

    ~Source() override
    {
        for (int fd : { readyFd, wakeFd })
            if (fd >= 0)
                ::close (fd);
    }

    void fdCallbacksChanged() override   { post (wakeFd); }
    void exitSignalSent() override       { post (wakeFd); }

    void arm()
    {
        if (! armed.exchange (true))
            post (readyFd);
    }

    void disarm()
    {
        // Drained first: an arm in between posts nothing, but the flag then says disarmed, so the next arm
        // (the timer's next tick) posts again. The other order could leave the flag set with nothing to
        // read, and then no arm would ever post.
        drain (readyFd);
        armed.store (false);
    }

    /** The ready source's callback, on whichever thread serves the messages now. */
    void serve()
    {
        if (closing.load() || ! onPluginThread())
        {
            disarm();
            return;
        }

        auto* thread = juce::Thread::getCurrentThread();
        thread->addListener (this);   // before the exit test, so a stop from now on ends the wait
        if (! thread->threadShouldExit())
            waitForEvent();
        thread->removeListener (this);
    }

    void waitForEvent()
    {
        waitFds.clear();
        for (int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
            if (fd != readyFd)
                waitFds.push_back ({ fd, POLLIN, 0 });
        waitFds.push_back ({ wakeFd, POLLIN, 0 });

        while (::poll (waitFds.data(), (nfds_t) waitFds.size(), longestWaitMs) < 0 && errno == EINTR)
        {
        }
        drain (wakeFd);
    }
};

MessageThreadIdleWait::MessageThreadIdleWait() : source (std::make_shared<Source>())
{
    if (source->readyFd < 0 || source->wakeFd < 0)
        return;   // the framework's thread goes on looking every millisecond

    juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*source);
    juce::LinuxEventLoop::registerFdCallback (source->readyFd, [s = source] (int) { s->serve(); });
    source->arm();
}

MessageThreadIdleWait::~MessageThreadIdleWait()
{
    if (source->readyFd < 0 || source->wakeFd < 0)
        return;

    source->closing.store (true);
    juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*source);
    post (source->wakeFd);   // a wait in progress ends; the callback keeps the source until it returns
    juce::LinuxEventLoop::unregisterFdCallback (source->readyFd);
}

void MessageThreadIdleWait::rearm()
{
    if (onPluginThread())
        source->arm();
}
