#include "uninstaller/MPathGuard.h"
#include "uninstaller/MProtectedFolders.h"
#include "uninstaller/MStartCheck.h"
#include "uninstaller/MUninstallWorker.h"
#include "UninstallTree.h"

namespace
{
    // Lets a worker run on the test's own thread without a window. As shouldCancel() stays false,
    // a run here ends by completing or by its own refusal, not by a cancel.
    struct NoProgress : MUninstallWorker::Progress
    {
        void setProgress (double) override {}
        bool shouldCancel() override { return false; }
    };

    class GuardTest : public UninstallTree {};
}

// One tree serves all the cases and is not rebuilt between them. That works because each case must
// leave it untouched; a case that removed something would also change what the later ones meet.
TEST_F (GuardTest, UnsafeListsAreRefusedWithNothingRemoved)
{
    // By their names these links lie inside the data folder, yet they lead to a folder outside it.
    // Comparing path text alone would accept a file listed through them, so the folders on the way
    // have to be resolved.
    ASSERT_EQ (::symlink (path ("outside").toRawUTF8(), path ("data/Shared/Elsewhere").toRawUTF8()), 0);
    ASSERT_EQ (::symlink (path ("outside").toRawUTF8(), path ("data/Mirvo Link").toRawUTF8()), 0);
    // Names a music folder that is not one of the usual names, so the case listing "~/Tunes" has a
    // user folder known from this file. $HOME stays unexpanded in the text, as the parser has to
    // replace it.
    write ("home/.config/user-dirs.dirs", "# from xdg-user-dirs-update\nXDG_MUSIC_DIR=\"$HOME/Tunes\"\n");
    // Another product beside this one, the user's own folder, plug-ins that are not this product's.
    for (auto* folder : { "data/Mirvo Other", "home/Projects", "home/.vst3/Other 64.vst3", "home/.vst" })
        ASSERT_TRUE ((temp / folder).createDirectory());
    write ("data/Mirvo Other/engine", "other");
    write ("data/Mirvo Other files.txt", "other's list");
    write ("home/Projects/song.txt", "mine");
    write ("home/.vst3/Other 64.vst3/Other 64.so", "other");
    write ("home/.vst/Other 64.so", "other");
    // Starts with the full name of the product's plug-in and goes on after it, so a test for the
    // beginning of the name would wrongly take it.
    write ("home/.vst/Mirvo TQ 64.so.old", "kept");
    // The bundle has exactly the product's name but is itself a link, so "~/.vst3/Mirvo TQ
    // 64.vst3/secret.txt" really names the file in "outside".
    ASSERT_EQ (::symlink (path ("outside").toRawUTF8(), path ("home/.vst3/Mirvo TQ 64.vst3").toRawUTF8()), 0);
    // The user's own files in the product's folder, beside its programs folder, and in the data folder.
    for (auto* file : { "data/Mirvo TQ/Banks/Default.MirvoTQBank", "data/Mirvo TQ/Programs/Lead.MirvoTQProgram",
                        "data/Mirvo TQ/Skins/Default/Skin Settings.xml", "data/Mirvo TQ/Wavebanks/Basic.MirvoWavebank",
                        "data/Mirvo TQ/Main Settings Mirvo TQ.xml", "data/Mirvo TQ/Process/Process.xml",
                        "data/Mirvo TQ/Banks/Mirvo TQ 64", "data/Extras/Bridged Data/Synth.mdat", "data/Shared/notes.txt",
                        "home/.local/share/applications/Mirvo/Mirvo Other/Mirvo Other.desktop" })
    {
        ASSERT_TRUE ((temp / file).getParentDirectory().createDirectory());
        write (file, "mine");
    }
    // The target is resolved from the folder holding the link: from Mirvo TQ/Process/App two steps
    // up lead to Mirvo TQ, so the link opens the user's banks from within the programs folder.
    ASSERT_EQ (::symlink ("../../Banks", path ("data/Mirvo TQ/Process/App/Banks").toRawUTF8()), 0);
    // "Apps" begins like the programs folder "App", so this catches a comparison that does not
    // stop at whole names, besides one that takes a link for a folder.
    ASSERT_EQ (::symlink ("../Banks", path ("data/Mirvo TQ/Process/Apps").toRawUTF8()), 0);
    // Too long to be a path: resolving such a line piece by piece once took minutes.
    const std::string longName (200000, 'a');
    // These strings, like manyParts, must live until the loop ends, because the cases keep only
    // the pointers from c_str().
    const auto longLine = "@/Shared/Effects/" + longName, longFolder = "@/Mirvo TQ/Process/App/" + longName;
    std::string manyParts = "@/Mirvo TQ/Process/App";
    // Here each name is a single character and only their number is absurd: about 200000
    // characters in 100000 levels. A limit on the length of one name would let this through, while
    // longLine fails that limit too.
    for (int i = 0; i < 100000; ++i)
        manyParts += "/a";

    struct Case
    {
        const char* name;
        std::initializer_list<const char*> list;   // "@" the data folder, "~" the home folder, "^" the temporary root
        const char* dataPath = nullptr;            // "Data Path" when not the data folder
    };
    const Case cases[] = {
        { "root as the product folder", { "/", "@/Shared/Effects/One.so" } },
        { "home as the product folder", { "~", "@/Shared/Effects/One.so" } },
        { "home with a trailing separator", { "~/", "@/Shared/Effects/One.so" } },
        { "a folder holding home", { "^", "@/Shared/Effects/One.so" } },
        { "a relative product folder", { "data/Mirvo TQ", "@/Shared/Effects/One.so" } },
        { "a product folder climbing with ..", { "@/Mirvo TQ/../..", "@/Shared/Effects/One.so" } },
        { "an XDG user folder", { "~/Documents", "@/Shared/Effects/One.so" } },
        { "a user folder named in user-dirs.dirs", { "~/Tunes", "@/Shared/Effects/One.so" } },
        { "an XDG base folder", { "~/.local/share", "@/Shared/Effects/One.so" } },
        { "an empty product folder line", { "", "@/Shared/Effects/One.so" } },
        { "a listed file outside both folders", { "@/Mirvo TQ/Process/App", "^/outside/secret.txt" } },
        { "a listed file climbing out with ..", { "@/Mirvo TQ/Process/App", "@/Shared/../../outside/secret.txt" } },
        { "a listed relative file", { "@/Mirvo TQ/Process/App", "outside/secret.txt" } },
        { "a listed file through a linked folder", { "@/Mirvo TQ/Process/App", "@/Shared/Elsewhere/secret.txt" } },
        { "a linked product folder with a file listed through it", { "@/Mirvo Link", "@/Mirvo Link/secret.txt" } },
        { "a folder outside the data folder", { "~/Projects", "@/Shared/Effects/One.so" } },
        { "the data folder itself as the product folder", { "@", "@/Shared/Effects/One.so" } },
        { "the shared folder as the product folder", { "@/Shared", "@/Shared/Effects/One.so" } },
        { "another product's folder", { "@/Mirvo Other", "@/Shared/Effects/One.so" } },
        { "a listed file of another product", { "@/Mirvo TQ/Process/App", "@/Mirvo Other/engine" } },
        { "another product's list at the top of the data folder", { "@/Mirvo TQ/Process/App", "@/Mirvo Other files.txt" } },
        { "another product's VST3 plug-in", { "@/Mirvo TQ/Process/App", "~/.vst3/Other 64.vst3/Other 64.so" } },
        { "another product's VST2 plug-in", { "@/Mirvo TQ/Process/App", "~/.vst/Other 64.so" } },
        { "a file named like the product's plug-in", { "@/Mirvo TQ/Process/App", "~/.vst/Mirvo TQ 64.so.old" } },
        { "a file through the product's plug-in bundle linked out", { "@/Mirvo TQ/Process/App", "~/.vst3/Mirvo TQ 64.vst3/secret.txt" } },
        { "home as the data folder", { "~/Mirvo TQ" }, "~" },
        { "a relative data folder", { "@/Mirvo TQ/Process/App" }, "data" },
        // Line 0 goes whole: the product's folder and every folder but its programs folder hold the user's files.
        { "the product folder as line 0", { "@/Mirvo TQ", "@/Shared/Effects/One.so" } },
        { "the product folder with a trailing separator", { "@/Mirvo TQ/", "@/Shared/Effects/One.so" } },
        { "the product folder through a dot", { "@/Mirvo TQ/.", "@/Shared/Effects/One.so" } },
        { "the folder holding the programs folder", { "@/Mirvo TQ/Process", "@/Shared/Effects/One.so" } },
        { "the banks folder as line 0", { "@/Mirvo TQ/Banks" } },
        { "a link beside the programs folder", { "@/Mirvo TQ/Process/Apps" } },
        { "a folder through a link in the programs folder", { "@/Mirvo TQ/Process/App/Banks/Default.MirvoTQBank" } },
        { "another product's programs folder", { "@/Mirvo Other/Process/App" } },
        // Listed files: only programs and plug-ins, never the user's files.
        { "a bank", { "@/Mirvo TQ/Process/App", "@/Mirvo TQ/Banks/Default.MirvoTQBank" } },
        { "a program", { "@/Mirvo TQ/Process/App", "@/Mirvo TQ/Programs/Lead.MirvoTQProgram" } },
        { "a skin", { "@/Mirvo TQ/Process/App", "@/Mirvo TQ/Skins/Default/Skin Settings.xml" } },
        { "a wavebank", { "@/Mirvo TQ/Process/App", "@/Mirvo TQ/Wavebanks/Basic.MirvoWavebank" } },
        { "the main settings", { "@/Mirvo TQ/Process/App", "@/Mirvo TQ/Main Settings Mirvo TQ.xml" } },
        { "the shell's settings beside the programs folder", { "@/Mirvo TQ/Process/App", "@/Mirvo TQ/Process/Process.xml" } },
        { "the product folder as a listed file", { "@/Mirvo TQ/Process/App", "@/Mirvo TQ" } },
        { "a file named like the standalone in the banks", { "@/Mirvo TQ/Process/App", "@/Mirvo TQ/Banks/Mirvo TQ 64" } },
        { "a bank through a link in the programs folder", { "@/Mirvo TQ/Process/App", "@/Mirvo TQ/Process/App/Banks/Default.MirvoTQBank" } },
        { "the bridge's saved data", { "@/Mirvo TQ/Process/App", "@/Extras/Bridged Data/Synth.mdat" } },
        { "a file in a shared folder that is no program", { "@/Mirvo TQ/Process/App", "@/Shared/notes.txt" } },
        { "a shared folder itself", { "@/Mirvo TQ/Process/App", "@/Shared/Scanner" } },
        { "another product's menu entry", { "@/Mirvo TQ/Process/App", "~/.local/share/applications/Mirvo/Mirvo Other/Mirvo Other.desktop" } },
        { "a listed line too long to be a path", { "@/Mirvo TQ/Process/App", longLine.c_str() } },
        { "a line 0 too long to be a path", { longFolder.c_str() } },
        { "a line of a hundred thousand folders", { "@/Mirvo TQ/Process/App", manyParts.c_str() } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The marks are replaced one after the other, so text put in for "@" is searched again for
        // "~" and "^"; the scratch path must hold neither. As an example,
        // "@/Shared/../../outside/secret.txt" climbs from data/Shared past the data folder and
        // ends at the secret file beside it.
        auto expand = [this] (const char* text)
        {
            return juce::String (text).replace ("@", data).replace ("~", home).replace ("^", temp.get().getFullPathName());
        };
        const auto dataPath = c.dataPath != nullptr ? expand (c.dataPath) : data;
        setDataPath (dataPath);
        juce::StringArray lines;
        for (auto* line : c.list)
            lines.add (expand (line));
        // A relative data path gives no fixed place to write to, so the list then goes into the
        // real data folder while the registry still holds the relative path. For "~" the list is
        // written into home, where the check will look for it.
        writeList (lines.joinIntoString ("\n"), dataPath.startsWithChar ('/') ? dataPath : data);
        // Taken after the list is written, so the list's own files belong to the expected state,
        // and before the check, so a change made by either the check or the worker shows up below.
        const auto before = snapshot();

        const auto check = MStartCheck::run (product);
        EXPECT_FALSE (check.canProceed);
        // The reason in the middle differs from case to case; the frame around it is what all
        // refusals share, with the promise at its end that the snapshot then tests.
        EXPECT_TRUE (check.text.startsWith ("! ERROR !\n\n")) << check.text;
        EXPECT_TRUE (check.text.endsWith ("nothing has been removed.")) << check.text;
        EXPECT_EQ (check.buttonText, "Close");

        // The worker refuses such a plan on its own too.
        MUninstallWorker worker ({ product, MUninstallPlaces::withSeparator (dataPath), lines });
        NoProgress progress;
        // Asks for the most a run can do, so the refusal has to hold back the data folder as well
        // as the listed lines.
        worker.removeDataFolder = true;
        worker.run (progress);
        // Goes before the second snapshot, so the run's own log cannot be taken for a change to
        // the tree.
        worker.log.remove();
        EXPECT_TRUE (worker.errorText.startsWith ("! ERROR !\n\n")) << worker.errorText;
        EXPECT_EQ (snapshot(), before);
    }
}

// Covers two ways to meet a link: one listed by itself and one found while the programs folder is
// removed with its contents. Following either would reach "outside", where secret.txt must keep
// its text.
TEST_F (GuardTest, AListedLinkGoesItselfAndItsTargetStays)
{
    ASSERT_EQ (::symlink (path ("outside/secret.txt").toRawUTF8(), path ("data/Shared/Effects/Link.so").toRawUTF8()), 0);
    ASSERT_EQ (::symlink (path ("outside").toRawUTF8(), path ("data/Mirvo TQ/Process/App/Outside").toRawUTF8()), 0);
    writeList ({ programs, data + "/Shared/Effects/Link.so" });

    const auto check = MStartCheck::run (product);
    ASSERT_TRUE (check.canProceed) << check.text;
    MUninstallWorker worker (check.plan);
    NoProgress progress;
    worker.run (progress);

    EXPECT_FALSE (exists ("data/Shared/Effects/Link.so"));
    EXPECT_FALSE (exists ("data/Mirvo TQ/Process/App")) << "the programs folder went, with the link inside it";
    EXPECT_EQ ((temp / "outside/secret.txt").loadFileAsString(), "keep me");
    // One for the programs folder, however much it held, and one for the listed link; the link
    // inside the folder adds nothing.
    EXPECT_EQ (worker.removedCount.load(), 2);
}

// The counterpart to the refusals: it guards against rules so strict that a genuine install could
// no longer be removed. Only the check runs here; nothing is deleted.
TEST_F (GuardTest, EveryKindOfFileTheInstallListsIsAccepted)
{
    // What an install names: the programs folder first, files inside it, the programs beside it, programs
    // and plug-ins in the shared folders (one already gone), the plug-ins and the menu entry outside.
    for (auto* folder : { "data/Bridge", "home/.vst3/Mirvo TQ 64.vst3/Contents/x86_64-linux", "home/.vst" })
        ASSERT_TRUE ((temp / folder).createDirectory());
    for (auto* program : { "data/Mirvo TQ/Mirvo TQ 64", "data/Mirvo TQ/Mirvo TQ 32", "data/Mirvo TQ/Mirvo TQ Uninstaller",
                           "data/Bridge/bridge" })
    {
        write (program, "program");
        makeProgram (program);
    }
    write ("home/.vst3/Mirvo TQ 64.vst3/Contents/x86_64-linux/Mirvo TQ 64.so", "vst3");
    write ("home/.vst/Mirvo TQ 64.so", "vst2");
    const juce::StringArray lines { programs, programs + "/engine", data + "/Mirvo TQ/Mirvo TQ 64", data + "/Mirvo TQ/Mirvo TQ 32",
                                    data + "/Mirvo TQ/Mirvo TQ Uninstaller", data + "/Shared/Scanner/scanner",
                                    data + "/Shared/Effects/One.so", data + "/Shared/Effects/Gone.so", data + "/Bridge/bridge",
                                    home + "/.vst3/Mirvo TQ 64.vst3/Contents/x86_64-linux/Mirvo TQ 64.so",
                                    home + "/.vst/Mirvo TQ 64.so",
                                    home + "/.local/share/applications/Mirvo/Mirvo TQ/Mirvo TQ.desktop" };
    writeList (lines);
    const auto check = MStartCheck::run (product);
    ASSERT_TRUE (check.canProceed) << check.text;
    // Order counts too, since the plan's first line is the folder that goes whole.
    EXPECT_EQ (check.plan.lines, lines);
}

// The table covers turning a path into its plain form; the lines after it cover the inside test,
// which is given paths already in that form.
TEST (PathGuard, NormalisesAndComparesWholeNames)
{
    struct Case { const char* path; bool ok; const char* normalised; };
    // Empty and "." parts drop out, so "/a//b/./c/" keeps a, b and c and loses its closing
    // separator, while root keeps its single one. A part that is exactly ".." refuses the path
    // instead of being worked out, but "..b" is an ordinary name. What does not start with "/" is
    // refused, "~/x" included.
    const Case cases[] = {
        { "/a//b/./c/", true, "/a/b/c" }, { "/", true, "/" }, { "//", true, "/" }, { "/a/..b/c", true, "/a/..b/c" },
        { "/a/../b", false, "" }, { "a/b", false, "" }, { "", false, "" }, { "~/x", false, "" },
    };
    for (const auto& c : cases)
    {
        juce::String result;
        EXPECT_EQ (MPathGuard::normalise (c.path, result), c.ok) << c.path;
        // After a refusal the content of result is left open here, so callers should go by the
        // return value.
        if (c.ok)
        {
            EXPECT_EQ (result, c.normalised) << c.path;
        }
    }

    EXPECT_TRUE (MPathGuard::isInside ("/a/b", "/a"));
    // Root already ends in a separator. Adding another before comparing would look for "//" and
    // find nothing inside root, so it is a case of its own.
    EXPECT_TRUE (MPathGuard::isInside ("/a", "/"));
    EXPECT_FALSE (MPathGuard::isInside ("/ab", "/a")) << "a name that merely starts alike";
    // Inside means strictly below: a folder does not count as inside itself, and the next line
    // holds root to the same rule.
    EXPECT_FALSE (MPathGuard::isInside ("/a", "/a"));
    EXPECT_FALSE (MPathGuard::isInside ("/", "/"));
}

TEST (ProtectedFolders, UserDirsNameTheirFolders)
{
    // Kept are indented lines, absolute paths and $HOME alone, which gives the home folder itself.
    // Dropped are the comment, the relative path, the value without a closing quote and OTHER,
    // which is no XDG_..._DIR name. In the last line a backslash before the quote makes it part of
    // the name, so the value ends at the quote after b.
    const auto folders = MProtectedFolders::parseUserDirs (
        "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desk top\"\n  XDG_MUSIC_DIR=\"/srv/music\"\nXDG_VIDEOS_DIR=\"$HOME\"\n"
        "XDG_PICTURES_DIR=\"relative\"\nXDG_BROKEN_DIR=\"$HOME/open\nOTHER=\"/x\"\nXDG_ESC_DIR=\"$HOME/a\\\"b\"\n",
        "/home/u");
    EXPECT_EQ (folders, juce::StringArray ({ "/home/u/Desk top", "/srv/music", "/home/u", "/home/u/a\"b" }));
}
