#pragma once

#include <memory>

/** The framework's plug-in wrappers serve messages on a thread of their own while no host run loop does (a
    VST3 host offers its run loop to an open editor only, a VST2 host idles an open editor only), and that
    thread looks for messages every millisecond. This lets it sleep until a message or an event comes: an
    event source of its own, ready while armed, whose callback on that thread waits in poll() for the other
    sources, for a change of the sources and for the thread's exit signal. On any other thread (a host run
    loop that has taken over) the callback disarms it at once, so the host is not woken for nothing; the
    shell's timer arms it again once the framework's thread is back. One per process, shared by the
    instances. */
class MessageThreadIdleWait
{
public:
    MessageThreadIdleWait();
    ~MessageThreadIdleWait();

    /** On the message thread: arms the wait again when that is the framework's own thread. */
    void rearm();

    /** The name the framework gives its plug-in message thread. */
    static constexpr const char* pluginThreadName = "JUCE Plugin Message Thread";

private:
    struct Source;   // shared with the callback, which may outlive this object by one call
    std::shared_ptr<Source> source;

    MessageThreadIdleWait (const MessageThreadIdleWait&) = delete;
    MessageThreadIdleWait& operator= (const MessageThreadIdleWait&) = delete;
};
