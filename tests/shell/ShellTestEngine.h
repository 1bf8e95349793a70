// The stand-in engine program the shell tests start (its path comes from the test program's build), and how
// long a test waits for a link: a minute, as a process that must start on a loaded machine may take.
#pragma once

#include <juce_core/juce_core.h>

inline const juce::File testEngine { MIRVO_TEST_ENGINE_PATH };
constexpr int linkTimeOutMs = 60000;
