#include "engine/app/MThreadMain.h"
#include "engine/link/EngineCommands.h"

#include <gtest/gtest.h>

TEST (MThreadMain, ServesExactlyTheCommandsOfTheTable)
{
    // Every byte: a command of the table has a handler, any other is ignored.
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ (MThreadMain::serves ((uint8_t) code), EngineCommands::find ((uint8_t) code) != nullptr) << code;
}
