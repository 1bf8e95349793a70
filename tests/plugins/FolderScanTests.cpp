// Scanning real plug-in folders: the project's reverbs and limiter in process and through the scanner
// program, and Debian's VST2 plug-ins when they are installed.
#include "plugins/list/MCrashFile.h"
#include "plugins/list/MCustomScanner.h"
#include "plugins/list/MPluginDirectoryScanner.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
    // The build passes in the staged program folder, so the effects scanned are the ones just
    // built.
    const juce::File stage (MIRVO_STAGE_DIR);

    juce::FileSearchPath projectEffectFolders()
    {
        juce::FileSearchPath folders;
        folders.add (stage.getChildFile ("Shared/VST Plugins 64"));
        folders.add (stage.getChildFile ("Shared/Limiter"));
        return folders;
    }

    // What one complete scan gave: the type names sorted, the files that failed, and how often
    // scanNextFile was called.
    struct Scan
    {
        juce::StringArray names, failed;
        int calls = 0;
    };

    // Runs a scan to its end on the calling thread. The names are read back from `list` and not
    // from the scanner, so types listed before the call would show up too; both tests pass a fresh
    // list.
    Scan scanFolders (MKnownPluginList& list, const juce::FileSearchPath& folders, const juce::File& crashFile)
    {
        juce::VSTPluginFormat format;
        MPluginDirectoryScanner scanner (list, format, folders, true, crashFile, false);
        MScanStatusText status;
        Scan scan;

        // The increment also runs after the pass that returned false, so `calls` includes the last
        // one. If three calls return true, true and false, the count is 3.
        for (bool more = true; more; ++scan.calls)
            more = scanner.scanNextFile (true, status, nullptr);

        scan.failed = scanner.getFailedFiles();
        for (auto& d : list.getTypes())
            scan.names.add (d.name);
        scan.names.sort (true);
        return scan;
    }

    const juce::StringArray projectReverbs { "Aero Hall Echo", "Aero Hall Lite", "Aero Hall Quad", "Reverb DX Light" };
}

TEST (FolderScan, TheProjectsEffectsInProcessAndThroughTheScannerProgram)
{
    // Each pass has its own list and temp folder, so finds and crash notes of the first cannot
    // hide a failure in the second. Without a custom scanner the plug-ins are loaded in this
    // process.
    for (bool external : { false, true })
    {
        TempFolder temp;
        MKnownPluginList list;

        if (external)
        {
            // MCustomScanner is given only the root folder with its closing slash, so the program
            // is copied to this fixed place below it.
            const auto program = temp.get().getChildFile ("Scanner/MirvoProbeHostD");
            ASSERT_TRUE (program.getParentDirectory().createDirectory());
            ASSERT_TRUE (juce::File (MIRVO_SCANNER_EXE).copyFileTo (program));
            ASSERT_TRUE (program.setExecutePermission (true));
            list.setCustomScanner (std::make_unique<MCustomScanner> (temp.get().getFullPathName() + "/"));
        }

        const auto crashFile = temp / "Recently Crashed Plugins";
        const auto scan = scanFolders (list, projectEffectFolders(), crashFile);

        // The four reverbs and the limiter make five. The call that returns false is among the
        // five, so there is no extra empty call at the end.
        EXPECT_EQ (scan.calls, 5) << external;
        EXPECT_EQ (list.getNumTypes(), 5) << scan.names.joinIntoString (", ");
        for (auto& reverb : projectReverbs)
            EXPECT_TRUE (scan.names.contains (reverb)) << reverb << (external ? " (scanner program)" : "");
        EXPECT_TRUE (scan.failed.isEmpty()) << scan.failed.joinIntoString (", ");
        EXPECT_TRUE (list.getBlacklistedFiles().isEmpty());
        // An entry left in the crash file would mean that a plug-in was noted as being scanned and
        // never crossed off.
        EXPECT_TRUE (MCrashFile (crashFile).read().isEmpty());

        for (auto& d : list.getTypes())
        {
            EXPECT_EQ (d.pluginFormatName, "VST") << d.name;
            EXPECT_EQ (d.dontBridge, external) << d.name;   // the scanner program marks 64-bit finds in process
        }
    }
}

TEST (FolderScan, DebiansVst2Plugins)
{
    const juce::File dragonfly ("/usr/lib/lxvst"), lsp ("/usr/lib/vst/lsp-plugins");

    // One known file stands for each package. GTEST_SKIP returns from the test, so nothing is
    // scanned unless both are there.
    if (! dragonfly.getChildFile ("DragonflyRoomReverb-vst.so").existsAsFile()
        || ! lsp.getChildFile ("comp-delay-mono.so").existsAsFile())
        GTEST_SKIP() << "dragonfly-reverb-vst and lsp-plugins-vst are not installed";

    TempFolder temp;
    MKnownPluginList list;
    juce::FileSearchPath folders;
    folders.add (dragonfly);
    folders.add (lsp);
    const auto scan = scanFolders (list, folders, temp / "Recently Crashed Plugins");

    EXPECT_TRUE (scan.names.contains ("DragonflyRoomReverb-vst")) << scan.names.joinIntoString (", ");
    EXPECT_TRUE (scan.names.contains ("comp-delay-mono"));
    // Only a lower bound, because the exact number depends on the installed packages.
    EXPECT_GT (list.getNumTypes(), 20);

    // The LSP folder also holds the library its plug-ins share, which is no plug-in.
    for (auto& failed : scan.failed)
        EXPECT_TRUE (juce::File (failed).getFileName().startsWith ("lsp-plugins-vst2-")) << failed;
}
