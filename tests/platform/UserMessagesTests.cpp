#include "platform/MUserMessages.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace
{
    struct Shown
    {
        juce::String title, text;
        MUserMessages::Icon icon;
        bool onMessageThread;
    };

    /** Records what would have been shown, and puts the message box back afterwards. */
    class UserMessagesTest : public ::testing::Test
    {
    protected:
        std::vector<Shown> shown;

        void SetUp() override
        {
            MUserMessages::setPresenter ([this] (const juce::String& title, const juce::String& text,
                                                 MUserMessages::Icon icon)
            {
                shown.push_back ({ title, text, icon, juce::MessageManager::getInstance()->isThisTheMessageThread() });
            });
        }

        void TearDown() override { MUserMessages::setPresenter ({}); }

        void runMessagesUntil (size_t count)
        {
            waitFor ([&] { return shown.size() >= count; });
        }
    };
}

TEST_F (UserMessagesTest, MessageFromAWorkerAppearsLaterOnTheMessageThread)
{
    std::thread worker ([] { MUserMessages::show ("Fatal Error!", "The engine stopped.", MUserMessages::Icon::error); });
    worker.join();
    EXPECT_TRUE (shown.empty()) << "show() must not present in place";

    runMessagesUntil (1);
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].title, "Fatal Error!");
    EXPECT_EQ (shown[0].text, "The engine stopped.");
    EXPECT_EQ (shown[0].icon, MUserMessages::Icon::error);
    EXPECT_TRUE (shown[0].onMessageThread);
}

TEST_F (UserMessagesTest, MessagesKeepTheirOrder)
{
    MUserMessages::show ("Warning!", "first", MUserMessages::Icon::warning);
    MUserMessages::show ("Error", "second");
    runMessagesUntil (2);
    ASSERT_EQ (shown.size(), 2u);
    EXPECT_EQ (shown[0].text, "first");
    EXPECT_EQ (shown[1].text, "second");
    EXPECT_EQ (shown[1].icon, MUserMessages::Icon::none);
}

TEST (UserMessagesWithoutADisplay, TheTextGoesToStandardErrorAndTheProgramGoesOn)
{
    // In a program of its own (the framework's windowing is set up once per process), started with a display
    // that no X server serves: a render server's or a headless session's situation. A message box there
    // would end the program with a crash.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    ScopedEnv display ("DISPLAY", ":4242");

    EXPECT_EXIT ({
        MUserMessages::setPresenter ({});
        if (MUserMessages::canShowWindows())
            std::_Exit (3);
        MUserMessages::show ("Warning!", "Error Loading State Information\non two lines");
        juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
        std::fprintf (stderr, "went on\n");
        std::fflush (stderr);
        std::_Exit (0);
    }, ::testing::ExitedWithCode (0), "Warning!: Error Loading State Information on two lines\nwent on");
}

TEST (UserMessagesWithoutADisplay, TheLogKeepsWhatWentToStandardError)
{
    // Where the program's standard error is thrown away (the shell does the engine's), the log still has it.
    TempFolder temp;
    const auto log = temp / "Mirvo TQ.log";
    ScopedEnv logHere ("MIRVO_LOG_FILE", log.getFullPathName().toRawUTF8());
    MUserMessages::log ("Warning!", "Error Loading State Information\non two lines");
    EXPECT_TRUE (log.loadFileAsString().contains ("]: message not shown (no display): Warning!: Error Loading State Information on two lines"))
        << log.loadFileAsString();
}
