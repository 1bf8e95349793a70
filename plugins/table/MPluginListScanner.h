#pragma once

#include "MPluginListComponent.h"
#include "MScanProgressBar.h"
#include "plugins/list/MPluginDirectoryScanner.h"

/** One scan run of the plug-in table: the folder chooser, the progress window, one pool job per thread (or,
    with none, one file per timer tick) and the report to the owner when it ends.

    The progress window uses JUCE's asynchronous modal form (enterModalState, no nested modal loop, so nothing
    here needs JUCE_MODAL_LOOPS_PERMITTED); its "Cancel" ends the modal state, which the next timer tick notices. Cancelling stops the scan at
    once: the jobs take no further file and the external scanner client stops its attempt; the pool never has
    to wait for a job to run out.
*/
class MPluginListComponent::Scanner : private juce::Timer
{
public:
    Scanner (MPluginListComponent& owner, juce::AudioPluginFormat& format, juce::PropertiesFile* propertiesToUse,
             bool allowAsync, int numThreads, const juce::String& title, const juce::String& text,
             const juce::String& scannerBaseFolder);
    ~Scanner() override;

    float getProgress() const noexcept { return progress.load(); }
    juce::AlertWindow& getProgressWindow() noexcept { return progressWindow; }
    const MScanProgressBar& getProgressBar() const noexcept { return progressBar; }

    /** The folder chooser's title and the warning for folders that hold far more than plug-ins. */
    static constexpr const char* chooserTitle = "Select folders to scan...\n(some plugins requires administrator rights)";
    static juce::String warningFor (const juce::File& folder);

    /** A folder that is a file-system root or holds one of the user's or system's general folders. */
    static bool isTooWideToScan (const juce::File& folder);

    /** The progress text for a tick count of 1 to 15. */
    static juce::String dotsText (int dotsCounter);

    static constexpr int tickMs = 60;

private:
    struct ScanJob;

    void checkFoldersAndStart (const juce::FileSearchPath& folders);
    void startScan (juce::FileSearchPath folders);
    bool scanOne();
    void finishLater();
    void timerCallback() override;
    void finishedScan();

    MPluginListComponent& owner;
    juce::AudioPluginFormat& formatToScan;
    juce::PropertiesFile* propertiesToUse;
    const bool allowAsync;
    const int numThreads;
    const juce::String scannerBaseFolder;

    MScanProgressBar progressBar;   // shown in progressWindow (which goes first); set on the message thread only
    juce::AlertWindow progressWindow;
    std::atomic<float> progress { 0.0f };
    std::atomic<bool> finished { false }, cancelled { false };
    MScanStatusText pluginBeingScanned;
    int dotsCounter = 0;

    std::unique_ptr<MPluginDirectoryScanner> directoryScanner;
    std::unique_ptr<juce::ThreadPool> pool;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Scanner)
    JUCE_DECLARE_NON_COPYABLE (Scanner)
};
