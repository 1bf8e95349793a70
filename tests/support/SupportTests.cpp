// The shared helpers other tests stand on: isolation that leaks or is not undone would let tests see each
// other's files and settings.
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "WaitFor.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <sys/stat.h>

namespace
{
    const char* const name = "MIRVO_SUPPORT_TEST_VARIABLE";

    // Reads an absent variable as "<unset>", so the checks can tell it from one set to an empty
    // string.
    juce::String valueNow()
    {
        const char* v = std::getenv (name);
        return v == nullptr ? juce::String ("<unset>") : juce::String (v);
    }
}

TEST (ScopedEnv, SetsOrRemovesAndPutsBackWhatWasThereNested)
{
    // Gives the last check a known state to return to, whatever the run inherited.
    unsetenv (name);
    {
        ScopedEnv outer (name, "outer");
        EXPECT_EQ (valueNow(), "outer");
        {
            ScopedEnv removed (name, nullptr);
            EXPECT_EQ (valueNow(), "<unset>");
            {
                // An empty value still sets the variable; only nullptr removes it.
                ScopedEnv inner (name, "");
                EXPECT_EQ (valueNow(), "");
            }
            EXPECT_EQ (valueNow(), "<unset>");
        }
        EXPECT_EQ (valueNow(), "outer");
    }
    EXPECT_EQ (valueNow(), "<unset>");
}

TEST (TempFolder, IsPrivateDistinctAndRemovedWithItsContent)
{
    juce::File kept;
    {
        TempFolder a, b;
        ASSERT_TRUE (a.get().isDirectory());
        EXPECT_NE (a.get(), b.get());
        struct stat st {};
        ASSERT_EQ (stat (a.get().getFullPathName().toRawUTF8(), &st), 0);
        EXPECT_EQ (st.st_mode & 0777, 0700u);

        // create() also makes the missing parent folders, so the destructor has a nested tree to
        // remove.
        ASSERT_TRUE ((a / "sub/deeper/file.txt").create().wasOk());
        EXPECT_EQ (a / "sub", a.get().getChildFile ("sub"));
        // This copy of the path outlives both folders.
        kept = a.get();
    }
    EXPECT_FALSE (kept.exists());
}

TEST (WaitFor, RunsTheMessageLoopUntilTheConditionHoldsAndGivesUpAtTheDeadline)
{
    bool delivered = false;
    // The callback needs a running message loop, so the wait succeeds only if waitFor dispatches
    // messages.
    juce::MessageManager::callAsync ([&delivered] { delivered = true; });
    EXPECT_TRUE (waitFor ([&] { return delivered; }));

    int asked = 0;
    // asked is 1 at the first call and only grows, so the 50 ms deadline must end this wait.
    EXPECT_FALSE (waitFor ([&] { return ++asked < 0; }, 50));
    EXPECT_GT (asked, 1);
}
