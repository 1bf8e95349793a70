// waitFor: runs the message loop until a condition holds, for tests that wait on another thread or process.
#pragma once

#include <functional>

/** The deadline of a wait that should end in well under a second: the suite runs in parallel on loaded
    machines, so it is generous. */
constexpr int defaultWaitMs = 20000;

/** Runs the message loop until the condition holds; false when it still fails after timeOutMs. */
bool waitFor (const std::function<bool()>& condition, int timeOutMs = defaultWaitMs);

/** Runs the message loop until everything posted to it before this call has been delivered (a marker posted
    behind them has run); false when that took longer than timeOutMs. */
bool deliverPostedMessages (int timeOutMs = 60000);
