// A plug-in that kills the process while it is scanned in process: the crash file it leaves behind gets it
// blacklisted by the next plug-in table, and the next scan passes it by without loading it.
#include "platform/MChildProcess.h"
#include "plugins/list/MCrashFile.h"
#include "plugins/table/MPluginListComponent.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <csignal>
#include <gtest/gtest.h>

namespace
{
    const juce::File fixtureFolder (MIRVO_ABORTING_FIXTURE_DIR);
    const juce::File fixture (MIRVO_ABORTING_FIXTURE);

    /** The scan program's exit code, or -1 when it did not end in time. */
    int scanInChild (const juce::File& crashFile, const juce::StringArray& blacklisted = {})
    {
        juce::StringArray args { MIRVO_IN_PROCESS_SCAN_EXE, fixtureFolder.getFullPathName(),
                                 crashFile.getFullPathName() };
        args.addArray (blacklisted);

        MChildProcess child;

        if (! child.start (args) || ! child.waitForProcessToFinish (120000))
        {
            child.kill();
            return -1;
        }

        return child.getExitCode();
    }
}

TEST (CrashedInProcessScan, CrashFileBlacklistsThePlugInAndTheNextScanSkipsIt)
{
    TempFolder temp;
    const auto crashFile = temp / MCrashFile::defaultName;
    const auto loadLog = temp / "loads.txt";
    const ScopedEnv logLoads ("MIRVO_FIXTURE_LOAD_LOG", loadLog.getFullPathName().toRawUTF8());

    EXPECT_EQ (scanInChild (crashFile), 128 + SIGABRT);
    EXPECT_EQ (MCrashFile (crashFile).read(), juce::StringArray (fixture.getFullPathName()));
    juce::StringArray loads;
    loads.addLines (loadLog.loadFileAsString().trim());
    ASSERT_EQ (loads.size(), 1);

    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    MKnownPluginList list;
    {
        MPluginListComponent table (formats, list, crashFile, nullptr, temp.get().getFullPathName() + "/", false);
    }

    EXPECT_EQ (list.getBlacklistedFiles(), juce::StringArray (fixture.getFullPathName()));
    EXPECT_FALSE (crashFile.exists());

    EXPECT_EQ (scanInChild (crashFile, list.getBlacklistedFiles()), 0);
    loads.clearQuick();
    loads.addLines (loadLog.loadFileAsString().trim());
    EXPECT_EQ (loads.size(), 1);   // still only the first scan's load
    EXPECT_TRUE (MCrashFile (crashFile).read().isEmpty());
}
