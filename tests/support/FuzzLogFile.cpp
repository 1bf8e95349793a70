// Linked into every fuzz target: libFuzzer's main is not ours, so the test log is chosen before it runs.
#include "TestLogFile.h"

namespace
{
    const bool fuzzTargetLogChosen = (useTestLogFile(), true);
}
