#include "bridge/app/MThread2.h"
#include "bridge/link/BridgeCommand.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST (MThread2, ServesExactlyTheLettersOfTheCommandTable)
{
    // Every byte: a letter of the table has a handler, any other is left unanswered.
    for (int letter = 0; letter < 256; ++letter)
    {
        const bool inTable = std::any_of (std::begin (BridgeCommands::all), std::end (BridgeCommands::all),
                                          [&] (const auto& info) { return (int) info.letter == letter; });
        EXPECT_EQ (MThread2::serves ((uint8_t) letter), inTable) << letter;
    }
}
