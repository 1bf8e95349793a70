// The stored state files the golden and damage tests start from (the fuzz target's seeds).
#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

/** The bytes of the seed file of that name; an empty block, and a failed expectation, when it cannot be read. */
inline juce::MemoryBlock seed (const char* name)
{
    juce::MemoryBlock bytes;
    EXPECT_TRUE (juce::File (MIRVO_STATE_SEEDS).getChildFile (name).loadFileAsData (bytes)) << name;
    return bytes;
}
