/*
 * Polls a condition between 10 ms slices of the message loop, so callbacks it depends on can run.
 */
#include "WaitFor.h"

#include <juce_events/juce_events.h>

#include <memory>

bool waitFor (const std::function<bool()>& condition, int timeOutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeOutMs;
    while (! condition())
    {
        // The last slice may have fulfilled the condition, so it is asked once more.
        if (juce::Time::getMillisecondCounter() > end)
            return condition();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    return true;
}

bool deliverPostedMessages (int timeOutMs)
{
    // Shared ownership keeps the flag valid if the marker runs after a timeout.
    auto delivered = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    return waitFor ([delivered] { return *delivered; }, timeOutMs);
}
