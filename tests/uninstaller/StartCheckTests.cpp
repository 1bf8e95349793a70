/*
 * Checks the steps around a removal: finding and reading the list before it, and clearing away the
 * program after it. The tests on the scratch tree write a list with its recorded size, run
 * MStartCheck::run and compare the text, button and plan it returns, or look at what MSelfRemoval
 * leaves on disk. The others feed tables of strings to the helpers for product names, menu
 * folders, line splitting and UTF-8. List size is tested from both sides of its limit, so the two
 * size tests belong together.
 */
#include "uninstaller/MSelfRemoval.h"
#include "uninstaller/MStartCheck.h"
#include "uninstaller/MUninstallList.h"
#include "uninstaller/MUtf8Text.h"
#include "UninstallTree.h"

namespace
{
    class StartCheckTest : public UninstallTree {};
}

// Several cases break more than one thing at once, as their names say; the expected text then
// shows which check comes first. A missing data folder, for instance, is reported before the list
// that is missing with it.
TEST_F (StartCheckTest, ChecksRunInOrderAndTheFirstFailureIsShown)
{
    const auto listPath = data + "/Mirvo TQ files.txt";
    struct Case
    {
        const char* name;
        std::function<void (StartCheckTest&)> prepare;
        juce::String text;
    };
    // The tree starts without a list, so "no list" has nothing to prepare. The third argument of
    // writeList puts the recorded size off; the fourth cuts the size file short, and that is
    // reported like a wrong size. The oversized list has a correct record, so only the limit can
    // refuse it.
    const Case cases[] = {
        { "no data path value", [] (StartCheckTest& t) { MRegistry::deleteValue (MUninstallPlaces::registryKey ("Mirvo Engine"), "Data Path"); (void) t; },
          "! ERROR !\n\nCould Not Find The Original Mirvo Engine Data Folder!\nThe original location was:\n" },
        { "no data folder (and no list either)", [] (StartCheckTest& t) { t.setDataPath (t.path ("gone")); },
          "! ERROR !\n\nCould Not Find The Original Mirvo Engine Data Folder!\nThe original location was:\n" + path ("gone") },
        { "no list (and no size file either)", [] (StartCheckTest&) {},
          "! ERROR !\n\nCould Not Read The Uninstaller Data File:\n" + listPath },
        { "a folder where the list should be", [] (StartCheckTest& t) { (t.temp / "data/Mirvo TQ files.txt").createDirectory(); },
          "! ERROR !\n\nCould Not Read The Uninstaller Data File:\n" + listPath },
        { "wrong size", [] (StartCheckTest& t) { t.writeList ("/x/Mirvo TQ\n", t.data, 1); },
          "! ERROR !\n\nThe Uninstaller Data File Is The Wrong Size (was edited somehow?)" },
        { "short size file", [] (StartCheckTest& t) { t.writeList ("/x/Mirvo TQ\n", t.data, 0, 7); },
          "! ERROR !\n\nThe Uninstaller Data File Is The Wrong Size (was edited somehow?)" },
        { "no size file", [] (StartCheckTest& t) { t.writeList ("/x/Mirvo TQ\n", t.data); (t.temp / "data/Mirvo TQ files.dat").deleteFile(); },
          "! ERROR !\n\nThe Uninstaller Data File Is The Wrong Size (was edited somehow?)" },
        // Sized right, yet far more than an install lists: not read on.
        { "a list too large", [] (StartCheckTest& t) { t.writeList (juce::String::repeatedString ("\n", (int) MUninstallList::maxListSize + 1), t.data); },
          "! ERROR !\n\nThe Uninstaller Data File Is Too Large To Be A List Of Files (more than 256 KiB):\n" + listPath },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.prepare (*this);
        const auto check = MStartCheck::run (product);
        EXPECT_FALSE (check.canProceed);
        EXPECT_EQ (check.text, c.text);
        EXPECT_EQ (check.buttonText, "Close");

        // Brings back the state the next case expects: the right data path, no list and no size
        // file. The list is deleted recursively because one case puts a folder in its place.
        setDataPath (data);
        (temp / "data/Mirvo TQ files.txt").deleteRecursively();
        (temp / "data/Mirvo TQ files.dat").deleteFile();
    }
}

TEST_F (StartCheckTest, AGoodListIsShownWithEveryLine)
{
    // CR LF, CR and LF all end lines; an empty line stays in what is shown; bytes past the size are ignored.
    const juce::String raw ((programs + "\r\n" + data + "/Shared/Effects/One.so\r\r" + data + "/Shared/Effects/Two.so\n"));
    writeList (raw, data);

    const auto check = MStartCheck::run (product);
    ASSERT_TRUE (check.canProceed) << check.text;
    EXPECT_EQ (check.buttonText, "Uninstall");
    // The plan's data path ends in a separator although the registry value does not; code that
    // appends to it relies on that.
    EXPECT_EQ (check.plan.dataPath, data + "/");
    EXPECT_EQ (check.plan.productName, product);
    juce::StringArray expected;
    expected.addArray ({ programs, data + "/Shared/Effects/One.so", juce::String(), data + "/Shared/Effects/Two.so" });
    EXPECT_EQ (check.plan.lines, expected);
    EXPECT_EQ (check.text, "This will completly remove Mirvo TQ from your system.  Below is a complete list of Files and "
                           "Folders that this app will remove.\n\n" + check.plan.lines.joinIntoString ("\n"));
}

TEST_F (StartCheckTest, AListOfTheLargestSizeIsRead)
{
    auto text = programs + "\n";
    // Fills up with line breaks to exactly the limit, counting the one already in text. One more
    // byte would be refused, as the oversized case above shows.
    text += juce::String::repeatedString ("\n", (int) MUninstallList::maxListSize - (int) text.getNumBytesAsUTF8());
    writeList (text, data);
    const auto check = MStartCheck::run (product);
    EXPECT_TRUE (check.canProceed) << check.text.substring (0, 200);
    // The first break ends the programs line and each later one adds an empty line. A path of 40
    // bytes in 262144 leaves 262104 breaks, and so 262104 lines.
    EXPECT_EQ (check.plan.lines.size(), (int) MUninstallList::maxListSize - programs.getNumBytesAsUTF8());
}

TEST_F (StartCheckTest, OnlyExactlyTwoFoldersMakeTheLastProduct)
{
    // The data folder starts with "Mirvo TQ" and "Shared"; files and links are no folders, hidden folders are.
    writeList ({ programs });
    write ("data/loose file", "x");
    ASSERT_EQ (::symlink (path ("outside").toRawUTF8(), path ("data/link").toRawUTF8()), 0);
    EXPECT_TRUE (MStartCheck::run (product).lastProduct);

    (temp / "data/.hidden").createDirectory();
    // The hidden folder is the third one, so another product may still be there.
    EXPECT_FALSE (MStartCheck::run (product).lastProduct);

    (temp / "data/.hidden").deleteRecursively();
    (temp / "data/Shared").deleteRecursively();
    // A single folder does not count either: the number has to match, not merely stay at two or
    // below.
    EXPECT_FALSE (MStartCheck::run (product).lastProduct);
}

TEST_F (StartCheckTest, TheSystemsOwnSharedFoldersAreNoProducts)
{
    writeList ({ programs });
    for (auto* folder : { "data/Bridge", "data/Extras/Bridged Data" })
        ASSERT_TRUE ((temp / folder).createDirectory());
    // Four folders, and still the last product: Bridge and Extras do not count against it, while a
    // further product's folder below does.
    EXPECT_TRUE (MStartCheck::run (product).lastProduct) << "Bridge, Mirvo TQ, Extras and Shared";

    ASSERT_TRUE ((temp / "data/Mirvo Other").createDirectory());
    EXPECT_FALSE (MStartCheck::run (product).lastProduct) << "a second product";
}

TEST (UninstallPlaces, TheProductNameComesFromTheProgramsFileName)
{
    struct Case { const char* file; const char* product; };
    // The word is dropped in any case and wherever it stands, without leaving a double space.
    // ".exe" goes too, but the ".0" of "Mirvo 2.0" must stay, so not everything after a dot is an
    // extension. A name without the word is returned as it is.
    const Case cases[] = {
        { "Mirvo TQ Uninstaller", "Mirvo TQ" },
        { "Mirvo TQ uninstaller", "Mirvo TQ" },
        { "Mirvo TQ Uninstaller.exe", "Mirvo TQ" },
        { "Mirvo 2.0 Uninstaller", "Mirvo 2.0" },
        { "Mirvo UNINSTALLER TQ Uninstaller", "Mirvo TQ" },
        { "Mirvo TQ", "Mirvo TQ" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (MUninstallPlaces::productNameFromFileName (c.file), c.product) << c.file;
}

TEST (UninstallPlaces, TheMenuFolderIsThePlainProductNameInTheApplicationsFolder)
{
    ScopedEnv dataHome ("XDG_DATA_HOME", "/d/share");
    EXPECT_EQ (MUninstallPlaces::startMenuFolder ("Mirvo TQ"), "/d/share/applications/Mirvo/Mirvo TQ");
    // Joined to the path, these would lead to the folder shared by all products, to its parent or
    // to a level further down. An empty result means there is no menu folder to touch.
    for (auto* bad : { "", ".", "..", "a/b" })
        EXPECT_EQ (MUninstallPlaces::startMenuFolder (bad), "") << bad;
    ScopedEnv home ("HOME", "/h");
    // The XDG rules ask for absolute paths, so a relative value is ignored and the default below
    // HOME is used.
    ScopedEnv relative ("XDG_DATA_HOME", "share");
    EXPECT_EQ (MUninstallPlaces::startMenuFolder ("Mirvo TQ"), "/h/.local/share/applications/Mirvo/Mirvo TQ");
}

TEST (UninstallList, SplitsAtEveryLineBreak)
{
    struct Case { const char* text; juce::StringArray lines; };
    // A break ends a line rather than parting two, so "a\n" is one line and an empty text has
    // none. In "\r\r\n" the first CR stands alone and the second belongs to the LF, which gives
    // two empty lines.
    const Case cases[] = {
        { "", {} }, { "\n", { "" } }, { "a", { "a" } }, { "a\n", { "a" } }, { "a\nb", { "a", "b" } },
        { "a\r\nb\rc\n\nd", { "a", "b", "c", "", "d" } }, { "\r\r\n", { "", "" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (MUninstallList::splitLines (c.text, strlen (c.text)), c.lines) << c.text;
}

TEST_F (StartCheckTest, CloseRemovesTheProgramAndOnlyEmptyFolders)
{
    (temp / "bin").createDirectory();
    write ("bin/Mirvo TQ Uninstaller", "program");
    (temp / "empty data").createDirectory();

    // The folder "bin" goes as well because the program was the last thing in it; the second call,
    // with another file beside the program, shows that it stays otherwise.
    MSelfRemoval::removeAfterClose (path ("bin/Mirvo TQ Uninstaller"), path ("empty data") + "/");
    EXPECT_FALSE (exists ("bin"));
    EXPECT_FALSE (exists ("empty data"));

    (temp / "bin").createDirectory();
    write ("bin/Mirvo TQ Uninstaller", "program");
    write ("bin/other", "other");
    MSelfRemoval::removeAfterClose (path ("bin/Mirvo TQ Uninstaller"), data + "/");
    EXPECT_FALSE (exists ("bin/Mirvo TQ Uninstaller"));
    EXPECT_TRUE (exists ("bin/other"));
    EXPECT_TRUE (exists ("data/Shared")) << "a folder with files in it stays";

    MSelfRemoval::removeAfterClose ({}, {});   // the program's file already went with its product folder
    EXPECT_TRUE (exists ("bin/other"));
}

TEST (Utf8Text, BytesThatAreNoUtf8BecomeReplacementCharacters)
{
    struct Case { std::string bytes; const char* text; };
    // Each byte that fits no valid sequence becomes one U+FFFD, written ef bf bd: two for the
    // overlong form, three for the surrogate. Some literals are split because a hex escape would
    // swallow a following "a" or "b" as another digit. The text holding a zero byte is given its
    // length, since it would otherwise end there.
    const Case cases[] = {
        { "plain", "plain" },
        { "caf\xc3\xa9", "caf\xc3\xa9" },
        { "\xff" "a", "\xef\xbf\xbd" "a" },
        { std::string ("a\0b", 3), "a\xef\xbf\xbd" "b" },
        { "\xc3", "\xef\xbf\xbd" },                        // cut short at the end
        { "\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd" },        // overlong "/"
        { "\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" },   // a surrogate
    };
    for (const auto& c : cases)
        EXPECT_EQ (MUtf8Text::decode (c.bytes.data(), c.bytes.size()), juce::String (juce::CharPointer_UTF8 (c.text)));
}
