#pragma once

#include "MStartCheck.h"
#include "ThreadWithProgressWindowEx.h"
#include "finishedWindow.h"
#include "startupText.h"

/** The window's content (600 x 520): the start page, then the finish page with the worker's progress
    window over it. */
class MainContentComponent : public juce::Component
{
public:
    /** What the buttons do besides the pages: quit the program with an exit code (0 after a run that
        completed, 1 when nothing ran, the run failed or was cancelled), and on the finish page's "Close"
        first remove the program's own file and, when given, the emptied data folder. Tests replace both. */
    struct Actions
    {
        std::function<void (int exitCode)> quit;
        std::function<void (const juce::String& folderToRemove)> removeSelf;
        static Actions real();
    };

    MainContentComponent (const MStartCheck::Result& check, Actions actions);
    ~MainContentComponent() override;

    startupText& getStartPage() noexcept { return start; }
    finishedWindow& getFinishPage() noexcept { return finished; }
    ThreadWithProgressWindowEx& getWorker() noexcept { return worker; }
    bool getRemoveDataFolder() const noexcept { return removeDataFolder; }

    void nextStepPressed();
    void startUninstall();

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void askAboutDataFolder();
    void closePressed();

    MUninstallPlan plan;
    Actions actions;
    startupText start;
    finishedWindow finished;
    ThreadWithProgressWindowEx worker;
    juce::TooltipWindow tooltips { this, 700 };
    bool removeDataFolder = false;
    bool runCompleted = false;   // the run ended without an error and without being cancelled
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainContentComponent)
};
