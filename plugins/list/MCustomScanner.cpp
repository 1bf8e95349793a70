#include "MCustomScanner.h"
#include "MFileLock.h"
#include "MPluginListFile.h"
#include "MScanFiles.h"
#include "platform/MChildProcess.h"

using mirvo::PluginDescription;

namespace
{
   #if JUCE_WINDOWS
    const char* const programSuffix = ".exe";
   #else
    const char* const programSuffix = "";
   #endif

    // A 32-bit engine has only the 32-bit scanner to run.
    constexpr bool engineIs32Bit = sizeof (void*) == 4;
    constexpr int numAttempts = engineIs32Bit ? 2 : 4;

    void deleteResultsFrom (const juce::File& folder, int first)
    {
        for (int k = first;; ++k)
        {
            auto f = MScanFiles::getResultFile (folder, k);

            if (! f.exists())
                break;

            f.deleteFile();
        }
    }
}

MCustomScanner::MCustomScanner (const juce::String& folder) : baseFolder (folder) {}

juce::File MCustomScanner::getScannerFolder() const
{
    return juce::File (baseFolder).getChildFile ("Scanner");
}

juce::File MCustomScanner::getScannerProgram (bool is32Bits) const
{
    return getScannerFolder().getChildFile (juce::String (is32Bits ? "MirvoProbeHostD32" : "MirvoProbeHostD")
                                            + programSuffix);
}

juce::String MCustomScanner::scanResultCleaner (const juce::String& name)
{
    auto s = name.replace ("_", " ");

    for (auto* tag : { "x64", " 64", "x32", " 32", "x86" })
        s = s.replace (tag, "");

    s = s.replace ("\\", "-").replace ("/", "-");
    return juce::File::createLegalFileName (s);
}

bool MCustomScanner::findPluginTypesFor (juce::AudioPluginFormat&, juce::OwnedArray<PluginDescription>& results,
                                         const juce::String& fileOrIdentifier, MScanStatusText& statusText,
                                         juce::PropertiesFile* properties)
{
    // The scanner reads every line of its request as a path of its own: a path holding a line break is not
    // one file, so it is refused instead of becoming several requests.
    if (fileOrIdentifier.containsAnyOf ("\r\n"))
        return true;

    const auto folder = getScannerFolder();
    const auto keptStatus = statusText.get();

    // Engines that share the data folder would overwrite each other's request and results. Without a folder
    // to hold the lock file there is nothing to exchange either: the attempts then fail as with an empty one.
    MFileLock exchangeLock (folder.getChildFile (".ScanThis.lock"));

    if (! exchangeLock.enter (-1, [this] { return shouldExit(); }) && shouldExit())
        return true;

    for (int n = 1; n <= numAttempts; ++n)
    {
        statusText.set (keptStatus + "\n\nAttempt " + juce::String (n) + "/" + juce::String (numAttempts));

        const bool is32Bits = engineIs32Bit || n % 2 == 0;
        const auto program = getScannerProgram (is32Bits);

        auto outcome = runAttempt (program, is32Bits, fileOrIdentifier, results);

        if (outcome == Attempt::cancelled)
            return true;   // stopped by the user: no answer, but nothing to blacklist either

        if (outcome == Attempt::found)
        {
            MPluginListFile::saveValuesOf (properties);
            return true;
        }
    }

    MPluginListFile::saveValuesOf (properties);
    return false;
}

MCustomScanner::Attempt MCustomScanner::runAttempt (const juce::File& program, bool is32Bits,
                                                    const juce::String& fileOrIdentifier,
                                                    juce::OwnedArray<PluginDescription>& results)
{
    const auto folder = program.getParentDirectory();
    deleteResultsFrom (folder, 0);
    MScanFiles::getRequestFile (folder).deleteFile();
    MScanFiles::getResultFile (folder, 0).deleteFile();
    MScanFiles::writeRequest (folder, fileOrIdentifier);

    MChildProcess child;

    if (! child.start ({ program.getFullPathName() }))
        return Attempt::failed;

    for (int polls = 0; child.isRunning() && polls < timing.maxPolls; ++polls)
    {
        if (shouldExit())
        {
            child.kill();
            return Attempt::cancelled;
        }

        child.waitForProcessToFinish (timing.pollIntervalMs);
    }

    if (! MScanFiles::getResultFile (folder, 0).existsAsFile())
    {
        child.kill();
        return Attempt::failed;
    }

    for (int k = 0;; ++k)
    {
        auto resultFile = MScanFiles::getResultFile (folder, k);

        if (! resultFile.exists())
            break;

        auto document = MScanFiles::readResultDocument (resultFile);

        if (document == nullptr)
        {
            child.kill();   // an unreadable result is left where it is
            continue;
        }

        auto* first = document->getFirstChildElement();

        if (first == nullptr)
        {
            resultFile.deleteFile();   // an empty "MScan" names no type
            continue;
        }

        auto d = std::make_unique<PluginDescription>();
        d->loadFromXml (*first);   // a child that is no "PLUGIN" leaves the defaults

        d->is32Bits = is32Bits;
        d->dontBridge = ! is32Bits;
        d->customName = scanResultCleaner (d->name);

        if (d->name.containsIgnoreCase ("fx") && ! d->customName.containsIgnoreCase ("fx"))
            d->customName << " FX";

        results.add (d.release());
        MScanFiles::getRequestFile (folder).deleteFile();
        resultFile.deleteFile();
    }

    child.kill();
    return Attempt::found;
}
