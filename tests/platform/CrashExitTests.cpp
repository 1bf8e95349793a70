#include "platform/MChildProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>

// Each crash runs in a child: the helper installs the quiet exit and then crashes the named way.
namespace
{
    struct CrashCase
    {
        const char* kind;
        int exitCode;
    };

    std::ostream& operator<< (std::ostream& out, const CrashCase& c) { return out << c.kind; }

    class CrashExitTest : public ::testing::TestWithParam<CrashCase> {};
}

TEST_P (CrashExitTest, EndsWithTheExpectedExitCode)
{
    MChildProcess child;
    ASSERT_TRUE (child.start ({ MIRVO_PLATFORM_HELPER, "crash", GetParam().kind }));
    ASSERT_TRUE (child.waitForProcessToFinish (30000));
    EXPECT_EQ (child.getExitCode(), GetParam().exitCode);
}

INSTANTIATE_TEST_SUITE_P (Crashes, CrashExitTest, ::testing::Values (
    CrashCase { "segv", 1 },
    CrashCase { "bus", 1 },
    CrashCase { "fpe", 1 },
    CrashCase { "ill", 1 },
    CrashCase { "abrt", 1 },
    CrashCase { "sys", 1 },
    CrashCase { "terminate", 1 },
    CrashCase { "uncaught", 1 },
    CrashCase { "overflow", 1 },
    CrashCase { "thread-overflow", 1 },
    CrashCase { "core-limit", 0 },
    // Without the handlers, or a thread without its own signal stack, the crash ends by signal: so the
    // cases above test the handlers.
    CrashCase { "unguarded-segv", 128 + SIGSEGV },
    CrashCase { "unprepared-thread-overflow", 128 + SIGSEGV }),
    [] (const auto& info)
    {
        auto name = juce::String (info.param.kind).replaceCharacter ('-', '_');
        return name.toStdString();
    });
