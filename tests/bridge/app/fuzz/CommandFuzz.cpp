// The bridge's command thread: the fuzz input is what the engine's proxy sent on the command pipe before it went.
// The thread reads it frame by frame through its handler table, as the running bridge does, with no plug-in
// loaded yet (the proxy may send before the load is announced).
#include "bridge/app/MThread2.h"
#include "tests/support/FuzzPipeFeed.h"

namespace
{
    /** Runs what the message thread would run at once, and nothing else. */
    struct InlineOwner final : BridgeThreadOwner
    {
        void startCommandThread() override {}
        void startWatchdog() override {}
        void requestQuit() override {}
        void requestQuitAfterMessages() override {}
        void moveWindow() override {}
        void onMessageThread (std::function<void()> f) override   { f(); }
    };
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static InlineOwner owner;
    // The plug-in calls take the message thread's lock, which the thread that runs the fuzzer holds as the
    // message thread: no other one runs here.
    static const bool messageThread = (juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread(), true);
    (void) messageThread;
    BridgeSession session;
    session.inform = [] (const juce::String&, const juce::String&) {};
    session.confirm = [] (const juce::String&, const juce::String&, std::function<void()>) {};
    session.chooseFile = [] (const juce::String&, const juce::String&, bool, std::function<void (const juce::File&)>) {};

    EngineChannel command;
    const FuzzPipeFeed feed (command, data, size);
    MThread2 server (session, command, owner);
    server.run();   // ends when the input is used up: the engine has gone
    return 0;
}
