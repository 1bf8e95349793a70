// The install step as the product's installer: what it leaves for the uninstaller, and the uninstaller's
// worker run on it.
#include "data/MDesktopEntry.h"
#include "data/MInstallRecord.h"
#include "platform/MRegistry.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "uninstaller/MStartCheck.h"
#include "uninstaller/MUninstallPlaces.h"
#include "uninstaller/MUninstallWorker.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <cstdlib>
#include <map>
#include <sys/stat.h>

namespace
{
    // Lets a worker run to its end without a window: reports are dropped and the answer to a
    // cancel request is always no.
    struct NoProgress : MUninstallWorker::Progress
    {
        void setProgress (double) override {}
        bool shouldCancel() override { return false; }
    };

    /** Every file below folder (links not followed) with its bytes, by path relative to folder. */
    std::map<juce::String, juce::MemoryBlock> filesBelow (const juce::File& folder)
    {
        std::map<juce::String, juce::MemoryBlock> files;
        // Files alone are collected, so an empty folder leaves no trace in the map and cannot make
        // a comparison fail.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles,
                                                                juce::File::FollowSymlinks::no))
        {
            juce::MemoryBlock bytes;
            // The result is not checked: a file that cannot be read still gets its entry, with an
            // empty block.
            entry.getFile().loadFileAsData (bytes);
            files[entry.getFile().getRelativePathFrom (folder)] = bytes;
        }
        return files;
    }

    bool exists (const juce::String& path)
    {
        // lstat looks at the link itself, so a symbolic link whose target is gone still counts as
        // present. A check that follows links would miss such a leftover.
        struct stat st {};
        return ::lstat (path.toRawUTF8(), &st) == 0;
    }

    /** A user in a temporary folder: HOME, the registry stand-in and the temporary folder point into it. */
    struct InstalledUser : ::testing::Test
    {
        // A failed assertion leaves this method alone and the calling test goes on, as with every
        // ASSERT in a helper.
        void install() const
        {
            const juce::String command = "env -u XDG_DATA_HOME -u MIRVO_DATA_DIR HOME='" + home.getFullPathName()
                                       + "' MIRVO_REGISTRY_FILE='" + registry.getFullPathName() + "' '"
                                       + script.getFullPathName() + "' >/dev/null";
            ASSERT_EQ (std::system (command.toRawUTF8()), 0);
        }

        /** The uninstaller's worker on what the uninstaller's start check accepts. */
        void uninstall() const
        {
            // The worker gets the plan of the start check rather than one made up here, so a
            // record the check refuses fails the test before anything is removed.
            const auto check = MStartCheck::run (productName);
            ASSERT_TRUE (check.canProceed) << check.text;
            MUninstallWorker worker (check.plan);
            NoProgress progress;
            worker.run (progress);
            // Comes before the assertion, which would return on an error and leave the log behind.
            worker.log.remove();
            ASSERT_TRUE (worker.errorText.isEmpty()) << worker.errorText;
        }

        /** From now on the install takes its 32-bit set from build32 (a copy of the script that says so): the
            shells as the i386 build lays them out, whatever this machine has built. */
        void use32BitBuild (const juce::File& build32)
        {
            // Works line by line: a line that begins with BUILD32= is replaced whole and the
            // others are copied as they are. install() runs whatever the script member names, so
            // this has to be called before it.
            juce::StringArray lines;
            lines.addLines (juce::File (MIRVO_INSTALL_SCRIPT).loadFileAsString());
            for (auto& line : lines)
                if (line.startsWith ("BUILD32="))
                    line = "BUILD32='" + build32.getFullPathName() + "'";
            // From here on the member names the copy in the temporary folder; the script in the
            // source tree is not touched.
            script = temp / "install-data.sh";
            ASSERT_TRUE (script.replaceWithText (lines.joinIntoString ("\n") + "\n", false, false, nullptr)
                         && script.setExecutePermission (true));
        }

        // Members are built from top to bottom, and the order counts: the paths need temp, the
        // folders need the paths, and the environment variables need both. Destruction goes the
        // other way, so the ScopedEnv members end before the temporary folder does.
        TempFolder temp;
        const juce::File home = temp / "home", registry = temp / "registry.xml", tmp = temp / "tmp";
        const juce::File data = home.getChildFile (".local/share/Mirvo");
        const juce::File product = data.getChildFile ("Mirvo TQ");
        const juce::String productName { "Mirvo TQ" };
        // Not const like the paths above, because use32BitBuild puts its own copy here.
        juce::File script { MIRVO_INSTALL_SCRIPT };
        // An assertion cannot stand in a member initialiser, so the outcome is kept for the tests
        // to assert first.
        const bool made = home.createDirectory() && tmp.createDirectory();
        ScopedEnv homeEnv { "HOME", home.getFullPathName().toRawUTF8() };
        ScopedEnv dataHome { "XDG_DATA_HOME", nullptr };
        ScopedEnv configHome { "XDG_CONFIG_HOME", nullptr };
        ScopedEnv tmpEnv { "TMPDIR", tmp.getFullPathName().toRawUTF8() };
        ScopedEnv registryEnv { "MIRVO_REGISTRY_FILE", registry.getFullPathName().toRawUTF8() };
    };
}

TEST_F (InstalledUser, TheUninstallerRemovesWhatTheInstallAddedAndKeepsTheUsersFiles)
{
    ASSERT_TRUE (made);
    install();

    // What the install names for the uninstaller: the programs folder first, then the other programs and the
    // plug-ins in both plug-in folders; the product's registry values; the menu entry for the standalone.
    juce::StringArray lines;
    // Read after the first install and used to the end of the test: to work out which files are
    // the user's, and to check that the listed ones are gone. It lies beside the product's folder,
    // in the data folder itself.
    product.getSiblingFile ("Mirvo TQ files.txt").readLines (lines);
    lines.removeEmptyStrings();
    ASSERT_FALSE (lines.isEmpty());
    EXPECT_EQ (lines[0], product.getChildFile ("Process/App").getFullPathName());
    const auto vst3 = home.getChildFile (".vst3/Mirvo TQ 64.vst3/Contents/x86_64-linux/Mirvo TQ 64.so").getFullPathName();
    const auto vst2 = home.getChildFile (".vst/Mirvo TQ 64.so").getFullPathName();
    const auto standalone = product.getChildFile ("Mirvo TQ 64").getFullPathName();
    for (const auto& installed : { vst3, vst2, standalone, data.getChildFile ("Shared/Scanner/MirvoProbeHostD").getFullPathName(),
                                   data.getChildFile ("Shared/Limiter/pr_win64.so").getFullPathName() })
    {
        EXPECT_TRUE (lines.contains (installed)) << installed << "\n" << lines.joinIntoString ("\n");
        EXPECT_TRUE (exists (installed)) << installed;
    }
    EXPECT_FALSE (lines.contains (product.getChildFile ("Mirvo TQ Uninstaller").getFullPathName()))
        << "the uninstaller removes itself when it closes";

    const auto menuEntry = juce::File (MUninstallPlaces::startMenuFolder (productName)).getChildFile ("Mirvo TQ.desktop");
    // The line break in the expected text shows that nothing follows the quoted program on the
    // Exec line.
    EXPECT_TRUE (menuEntry.loadFileAsString().contains ("Exec=\"" + standalone + "\"\n")) << menuEntry.loadFileAsString();
    const auto key = MUninstallPlaces::registryKey (productName);
    EXPECT_EQ (MRegistry::getString (key, "PluginsFolder_VST3_64"), home.getChildFile (".vst3").getFullPathName());
    EXPECT_EQ (MRegistry::getString (key, "InstallVST2_64"), "1");

    // The user's own files: changed, added, and in the folders the install also fills.
    ASSERT_TRUE (product.getChildFile ("Banks/Default.MirvoTQBank").replaceWithText ("edited bank"));
    ASSERT_TRUE (product.getChildFile ("Banks/Mine.MirvoTQBank").replaceWithText ("my bank"));
    // create() also makes the missing parent folders, which replaceWithText does not do.
    ASSERT_TRUE (product.getChildFile ("Extras/Copy.MirvoTQProgram").create());
    ASSERT_TRUE (product.getChildFile ("Extras/Copy.MirvoTQProgram").replaceWithText ("a program"));
    ASSERT_TRUE (product.getChildFile ("Main Settings Mirvo TQ.xml").replaceWithText ("<settings mine=\"1\"/>"));
    ASSERT_TRUE (product.getChildFile ("Process/Process.xml").replaceWithText ("<shell/>"));
    // Shares the registry key with the installer's values but is not one of the names the
    // uninstaller clears, so it has to outlive them.
    ASSERT_TRUE (MRegistry::setString (key, "LastW", "800"));

    // Reinstalling writes the list anew and keeps all of that.
    install();
    // The files expected to survive are found by subtraction: everything below the data folder
    // after the reinstall, less what belongs to the installer. A file the install added without
    // listing it would stay in this map and be expected afterwards.
    auto userFiles = filesBelow (data);
    for (const auto& line : lines)
        userFiles.erase (juce::File (line).getRelativePathFrom (data));
    for (auto it = userFiles.begin(); it != userFiles.end();)
        it = it->first.startsWith ("Mirvo TQ/Process/App/") ? userFiles.erase (it) : std::next (it);
    // The two record files go with the uninstall, and the uninstaller program is not in the list,
    // so the steps above have left all three in the map.
    for (auto* record : { "Mirvo TQ files.txt", "Mirvo TQ files.dat", "Mirvo TQ/Mirvo TQ Uninstaller" })
        userFiles.erase (record);
    EXPECT_EQ (userFiles.at ("Mirvo TQ/Banks/Default.MirvoTQBank").toString(), "edited bank");

    uninstall();
    // The assertions in uninstall() return from uninstall() alone. Without this the checks below
    // would run on a half-removed product and bury the real error.
    if (HasFatalFailure())
        return;

    // These are the first install's lines, so the check also holds for places the reinstall might
    // have dropped from its own list.
    for (const auto& line : lines)
        EXPECT_FALSE (exists (line)) << line;
    // The list was checked for the module inside the bundle, but the bundle folder itself has to
    // go as well, and so do the product's menu folder and both record files.
    for (auto* gone : { ".vst3/Mirvo TQ 64.vst3", ".vst/Mirvo TQ 64.so", ".local/share/applications/Mirvo/Mirvo TQ",
                        ".local/share/Mirvo/Mirvo TQ files.txt", ".local/share/Mirvo/Mirvo TQ files.dat" })
        EXPECT_FALSE (exists (home.getChildFile (gone).getFullPathName())) << gone;
    for (const auto& name : MUninstallPlaces::productValueNames())
        EXPECT_FALSE (MRegistry::valueExists (key, name)) << name;
    EXPECT_EQ (MRegistry::getString (key, "LastW"), "800") << "not the installer's";
    // Plug-ins of other products live in these two folders, so they stay even when nothing is left
    // in them.
    EXPECT_TRUE (home.getChildFile (".vst3").isDirectory());
    EXPECT_TRUE (home.getChildFile (".vst").isDirectory());

    // With the data folder kept, the user's files are all there, byte for byte.
    auto left = filesBelow (data);
    // Still there because the worker ran without the uninstaller program, which removes itself on
    // closing. It was taken out of userFiles too, so both maps can be compared.
    left.erase ("Mirvo TQ/Mirvo TQ Uninstaller");
    // Equal sizes together with every expected name being found mean that the two sets are the
    // same: nothing lost and nothing extra.
    EXPECT_EQ (left.size(), userFiles.size());
    for (const auto& [name, bytes] : userFiles)
    {
        // Checked before at(), which would throw on a missing name instead of reporting it.
        ASSERT_TRUE (left.count (name) == 1) << name;
        EXPECT_TRUE (left.at (name) == bytes) << name;
    }
}

TEST_F (InstalledUser, ThirtyTwoBitShellsGoWhereNoSixtyFourBitHostTripsOnThem)
{
    ASSERT_TRUE (made);
    // The i386 build's shells, and what earlier installs made of them beside the 64-bit ones.
    const auto build32 = temp / "build-i386";
    const auto artefacts = build32.getChildFile ("shell/MirvoShell_artefacts/Release");
    // Every source has its own text, so the content of an installed file tells whether it came
    // from the new build or was left by an earlier install.
    const std::pair<juce::File, const char*> files[] = {
        { artefacts.getChildFile ("VST3/Mirvo TQ 32.vst3/Contents/i386-linux/Mirvo TQ 32.so"), "i386 VST3 module" },
        { artefacts.getChildFile ("VST/Mirvo TQ 32.so"), "i386 VST2 library" },
        { home.getChildFile (".vst3/Mirvo TQ 32.vst3/Contents/i386-linux/Mirvo TQ 32.so"), "an earlier install's" },
        { home.getChildFile (".vst/Mirvo TQ 32.so"), "an earlier install's" },
    };
    for (const auto& [file, text] : files)
        ASSERT_TRUE (file.getParentDirectory().createDirectory() && file.replaceWithText (text)) << file.getFullPathName();
    // Must come before install(), which would otherwise use the 32-bit build of this machine, if
    // there is one.
    use32BitBuild (build32);
    install();

    const auto bundle = home.getChildFile (".vst3/Mirvo TQ 64.vst3");
    // A VST3 bundle keeps one module per architecture below Contents, so both builds share the
    // 64-bit bundle. The file was built as Mirvo TQ 32.so and is renamed on the way, since a host
    // looks for the module under the bundle's name.
    const auto module32 = bundle.getChildFile ("Contents/i386-linux/Mirvo TQ 64.so");
    // A VST2 library has no such folders by architecture. In .vst a 64-bit host would try to load
    // it and fail, so it goes into the product's own folder.
    const auto library32 = product.getChildFile ("VST2 32/Mirvo TQ 32.so");
    EXPECT_EQ (module32.loadFileAsString(), "i386 VST3 module") << "named after the bundle it is in";
    EXPECT_EQ (library32.loadFileAsString(), "i386 VST2 library");
    EXPECT_FALSE (exists (home.getChildFile (".vst3/Mirvo TQ 32.vst3").getFullPathName()));
    EXPECT_FALSE (exists (home.getChildFile (".vst/Mirvo TQ 32.so").getFullPathName()));

    // What a 64-bit host finds in its default folders: every bundle with its x86_64 module, every library its
    // own; the framework's scan of both reports no file as failed.
    for (const auto& entry : juce::RangedDirectoryIterator (home.getChildFile (".vst3"), false, "*", juce::File::findDirectories))
        EXPECT_TRUE (entry.getFile().getChildFile ("Contents/x86_64-linux/" + entry.getFile().getFileNameWithoutExtension() + ".so")
                       .existsAsFile()) << entry.getFile().getFullPathName();
    juce::VST3PluginFormat vst3;
    juce::VSTPluginFormat vst2;
    for (auto* format : std::initializer_list<juce::AudioPluginFormat*> { &vst3, &vst2 })
    {
        // The two formats are told apart by address, as the list holds pointers to the two locals.
        const juce::File folder = home.getChildFile (format == &vst3 ? ".vst3" : ".vst");
        juce::KnownPluginList known;
        // The search is recursive, and the empty file means that no record is kept of plug-ins
        // that crash the scan.
        juce::PluginDirectoryScanner scanner (known, *format, juce::FileSearchPath (folder.getFullPathName()), true, {});
        juce::String name;
        // Each call tries one file and returns false once none is left, so the loop needs no body.
        while (scanner.scanNextFile (true, name)) {}
        EXPECT_TRUE (scanner.getFailedFiles().isEmpty()) << scanner.getFailedFiles().joinIntoString ("\n");
        // One type per folder is the 64-bit plug-in. Zero would mean that it did not load, which
        // the list of failed files alone might not show.
        EXPECT_EQ (known.getNumTypes(), 1) << folder.getFullPathName();
    }

    // The uninstaller's list names the new places and no old one, and the uninstaller removes them.
    juce::StringArray lines;
    product.getSiblingFile ("Mirvo TQ files.txt").readLines (lines);
    for (const auto& file : { module32, library32, bundle.getChildFile ("Contents/x86_64-linux/Mirvo TQ 64.so") })
        EXPECT_TRUE (lines.contains (file.getFullPathName())) << file.getFullPathName() << "\n" << lines.joinIntoString ("\n");
    // The old bundle's name may not occur anywhere in a line. The old library is matched by its
    // full path from the start, because the new one in VST2 32 has the same file name and must be
    // listed.
    for (const auto& line : lines)
        EXPECT_FALSE (line.contains ("Mirvo TQ 32.vst3") || line.startsWith (home.getChildFile (".vst/Mirvo TQ 32").getFullPathName()))
            << line;
    const auto key = MUninstallPlaces::registryKey (productName);
    // The recorded folder is the one inside the product, not .vst, so it agrees with where the
    // library was put.
    EXPECT_EQ (MRegistry::getString (key, "PluginsFolder_VST2_32"), library32.getParentDirectory().getFullPathName());
    EXPECT_EQ (MRegistry::getString (key, "InstallVST3_32"), "1");

    uninstall();
    if (HasFatalFailure())
        return;
    // The whole bundle must go, which needs both modules removed: one left behind would keep the
    // folder.
    EXPECT_FALSE (exists (bundle.getFullPathName()));
    EXPECT_FALSE (exists (library32.getFullPathName()));
}

TEST (DesktopEntry, TheProgramIsQuotedForTheExecKey)
{
    struct Case { const char* program; const char* exec; };
    // Two layers of escaping meet here. Quoting the argument puts a backslash before a double
    // quote, $, ` or backslash, and the string value then doubles every backslash. So a quote is
    // preceded by two backslashes in the file, and a single backslash becomes four. A percent sign
    // is doubled because it starts a field code. The C++ literals double the backslashes once
    // more.
    const Case cases[] = {
        { "/home/u/Mirvo TQ 64", "Exec=\"/home/u/Mirvo TQ 64\"\n" },
        { "/a/100% \"b\"", "Exec=\"/a/100%% \\\\\"b\\\\\"\"\n" },
        { "/a/$x`y`", "Exec=\"/a/\\\\$x\\\\`y\\\\`\"\n" },
        { "/a\\b", "Exec=\"/a\\\\\\\\b\"\n" },
    };
    for (const auto& c : cases)
    {
        const auto text = MDesktopEntry::text ("Mirvo TQ", c.program);
        EXPECT_TRUE (text.contains (c.exec)) << c.program << "\n" << text;
        EXPECT_TRUE (text.startsWith ("[Desktop Entry]\nType=Application\n"));
    }
    // A line break would end the Exec line in the middle of the path, so such a program gets no
    // entry at all.
    EXPECT_EQ (MDesktopEntry::text ("Mirvo TQ", "/a\nb"), juce::String());
}

TEST (InstallRecord, WritesNothingItsUninstallerWouldRefuse)
{
    TempFolder temp;
    const auto data = (temp / "data").getFullPathName(), product = data + "/Mirvo TQ";
    ASSERT_TRUE (juce::File (product).createDirectory());
    ScopedEnv home ("HOME", (temp / "home").getFullPathName().toRawUTF8());
    ScopedEnv registry ("MIRVO_REGISTRY_FILE", (temp / "registry.xml").getFullPathName().toRawUTF8());
    const auto key = MUninstallPlaces::registryKey ("Mirvo TQ");

    struct Case { const char* name; juce::StringArray lines; juce::StringPairArray values; };
    // false makes the names case-sensitive. The first array holds a value that is not the
    // installer's, the second one that is.
    juce::StringPairArray kept (false), installed (false);
    kept.set ("LastW", "1");
    installed.set ("InstallVST3_64", "1");
    const Case refused[] = {
        { "no lines", {}, installed },
        { "a folder outside the product as line 0", { data }, installed },
        { "the product's folder with the user's files as line 0", { product }, installed },
        { "a file outside the product", { product, (temp / "elsewhere.txt").getFullPathName() }, installed },
        { "a value the uninstaller does not remove", { product + "/Process/App" }, kept },
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.name);
        // The result is an error text, and empty means success. The checks after it show that a
        // refusal comes before the first write: no record file and no registry value may be left
        // from a half-done attempt.
        EXPECT_NE (MInstallRecord::write (data, "Mirvo TQ", c.lines, c.values), juce::String());
        EXPECT_FALSE (juce::File (data + "/Mirvo TQ files.txt").exists());
        EXPECT_FALSE (juce::File (data + "/Mirvo TQ files.dat").exists());
        EXPECT_FALSE (MRegistry::valueExists (key, "InstallVST3_64"));
        EXPECT_FALSE (MRegistry::valueExists (key, "LastW"));
    }

    // What is written reads back as the start page's list.
    ASSERT_TRUE (MRegistry::setString (MUninstallPlaces::registryKey ("Mirvo Engine"), "Data Path", data));
    // The third path lies outside the product but inside the data folder, which is allowed, unlike
    // elsewhere.txt above. The test creates none of these files.
    const juce::StringArray lines { product + "/Process/App", product + "/Mirvo TQ 64", data + "/Shared/Scanner/MirvoProbeHostD" };
    EXPECT_EQ (MInstallRecord::write (data, "Mirvo TQ", lines, installed), juce::String());
    const auto check = MStartCheck::run ("Mirvo TQ");
    EXPECT_TRUE (check.canProceed) << check.text;
    EXPECT_EQ (check.plan.lines, lines);
    EXPECT_EQ (MRegistry::getString (key, "InstallVST3_64"), "1");
}
