#pragma once

#include "MKnownPluginList.h"

/** Scans a plug-in file in the scanner program, so a plug-in that crashes while it loads ends only that
    program. Up to four attempts alternate the 64-bit and the 32-bit scanner; only the result files count.

    Engines that share one data folder take turns through a lock file in the scanner folder; a scan whose
    thread is asked to stop kills the scanner and returns at once.
*/
class MCustomScanner : public MKnownPluginList::CustomScanner
{
public:
    /** baseFolder: the data folder's "Shared" folder; the programs and files live in its "Scanner" folder. */
    explicit MCustomScanner (const juce::String& baseFolder);

    bool findPluginTypesFor (juce::AudioPluginFormat& format,
                             juce::OwnedArray<mirvo::PluginDescription>& results,
                             const juce::String& fileOrIdentifier,
                             MScanStatusText& statusText,
                             juce::PropertiesFile* properties) override;

    void scanFinished() override {}

    /** The menu name made from a scanned name: "_" to spaces, bitness tags dropped, a legal file name. */
    static juce::String scanResultCleaner (const juce::String& name);

    juce::File getScannerFolder() const;

    /** The 64-bit or 32-bit scanner program in the scanner folder. */
    juce::File getScannerProgram (bool is32Bits) const;

    /** How long one attempt may run: maxPolls polls of pollIntervalMs. Tests shorten it. */
    struct Timing
    {
        int pollIntervalMs = 100;
        int maxPolls = 1201;
    };

    void setTiming (Timing newTiming) noexcept { timing = newTiming; }

private:
    enum class Attempt { failed, found, cancelled };

    Attempt runAttempt (const juce::File& program, bool is32Bits, const juce::String& fileOrIdentifier,
                        juce::OwnedArray<mirvo::PluginDescription>& results);

    juce::String baseFolder;
    Timing timing;
};
