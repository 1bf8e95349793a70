// The framework's own message thread of the plug-in (the one that serves it while no host run loop does)
// sleeps between messages, and it still serves the plug-in through a second instance, an editor that the
// host served for a while (a VST3 host's run loop, a VST2 host's editor idle), an engine restart, an unload
// and a reload. The test engine halves its input, so a linked shell turns 0.2 into 0.1.
#include "ShellTestEngine.h"
#include "tests/support/ShellHost.h"
#include "tests/support/ShellTestSetup.h"
#include "tests/support/ThreadCpu.h"

#include <gtest/gtest.h>
#include <csignal>
#include <set>

namespace
{
    // The shell's timer serves each instance ten times a second; a thread that looks for messages every
    // millisecond runs hundreds of times a second however loaded the machine.
    constexpr double mostRunsPerSecond = 150.0;

    /** Linked, and the start's parameter refresh published (the host sees the test engine's names), so the
        burst of host notifications it brings lies behind. */
    bool linked (juce::AudioPluginInstance& shell)
    {
        auto* p5 = shell.getParameters()[5];
        return ShellTestSetup::waitFor ([&] { return ShellHost::allEqual (ShellHost::process (shell, 64, 0.2f), 0.1f)
                                                     && p5->getName (64) == "Engine P5"; },
                                        linkTimeOutMs);
    }

    /** The plug-in's message thread: its name is longer than the system keeps, so it has its creator's (this
        program's main thread's), and it is none of the threads that ran before the plug-in came. */
    std::set<int> pluginMessageThreads (const std::map<int, ThreadCpu::Thread>& before)
    {
        const auto now = ThreadCpu::of (getpid());
        const auto mainName = now.at (getpid()).name;
        std::set<int> found;
        for (const auto& [tid, t] : now)
            if (tid != getpid() && t.name == mainName && before.count (tid) == 0)
                found.insert (tid);
        return found;
    }

    class ShellMessageThread : public ::testing::TestWithParam<ShellHost::Format>
    {
    };

    /** How often those threads ran per second while this thread slept (serving nothing itself). */
    // A run is a wake-up: the thread gave up the processor to wait. (The scheduler's count of runs also
    // counts preemptions, which a loaded machine multiplies.)
    double voluntarySwitches (int tid)
    {
        const auto status = juce::File ("/proc/self/task/" + juce::String (tid) + "/status").loadFileAsString();
        for (const auto& line : juce::StringArray::fromLines (status))
            if (line.startsWith ("voluntary_ctxt_switches:"))
                return line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue();
        return 0;
    }

    double runsPerSecond (const std::set<int>& tids)
    {
        const auto sum = [&tids]
        {
            double runs = 0;
            for (const auto& [tid, t] : ThreadCpu::of (getpid()))
                if (tids.count (tid) != 0)
                    runs += voluntarySwitches (tid);
            return runs;
        };
        constexpr int ms = 2000;
        const auto first = sum();
        juce::Thread::sleep (ms);
        return (sum() - first) * 1000.0 / ms;
    }
}

TEST_P (ShellMessageThread, SleepsBetweenMessagesAndServesInstancesEditorsRestartsAndReloads)
{
    ShellTestSetup setup ({ testEngine });
    const auto before = ThreadCpu::of (getpid());
    juce::String error;

    auto first = ShellHost::load (GetParam(), 48000.0, 512, error);
    ASSERT_NE (first, nullptr) << error;
    ASSERT_TRUE (linked (*first));
    auto threads = pluginMessageThreads (before);
    ASSERT_FALSE (threads.empty());
    EXPECT_LT (runsPerSecond (threads), mostRunsPerSecond) << "one instance";

    auto second = ShellHost::load (GetParam(), 48000.0, 512, error);
    ASSERT_NE (second, nullptr) << error;
    ASSERT_TRUE (linked (*second));
    EXPECT_LT (runsPerSecond (pluginMessageThreads (before)), mostRunsPerSecond) << "two instances";

    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
    {
        // The host serves the plug-in while the editor is open; the framework's thread comes back (a new
        // one) once it has gone.
        std::unique_ptr<juce::AudioProcessorEditor> editor (first->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->setTopLeftPosition (900, 700);   // away from where the other editor test clicks
        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_TRUE (ShellTestSetup::waitFor ([&] { return pluginMessageThreads (before).empty(); }, linkTimeOutMs))
            << "the host did not take over";
        ASSERT_TRUE (ShellTestSetup::waitFor ([&] { return setup.logHas ("openEditor"); }, linkTimeOutMs));
        ShellTestSetup::pump (1000);   // the host's loop serves the plug-in (a first pass is enough)
        editor.reset();
        ASSERT_TRUE (ShellTestSetup::waitFor ([&] { return setup.logHas ("closeEditor"); }, linkTimeOutMs));
        ShellTestSetup::pump (1000);

        threads = pluginMessageThreads (before);
        ASSERT_FALSE (threads.empty());
        EXPECT_LT (runsPerSecond (threads), mostRunsPerSecond) << "after the editor";
    }

    // A restart is the timer's work on that thread.
    const int killed = setup.lastEnginePid();
    ASSERT_GT (killed, 0);
    ::kill (killed, SIGKILL);
    ASSERT_TRUE (ShellTestSetup::waitFor ([&] { return setup.lastEnginePid() != killed; }, linkTimeOutMs));
    EXPECT_TRUE (linked (*first));
    EXPECT_TRUE (linked (*second));

    first.reset();
    second.reset();
    ShellTestSetup::pump (500);

    auto reloaded = ShellHost::load (GetParam(), 48000.0, 512, error);
    ASSERT_NE (reloaded, nullptr) << error;
    ASSERT_TRUE (linked (*reloaded));
    threads = pluginMessageThreads (before);
    ASSERT_FALSE (threads.empty());
    EXPECT_LT (runsPerSecond (threads), mostRunsPerSecond) << "reloaded";
    reloaded.reset();
}

INSTANTIATE_TEST_SUITE_P (Formats, ShellMessageThread, ::testing::Values (ShellHost::Format::vst3, ShellHost::Format::vst2),
                          [] (const auto& info) { return info.param == ShellHost::Format::vst3 ? "VST3" : "VST2"; });
