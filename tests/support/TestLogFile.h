// The log of test programs. Every program of the product appends to the user's log (MLogFile), and a test run
// must not fill it with the faults its tests provoke: test programs, and the engines and scanners they start
// (which inherit the environment), write to one file in the build tree instead, bounded like the user's.
#pragma once

#include <cstdlib>

#ifndef MIRVO_TEST_LOG_FILE
 #error "link mirvo_test_log, which names the test log"
#endif

/** Points MIRVO_LOG_FILE at the test log unless the run chose a log of its own. Call before any thread starts. */
inline void useTestLogFile()
{
    const char* chosen = std::getenv ("MIRVO_LOG_FILE");
    if (chosen == nullptr || *chosen == 0)
        ::setenv ("MIRVO_LOG_FILE", MIRVO_TEST_LOG_FILE, 1);
}
