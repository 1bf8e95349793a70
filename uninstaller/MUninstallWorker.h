#pragma once

#include "MUninstallLog.h"
#include "MUninstallPlan.h"

#include <atomic>

/** The removal itself (steps 1-11 of an uninstall), on whatever thread runs it and without any window:
    the progress window drives it through Progress, tests run it directly. */
class MUninstallWorker
{
public:
    struct Progress
    {
        virtual ~Progress() = default;
        virtual void setProgress (double fraction) = 0;
        /** Whether the user asked to cancel; looked at between lines and before each closing entry. */
        virtual bool shouldCancel() = 0;
    };

    explicit MUninstallWorker (MUninstallPlan plan = {}) : plan (std::move (plan)) {}

    void setPlan (MUninstallPlan newPlan) { plan = std::move (newPlan); }

    void run (Progress& progress);

    /** Set before run: also remove the shared data folder and its registry value. */
    bool removeDataFolder = false;

    /** Set when the run stopped before removing anything. */
    juce::String errorText;
    std::atomic<juce::int64> totalLines { 1 }, linesDone { 0 }, removedCount { 0 };
    MUninstallLog log;

private:
    /** Writes a non-empty entry, moves the progress bar; returns whether cancelling was asked for. */
    bool logLine (const juce::String& text, Progress& progress);
    bool checkSources();
    void removeProductFolder (Progress& progress);
    /** False when cancelled. */
    bool removeListedFiles (Progress& progress);
    void removeEmptiedFolders (const juce::String& removedFile, Progress& progress);
    void removeRegistryValues();
    void removeStartMenuFolder();
    void removeSharedDataFolder (Progress& progress);
    void finish (Progress& progress);

    MUninstallPlan plan;
    juce::StringArray outsideEntries;   // the product's own entries outside the data folder
    bool keepSharedFiles = true;        // another product still uses the shared folders
};
