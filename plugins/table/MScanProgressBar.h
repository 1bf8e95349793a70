#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The scan progress window's bar: the whole track and the share done, as it is at each timer tick. (The
    framework's bar eases towards a new value over more than a second, so a scan of a few files ended with it
    still near the start, and its track hardly shows on the alert window's background.) */
class MScanProgressBar : public juce::Component
{
public:
    static constexpr int width = 280, height = 22;

    MScanProgressBar();

    /** 0 to 1; repaints when the value shown changes. */
    void setProgress (double newProgress);
    double getProgress() const noexcept   { return progress; }

    void paint (juce::Graphics&) override;

private:
    double progress = 0.0;

    JUCE_DECLARE_NON_COPYABLE (MScanProgressBar)
};
