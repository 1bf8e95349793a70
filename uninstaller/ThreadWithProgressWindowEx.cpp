/*
 * Splits the uninstall over two threads: run executes the job on the worker thread while runThread
 * keeps the message thread dispatching. A 100 ms timer links them by noticing a pressed Cancel or
 * the end of the thread. Stopping that timer is what lets runThread return.
 */
#include "ThreadWithProgressWindowEx.h"

ThreadWithProgressWindowEx::ThreadWithProgressWindowEx (juce::Component* componentToCentreAround)
    : juce::Thread ("Uninstall worker")
{
    alertWindow.reset (juce::LookAndFeel::getDefaultLookAndFeel().createAlertWindow (
        "... Processing ...", {}, TRANS ("Cancel"), {}, {}, juce::MessageBoxIconType::NoIcon, 1,
        componentToCentreAround));
    alertWindow->setEscapeKeyCancels (false);
    alertWindow->addProgressBarComponent (progress);
}

// Waits without limit, because the thread uses job, worker and progress, which are destroyed right
// after this body.
ThreadWithProgressWindowEx::~ThreadWithProgressWindowEx()
{
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

bool ThreadWithProgressWindowEx::runThread (Job jobToRun)
{
    JUCE_ASSERT_MESSAGE_THREAD
    job = jobToRun ? std::move (jobToRun) : Job ([this] (MUninstallWorker::Progress& p) { worker.run (p); });
    cancelled = false;
    progress = 0.0;
    alertWindow->setMessage ({});
    startThread (juce::Thread::Priority::normal);   // the old scale's 5
    startTimer (100);
    alertWindow->enterModalState();

    while (isTimerRunning())
    {
        // False means that a quit message ended the dispatching.
        if (juce::MessageManager::getInstance()->runDispatchLoopUntil (5))
            continue;
        // The application is quitting, so no timer fires any more: cancel, and still wait for the worker.
        cancelled = true;
        signalThreadShouldExit();
        waitForThreadToExit (-1);
        stopTimer();
        alertWindow->exitModalState (1);
        alertWindow->setVisible (false);
    }
    return ! cancelled;
}

void ThreadWithProgressWindowEx::run()
{
    job (*this);
}

void ThreadWithProgressWindowEx::timerCallback()
{
    // Looked at before Cancel, so a press that comes after the job has ended still counts as a
    // completed run.
    if (! isThreadRunning())
    {
        stopTimer();
        alertWindow->exitModalState (1);
        alertWindow->setVisible (false);
        return;
    }

    // Cancel ends the window's modal state; the worker finishes the line it is on and stops.
    if (! cancelled && ! alertWindow->isCurrentlyModal (false))
    {
        cancelled = true;
        signalThreadShouldExit();
        alertWindow->setMessage (TRANS ("Cancelling..."));
    }
}

void ThreadWithProgressWindowEx::setProgress (double fraction)
{
    progress = fraction;
}

bool ThreadWithProgressWindowEx::shouldCancel()
{
    return threadShouldExit();
}
