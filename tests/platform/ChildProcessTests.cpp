/*
 * Checks MChildProcess against real processes: what fails to start, how exits and signals are
 * reported, how waiting and killing behave, and what a child receives from its parent. Most tests
 * run a helper program whose first argument names what it should do, and read the result from its
 * exit code.
 */
#include "platform/MChildProcess.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    juce::StringArray helper (juce::StringArray args)
    {
        args.insert (0, MIRVO_PLATFORM_HELPER);
        return args;
    }

    // The negative results mark a failed start and a timeout. They can't be mistaken for an exit
    // code, nor for a signal, which is reported as 128 plus its number.
    int runToEnd (const juce::StringArray& args)
    {
        MChildProcess child;
        if (! child.start (args))
            return -100;
        if (! child.waitForProcessToFinish (20000))
        {
            child.kill();
            return -101;
        }
        return child.getExitCode();
    }
}

TEST (ChildProcess, FilesThatCannotRunFailToStart)
{
    TempFolder temp;
    const auto plain = temp / "plain.sh";
    ASSERT_TRUE (plain.replaceWithText ("#!/bin/sh\nexit 0\n"));
    // Mode 0644 has no execute bit, so the script exists but can't be run.
    ASSERT_EQ (chmod (plain.getFullPathName().toRawUTF8(), 0644), 0);

    // The bare name sh must fail too: the program is not looked up on the search path.
    for (const auto& path : { (temp / "missing").getFullPathName(), plain.getFullPathName(),
                              temp.get().getFullPathName(), juce::String ("sh") })
    {
        MChildProcess child;
        EXPECT_FALSE (child.start ({ path })) << path;
        EXPECT_FALSE (child.isRunning());
        EXPECT_EQ (child.getPid(), 0);
    }

    MChildProcess child;
    EXPECT_FALSE (child.start (juce::StringArray()));
}

TEST (ChildProcess, ExitCodesAndSignals)
{
    EXPECT_EQ (runToEnd (helper ({ "exit", "0" })), 0);
    EXPECT_EQ (runToEnd (helper ({ "exit", "7" })), 7);
    EXPECT_EQ (runToEnd (helper ({ "crash", "unguarded-segv" })), 128 + SIGSEGV);
}

TEST (ChildProcess, WaitTimesOutOnARunningChildAndKillEndsIt)
{
    MChildProcess child;
    ASSERT_TRUE (child.start (helper ({ "sleep", "30000" })));
    EXPECT_GT (child.getPid(), 0);
    EXPECT_TRUE (child.isRunning());
    EXPECT_FALSE (child.waitForProcessToFinish (50));
    EXPECT_EQ (child.getExitCode(), -1) << "no exit code while it runs";
    EXPECT_FALSE (child.start (helper ({ "exit", "0" }))) << "one child at a time";

    EXPECT_TRUE (child.kill());
    EXPECT_FALSE (child.isRunning());
    EXPECT_EQ (child.getExitCode(), 128 + SIGKILL);
    EXPECT_TRUE (child.waitForProcessToFinish (0));
    EXPECT_TRUE (child.kill()) << "nothing left to kill";

    ASSERT_TRUE (child.start (helper ({ "exit", "3" }))) << "the object starts again once its child ended";
    ASSERT_TRUE (child.waitForProcessToFinish (-1));
    EXPECT_EQ (child.getExitCode(), 3);
}

TEST (ChildProcess, OutputNobodyReadsDoesNotBlockTheChild)
{
    // 1 << 20 is 1048576, far above the 65536 bytes a Linux pipe holds by default. runToEnd reads
    // no output, so a child stuck on a full pipe would run into the timeout and give -101.
    EXPECT_EQ (runToEnd (helper ({ "print", juce::String (1 << 20) })), 0);
}

TEST (ChildProcess, ChildGetsDevNullAndNoDescriptorOfOurs)
{
    // Descriptors without close-on-exec, as a host or a library might leave them.
    TempFolder temp;
    const int file = ::open ((temp / "held").getFullPathName().toRawUTF8(), O_CREAT | O_RDWR, 0600);
    int pipeFds[2] = { -1, -1 };
    ASSERT_GE (file, 0);
    ASSERT_EQ (::pipe (pipeFds), 0);

    // The file and both pipe ends stay open until the helper has ended, so a child that inherited
    // descriptors would have them.
    EXPECT_EQ (runToEnd (helper ({ "check-fds" })), 0);

    ::close (file);
    ::close (pipeFds[0]);
    ::close (pipeFds[1]);
}

TEST (ChildProcess, ArgumentsArriveVerbatimWithoutAShell)
{
    TempFolder temp;
    const auto out = temp / "args.txt";
    const juce::StringArray tricky { "two words", "$(touch pwned)", "; exit 5", "'quoted'", "*", "" };

    auto args = helper ({ "write-args", out.getFullPathName() });
    args.addArray (tricky);
    ASSERT_EQ (runToEnd (args), 0);

    juce::StringArray lines;
    lines.addLines (out.loadFileAsString());
    lines.removeEmptyStrings (false);
    auto expected = tricky;
    expected.removeEmptyStrings (false);
    EXPECT_EQ (lines, expected);
    // A shell would have run the touch command in the working directory.
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned").exists());
}
