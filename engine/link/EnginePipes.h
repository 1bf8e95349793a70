#pragma once

#include "wire/EngineChannel.h"

#include <array>

/** The five pipes of one link, named by the link identifier followed by a suffix:
    "MM" control (commands and replies), "MGS" state polls, "MP" audio blocks, "ED" editor images,
    "M" editor input events. The shell creates them, the engine opens them.

    The audio pipe, which carries two messages every block, lies in shared memory (MSharedPipe): a block
    and its reply then cost a copy each way and, at most, one wake-up. The others are FIFO pairs. Both
    ends take the choice from here. */
namespace EnginePipes
{
    constexpr int count = 5;
    constexpr const char* suffixes[count] = { "MM", "MGS", "MP", "ED", "M" };
    constexpr int audioPipe = 2;

    /** The channels of one end, in the order of suffixes: control, state, audio, image, input. */
    using Set = std::array<EngineChannel*, count>;

    /** The shell's end: creates all five (closing any that were made when one fails). */
    bool create (const juce::String& identifier, const Set&);
    /** The engine's end: opens all five. */
    bool open (const juce::String& identifier, const Set&);
    void close (const Set&);
}
