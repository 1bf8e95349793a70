#pragma once

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "wire/EngineChannel.h"

#include <gtest/gtest.h>

/** The link's two ends over a real pipe pair in a pipe folder of the test's own: the shell's channel makes
    the pipe, the engine's opens it. */
class ChannelPairTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (shell.pipe.createNewPipe ("channel"));
        ASSERT_TRUE (engine.pipe.openExisting ("channel"));
    }

    void TearDown() override
    {
        shell.pipe.close();
        engine.pipe.close();
    }

    TempFolder temp;
    ScopedEnv pipeDir { "MIRVO_PIPE_DIR", (temp / "pipes").getFullPathName().toRawUTF8() };
    EngineChannel shell, engine;
};
