// The main of GUI test programs: the tests run inside a JUCE application, because the framework installs its
// X error handlers (and turns on Xlib's thread support) only for one; without them a stray X error, such as
// a request for a window that has just gone, ends the whole program. Linked as objects, so this main is
// taken instead of the plain one in mirvo_test_main.
#include "TestLogFile.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    class GuiTestApplication : public juce::JUCEApplicationBase
    {
    public:
        const juce::String getApplicationName() override      { return "Mirvo GUI Tests"; }
        const juce::String getApplicationVersion() override   { return "1"; }
        bool moreThanOneInstanceAllowed() override            { return true; }
        void anotherInstanceStarted (const juce::String&) override {}
        void suspended() override {}
        void resumed() override {}
        void shutdown() override {}
        void systemRequestedQuit() override {}
        void unhandledException (const std::exception*, const juce::String&, int) override {}

        void initialise (const juce::String&) override
        {
            // On the message thread, before the application's loop starts and not inside a message: the tests
            // run loops of their own, and JUCE 7's Linux event loop does not survive being entered again from
            // one of its own callbacks (the application would never see its quit message).
            setApplicationReturnValue (RUN_ALL_TESTS());
            quit();
        }
    };
}

int main (int argc, char** argv)
{
    useTestLogFile();
    ::testing::InitGoogleTest (&argc, argv);
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return new GuiTestApplication(); };
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
