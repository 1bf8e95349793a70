#pragma once

#include <juce_core/juce_core.h>

/** The progress text of a running scan: written on the scan thread, read by the progress window's timer on
    the message thread, so every access copies under a lock. */
class MScanStatusText
{
public:
    MScanStatusText() = default;
    explicit MScanStatusText (const juce::String& initial) : text (initial) {}

    void set (const juce::String& newText)
    {
        const juce::ScopedLock sl (lock);
        text = newText;
    }

    juce::String get() const
    {
        const juce::ScopedLock sl (lock);
        return text;
    }

private:
    juce::CriticalSection lock;
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE (MScanStatusText)
};
