#pragma once

#include "MUninstallWorker.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The uninstall's worker thread behind a progress window ("... Processing ..." with a Cancel button).
    Unlike the framework's thread-with-progress-window it never kills the thread: after Cancel it waits for
    the worker, which stops between lines, so no file operation or log write is cut off halfway. */
class ThreadWithProgressWindowEx : private juce::Thread,
                                   private juce::Timer,
                                   private MUninstallWorker::Progress
{
public:
    explicit ThreadWithProgressWindowEx (juce::Component* componentToCentreAround = nullptr);
    ~ThreadWithProgressWindowEx() override;

    using Job = std::function<void (MUninstallWorker::Progress&)>;

    /** Runs the job (the worker's run when none is given) on the thread while the window is shown
        modally; true when the user did not cancel. Returns only once the job has ended. */
    bool runThread (Job job = {});

    /** The progress window while it runs (tests press its Cancel button). */
    juce::AlertWindow& getAlertWindow() noexcept { return *alertWindow; }

    MUninstallWorker worker;

private:
    void run() override;
    void timerCallback() override;
    void setProgress (double fraction) override;
    bool shouldCancel() override;

    Job job;
    double progress = 0.0;   // read by the progress bar on the message thread, as the framework's own does
    std::unique_ptr<juce::AlertWindow> alertWindow;
    bool cancelled = false;
    JUCE_DECLARE_NON_COPYABLE (ThreadWithProgressWindowEx)
};
