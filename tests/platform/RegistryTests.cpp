/*
 * Exercises MRegistry, which keeps keys and named values in one XML file, through its static
 * calls. The fixture points MIRVO_REGISTRY_FILE at a path in a temporary folder, and the helper
 * processes started here work on that same file. The tests go from single reads, writes and
 * deletions to damaged content and to processes and threads writing at once. Since no object is
 * held between calls, what a test sees depends only on the environment and on the file at that
 * moment.
 */
#include "platform/MChildProcess.h"
#include "platform/MRegistry.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    const juce::String engineKey ("Software\\Mirvo\\Mirvo Engine");

    /** Every test writes a registry file of its own. */
    class RegistryTest : public ::testing::Test
    {
    protected:
        // The order of these members matters: file is built from temp and env from file. They are
        // destroyed in reverse, so temp outlives the other two.
        TempFolder temp;
        // Only a path at this point: the first write has to create the config folder, and a test
        // that writes the file by hand creates it first.
        juce::File file = (temp / "config").getChildFile ("registry.xml");
        ScopedEnv env { "MIRVO_REGISTRY_FILE", file.getFullPathName().toRawUTF8() };
    };
}

TEST_F (RegistryTest, ValuesRoundTripAndAbsentOnesGiveTheDefault)
{
    EXPECT_FALSE (MRegistry::valueExists (engineKey, "Data Path"));
    EXPECT_EQ (MRegistry::getString (engineKey, "Data Path", "none"), "none");
    EXPECT_EQ (MRegistry::getInt (engineKey, "LastW", 42), 42);

    // Outer spaces, a two-byte character, markup, quotes and a line break must all survive. XML
    // turns a raw line break in an attribute into a space, so it has to be stored escaped.
    const juce::String awkward (juce::CharPointer_UTF8 ("  /data/Mirvo \xc3\xa9 <&> \"q\"\nline two  "));
    ASSERT_TRUE (MRegistry::setString (engineKey, "Data Path", awkward));
    ASSERT_TRUE (MRegistry::setInt ("Software\\Mirvo\\Mirvo TQ", "LastW", -1234));
    ASSERT_TRUE (MRegistry::setString (engineKey, "Empty", {}));

    EXPECT_EQ (MRegistry::getString (engineKey, "Data Path"), awkward);
    EXPECT_EQ (MRegistry::getInt ("Software\\Mirvo\\Mirvo TQ", "LastW"), -1234);
    EXPECT_TRUE (MRegistry::valueExists (engineKey, "Empty"));
    // An empty value that exists gives "", not the default; the default is for absent values.
    EXPECT_EQ (MRegistry::getString (engineKey, "Empty", "default"), "");
    // The trailing backslash in the path must be ignored as well.
    EXPECT_EQ (MRegistry::getString ("software\\mirvo\\MIRVO ENGINE\\", "data path"), awkward)
        << "key paths and value names ignore case, as in the registry";

    ASSERT_TRUE (MRegistry::setString (engineKey, "Data Path", "/elsewhere"));
    EXPECT_EQ (MRegistry::getString (engineKey, "Data Path"), "/elsewhere");
}

TEST_F (RegistryTest, DeletingValuesAndKeys)
{
    ASSERT_TRUE (MRegistry::setString ("Software\\Mirvo\\A", "v", "1"));
    ASSERT_TRUE (MRegistry::setString ("Software\\Mirvo\\A", "w", "2"));
    ASSERT_TRUE (MRegistry::setString ("Software\\Mirvo\\A\\Sub", "v", "3"));
    // AB begins with the whole path of A but is no child of it. Deleting A by a plain prefix match
    // would take AB along.
    ASSERT_TRUE (MRegistry::setString ("Software\\Mirvo\\AB", "v", "4"));

    ASSERT_TRUE (MRegistry::deleteValue ("Software\\Mirvo\\A", "v"));
    EXPECT_FALSE (MRegistry::valueExists ("Software\\Mirvo\\A", "v"));
    EXPECT_TRUE (MRegistry::valueExists ("Software\\Mirvo\\A", "w"));

    ASSERT_TRUE (MRegistry::deleteKey ("Software\\Mirvo\\A"));
    EXPECT_FALSE (MRegistry::valueExists ("Software\\Mirvo\\A", "w"));
    EXPECT_FALSE (MRegistry::valueExists ("Software\\Mirvo\\A\\Sub", "v"));
    EXPECT_EQ (MRegistry::getString ("Software\\Mirvo\\AB", "v"), "4") << "a sibling with a longer name stays";
}

TEST_F (RegistryTest, EveryReadSeesWhatOthersWrote)
{
    ASSERT_TRUE (MRegistry::setInt (engineKey, "Mine", 5));

    // Another process writes, then reads what this one wrote.
    MChildProcess child;
    ASSERT_TRUE (child.start ({ MIRVO_PLATFORM_HELPER, "registry-set", engineKey, "Child", "3" }));
    ASSERT_TRUE (child.waitForProcessToFinish (20000));
    ASSERT_EQ (child.getExitCode(), 0);
    // The helper was given the count 3 and numbers its values from 0, so the last one is Child2
    // with the value 2.
    EXPECT_EQ (MRegistry::getInt (engineKey, "Child2", -1), 2);

    ASSERT_TRUE (child.start ({ MIRVO_PLATFORM_HELPER, "registry-get", engineKey, "Mine" }));
    ASSERT_TRUE (child.waitForProcessToFinish (20000));
    // The helper hands the value back as its exit code, which holds only 0 to 255, so the number
    // has to be small.
    EXPECT_EQ (child.getExitCode(), 5);

    // A file replaced behind our back is what the next read returns.
    ASSERT_TRUE (file.replaceWithText ("<REGISTRY><KEY path=\"Software\\Mirvo\\Mirvo Engine\">"
                                       "<VALUE name=\"Data Path\" type=\"string\" data=\"/hand/written\"/>"
                                       "</KEY></REGISTRY>"));
    EXPECT_EQ (MRegistry::getString (engineKey, "Data Path"), "/hand/written");
    // The replaced file holds no "Mine", so an answer kept in memory would show up here.
    EXPECT_FALSE (MRegistry::valueExists (engineKey, "Mine"));
}

TEST_F (RegistryTest, CorruptFileReadsAsAbsentAndIsReplacedOnWrite)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // The last text is well-formed and does hold "v", but under another root element, so the
    // root's name must be checked too. Each pass overwrites the good file that the previous one
    // left.
    for (const char* content : { "", "not xml at all", "<REGISTRY><KEY path=\"Software\\Mirvo\"><VALUE",
                                 "<OTHER><KEY path=\"Software\\Mirvo\"><VALUE name=\"v\" type=\"string\" data=\"x\"/></KEY></OTHER>" })
    {
        SCOPED_TRACE (content);
        ASSERT_TRUE (file.replaceWithText (content));
        EXPECT_FALSE (MRegistry::valueExists ("Software\\Mirvo", "v"));
        EXPECT_EQ (MRegistry::getInt ("Software\\Mirvo", "v", 9), 9);

        ASSERT_TRUE (MRegistry::setString ("Software\\Mirvo", "w", "fresh"));
        EXPECT_EQ (MRegistry::getString ("Software\\Mirvo", "w"), "fresh");
    }
}

// Six writers store 40 values each, 240 in all, in one file. A writer that read the file before
// another's change and saved after it would drop that change, so reading and replacing must happen
// under one lock.
TEST_F (RegistryTest, ConcurrentWritersFromProcessesAndThreadsLoseNothing)
{
    constexpr int perWriter = 40;
    std::vector<std::unique_ptr<MChildProcess>> children;
    for (int p = 0; p < 3; ++p)
    {
        children.push_back (std::make_unique<MChildProcess>());
        ASSERT_TRUE (children.back()->start ({ MIRVO_PLATFORM_HELPER, "registry-set", engineKey,
                                               "p" + juce::String (p) + "-", juce::String (perWriter) }));
    }

    std::vector<std::thread> threads;
    std::atomic<int> failures { 0 };
    for (int t = 0; t < 3; ++t)
        threads.emplace_back ([t, &failures]
        {
            for (int i = 0; i < perWriter; ++i)
                if (! MRegistry::setInt (engineKey, "t" + juce::String (t) + "-" + juce::String (i), i))
                    ++failures;
        });

    // Joined before the fatal assertions below: leaving the test with a thread still joinable
    // would end the whole program.
    for (auto& t : threads)
        t.join();
    for (auto& c : children)
    {
        ASSERT_TRUE (c->waitForProcessToFinish (60000));
        EXPECT_EQ (c->getExitCode(), 0);
    }
    EXPECT_EQ (failures.load(), 0);

    // For example "p1-7" must read 7; the default -1 marks a lost value.
    for (const char* prefix : { "p0-", "p1-", "p2-", "t0-", "t1-", "t2-" })
        for (int i = 0; i < perWriter; ++i)
            EXPECT_EQ (MRegistry::getInt (engineKey, prefix + juce::String (i), -1), i) << prefix << i;

    // Only the file and its lock remain: no temporary file survives.
    juce::StringArray names;
    for (const auto& f : file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
        names.add (f.getFileName());
    // The folder listing comes in no fixed order, so it is sorted before comparing.
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ({ "registry.xml", "registry.xml.lock" }));
}

// Goes down the order of precedence: MIRVO_REGISTRY_FILE wins although XDG_CONFIG_HOME is set,
// then XDG_CONFIG_HOME wins over HOME, and last comes .config under HOME.
TEST (RegistryFile, ComesFromTheEnvironment)
{
    ScopedEnv home ("HOME", "/home/someone");
    {
        ScopedEnv file ("MIRVO_REGISTRY_FILE", "/srv/reg.xml");
        ScopedEnv xdg ("XDG_CONFIG_HOME", "/xdg");
        EXPECT_EQ (MRegistry::getFile(), juce::File ("/srv/reg.xml"));
    }
    ScopedEnv noFile ("MIRVO_REGISTRY_FILE", nullptr);
    {
        ScopedEnv xdg ("XDG_CONFIG_HOME", "/xdg");
        EXPECT_EQ (MRegistry::getFile(), juce::File ("/xdg/Mirvo/registry.xml"));
    }
    ScopedEnv noXdg ("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ (MRegistry::getFile(), juce::File ("/home/someone/.config/Mirvo/registry.xml"));
}
