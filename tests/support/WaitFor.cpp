#include "WaitFor.h"

#include <juce_events/juce_events.h>

bool waitFor (const std::function<bool()>& condition, int timeOutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeOutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return condition();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    return true;
}
