// Supervision seen from inside the processor: the data-folder checks and the version mismatch limit.
#include "tests/support/ShellTestSetup.h"
#include "ShellTestEngine.h"
#include "shell/TandemCoreAudioProcessor.h"

#include <gtest/gtest.h>
#include <csignal>
#include <unistd.h>

TEST (ShellDataFolderChecks, EachProblemHasItsTextAndStartsNoEngine)
{
    struct Case { const char* name; bool shared, engine, registered; juce::String expectedStart; };
    const Case cases[] = {
        { "no data path value", true, true, false, "Could not find the required external process file.\n\nMirvo TQ/Process/App/Mirvo TQ Process 64" },
        { "no Shared folder", false, true, true, "Could not find the Mirvo Engine Data folder.\n\nClick here to locate manually." },
        { "no engine program", true, false, true, "Could not find the required external process file.\n\n" },
    };

    for (auto& c : cases)
    {
        ShellTestSetup setup ({ c.engine ? testEngine : juce::File(), c.shared, c.registered });
        TandemCoreAudioProcessor processor;

        auto expected = c.expectedStart;
        if (juce::String (c.name) == "no engine program")
            expected += setup.app.getChildFile ("Mirvo TQ Process 64").getFullPathName();
        // Without the engine (or without any folder) the text says what to do: locate, or install.
        if (c.shared)
            expected += "\n\nClick here to locate the Mirvo Engine Data folder,\nor install it with scripts/setup.sh.";

        EXPECT_EQ (processor.getStatusText(), expected) << c.name;

        // The first tick would come after 2 s: nothing may start where an engine could be found.
        if (c.engine && c.registered)
        {
            ShellTestSetup::pump (2300);
            EXPECT_FALSE (setup.engineLog.exists()) << c.name;
        }
    }
}

TEST (ShellDataFolderChecks, ReadOnlyDataFolderIsReported)
{
    // Permissions do not stop root (CI runs as root): for everyone the product folder is unwritable when
    // the write test's file cannot be made, here because a folder that cannot be deleted stands in its place.
    // Without root, a read-only product folder is also tried.
    struct Case { const char* name; bool readOnlyFolder; };
    std::vector<Case> cases { { "a folder in place of the test file", false } };
    if (geteuid() != 0)
        cases.push_back ({ "a read-only product folder", true });

    for (auto& c : cases)
    {
        ShellTestSetup setup ({ testEngine });
        const auto product = setup.data.getChildFile ("Mirvo TQ");

        if (c.readOnlyFolder)
            product.setReadOnly (true, false);
        else
            product.getChildFile ("test.dat").getChildFile ("keep").create();

        TandemCoreAudioProcessor processor;
        product.setReadOnly (false, false);

        EXPECT_EQ (processor.getStatusText(),
                   "The Mirvo Engine Data folder has no write permissions, which is required in order to continue. "
                   "Please, fix this problem and try again.\n\n" + product.getFullPathName()) << c.name;
        EXPECT_FALSE (processor.isDataFolderWritable()) << c.name;
    }
}

TEST (ShellVersionCheck, TheSeventhWrongVersionShowsTheMessageAndEndsTheRetries)
{
    ShellTestSetup setup ({ testEngine, true, true, "71" });
    TandemCoreAudioProcessor processor;
    EXPECT_EQ (processor.getStatusText(), "");

    ASSERT_TRUE (ShellTestSetup::waitFor ([&] { return processor.getStatusText().isNotEmpty(); }, 20000));

    const auto exe = setup.app.getChildFile ("Mirvo TQ Process 64").getFullPathName();
    EXPECT_EQ (processor.getStatusText(),
               "The following file is not the correct version.\nPlease, update the Mirvo Engine Data files correctly.\n\n"
               + exe + "\n\nFile Version: 71\nRequired Version: 72\n\n"
               "Try reinstalling while selecting the Replace Files option from the installer\n"
               "or manually delete the file above before installing.");

    EXPECT_EQ (setup.countLines ("start "), 7);
    ShellTestSetup::pump (1200);
    EXPECT_EQ (setup.countLines ("start "), 7);
    EXPECT_FALSE (processor.isEngineReady());
}

TEST (ShellVersionCheck, AFailedStartIsRetriedWithoutLimit)
{
    // 39 and below is not a version at all: a failed start, retried beyond seven times.
    ShellTestSetup setup ({ testEngine, true, true, "20" });
    TandemCoreAudioProcessor processor;

    ASSERT_TRUE (ShellTestSetup::waitFor ([&] { return setup.countLines ("start ") >= 8; }, 25000));
    EXPECT_EQ (processor.getStatusText(), "");
}

TEST (ShellLifetime, DestroyingTheProcessorDuringAStartStopsTheStartAndTheEngine)
{
    ShellTestSetup setup ({ testEngine });
    ScopedEnv hang ("MIRVO_TEST_ENGINE_HANG", "1");

    auto processor = std::make_unique<TandemCoreAudioProcessor>();
    ASSERT_TRUE (ShellTestSetup::waitFor ([&] { return setup.lastEnginePid() > 0; }, 10000));
    const int pid = setup.lastEnginePid();
    ShellTestSetup::pump (200);                    // the start thread now waits for the hand-off file

    processor.reset();                             // must not wait out the 30 s hand-off limit

    EXPECT_NE (::kill (pid, 0), 0) << "engine left running";
    const auto app = setup.app;
    EXPECT_EQ (app.findChildFiles (juce::File::findFiles, false, "RD*.dat").size(), 0);
}

TEST (ShellRestart, AFailureReportedFromTheReplacedLinkNeitherRestartsNorKillsTheNewEngine)
{
    ShellTestSetup setup ({ testEngine });
    TandemCoreAudioProcessor processor;
    auto& link = processor.getLink();
    ASSERT_TRUE (ShellTestSetup::waitFor ([&] { return processor.isEngineReady() && setup.lastEnginePid() > 0; }, 60000));

    const auto oldGeneration = link.generation();
    const int oldPid = setup.lastEnginePid();
    ASSERT_EQ (::kill (oldPid, SIGKILL), 0);

    // The replacement has linked: it answers the timer's pings.
    int newPid = 0;
    ASSERT_TRUE (ShellTestSetup::waitFor ([&] { newPid = setup.lastEnginePid();
                                                return newPid != oldPid && processor.isEngineReady(); }, 60000));
    const int pingsBefore = setup.countLines ("ping ");
    ASSERT_TRUE (ShellTestSetup::waitFor ([&] { return setup.countLines ("ping ") > pingsBefore; }, 60000));

    // Now what a thread still busy on the old link does when it finds its engine gone: it reports the
    // failure, and the kill meant for that engine.
    link.fail (oldGeneration);
    link.kill (oldGeneration);
    EXPECT_FALSE (link.hasFailed());

    // Five timer ticks later (each pings the engine) the new engine still runs and no start followed.
    const int pingsAfter = setup.countLines ("ping ");
    ASSERT_TRUE (ShellTestSetup::waitFor ([&] { return setup.countLines ("ping ") >= pingsAfter + 5; }, 60000))
        << "the engine that replaced the dead one was ended";
    EXPECT_EQ (::kill (newPid, 0), 0);
    EXPECT_EQ (setup.countLines ("start "), 2);
    EXPECT_TRUE (processor.isEngineReady());

    // A failure of the link in place still restarts it.
    link.failCurrent();
    EXPECT_TRUE (ShellTestSetup::waitFor ([&] { return setup.countLines ("start ") == 3 && processor.isEngineReady(); }, 60000));
    EXPECT_NE (::kill (newPid, 0), 0);
}
