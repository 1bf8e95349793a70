// Every stored-file reader of the platform meets the same bad inputs: what JUCE's XML reader mishandles, a
// damaged PNG, a FIFO, a link to /dev/zero, invalid UTF-8 and an oversized file. Each is refused with a
// text naming the file, and nothing crashes or waits for ever (this program also runs under ASan).
#include "platform/MImageFile.h"
#include "platform/MRegistry.h"
#include "platform/MSettingsFile.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // The picture is transparent but for one red pixel at (3, 4), and GoodFilesStillRead checks
    // exactly those pixels. The truncated case keeps the first 60 bytes, so the encoded form must
    // stay longer than that or the "damaged" file would be a good one.
    std::string pngBytes()
    {
        juce::Image image (juce::Image::ARGB, 16, 16, true);
        image.setPixelAt (3, 4, juce::Colours::red);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
    }

    // place makes the bad input at the given path and returns whether that worked. The path must
    // be free beforehand, since mkfifo and symlink fail on an existing name.
    struct BadInput
    {
        const char* what;
        std::function<bool (const juce::File&)> place;
    };

    bool write (const juce::File& f, const std::string& bytes)
    {
        return f.replaceWithData (bytes.data(), bytes.size());
    }

    // Used in a refused file and in an accepted one (GoodFilesStillRead), so the length alone
    // cannot be the reason for a refusal. The refused file differs by the text "x" in front of
    // PLUGIN.
    const std::string longPluginName (70, 'n');

    // Built on the first call and shared by the tests. The entries keep no state between runs, so
    // each can be placed again in another folder.
    const std::vector<BadInput>& badInputs()
    {
        // Opening a FIFO to read normally blocks until a writer comes, and /dev/zero never ends,
        // so a reader that just opens and reads would hang on either. The byte FC cannot occur in
        // UTF-8. The oversized file is created first because truncate needs an existing file; it
        // is then stretched to 64 << 20 = 67108864 bytes without writing any data.
        static const std::vector<BadInput> inputs {
            { "processing instruction in an element", [] (const juce::File& f)
              { return write (f, "<REGISTRY><?a?>b</REGISTRY>"); } },
            { "processing instruction in a properties file", [] (const juce::File& f)
              { return write (f, "<PROPERTIES><?a?>b</PROPERTIES>"); } },
            { "text before a child with long attributes", [] (const juce::File& f)
              { return write (f, "<PROPERTIES><VALUE name=\"pluginList\"><KNOWNPLUGINS>x<PLUGIN name=\"" + longPluginName
                                     + "\" file=\"/a.so\"/></KNOWNPLUGINS></VALUE></PROPERTIES>"); } },
            { "invalid UTF-8", [] (const juce::File& f)
              { return write (f, "<REGISTRY><KEY path=\"\xFC\"><VALUE name=\"\xFC\" type=\"string\" data=\"\xFC\"/></KEY></REGISTRY>"); } },
            { "truncated PNG", [] (const juce::File& f) { return write (f, pngBytes().substr (0, 60)); } },
            { "a FIFO", [] (const juce::File& f) { return mkfifo (f.getFullPathName().toRawUTF8(), 0600) == 0; } },
            { "a link to /dev/zero", [] (const juce::File& f)
              { return symlink ("/dev/zero", f.getFullPathName().toRawUTF8()) == 0; } },
            { "a folder", [] (const juce::File& f) { return f.createDirectory().wasOk(); } },
            { "larger than any such file", [] (const juce::File& f)
              { return f.create().wasOk() && truncate (f.getFullPathName().toRawUTF8(), 64 << 20) == 0; } },
        };
        return inputs;
    }

    /** Runs check on a fresh folder's fileName holding each bad input in turn. */
    template <typename Check>
    void forEachBadInput (const char* fileName, Check&& check)
    {
        for (const auto& input : badInputs())
        {
            SCOPED_TRACE (input.what);
            // Declared inside the loop so that a file written or moved aside for one input cannot
            // affect the next.
            TempFolder temp;
            const auto file = temp / fileName;
            // A failure here leaves forEachBadInput, so the remaining inputs are not tried. A
            // fatal assertion inside check leaves only the lambda, and the loop goes on with the
            // next input.
            ASSERT_TRUE (input.place (file));
            check (file);
        }
    }

    // lstat looks at the entry itself without opening or following it, so a FIFO or a link counts
    // as present whatever it leads to.
    bool isStillThere (const juce::File& f)
    {
        struct stat st {};
        return lstat (f.getFullPathName().toRawUTF8(), &st) == 0;
    }
}

TEST (RefusedFiles, RegistryReadsRefusedFilesAsAbsentValues)
{
    forEachBadInput ("registry.xml", [] (const juce::File& file)
    {
        ScopedEnv env ("MIRVO_REGISTRY_FILE", file.getFullPathName().toRawUTF8());

        EXPECT_EQ (MRegistry::getString ("Software\\Mirvo\\Mirvo Engine", "Data Path", "none"), "none");
        // The invalid UTF-8 input is the one that spells its key path and value name with this
        // byte.
        EXPECT_FALSE (MRegistry::valueExists ("\xFC", "\xFC"));
        if (! file.isDirectory())
        {
            // A write replaces what was there by a good file.
            EXPECT_TRUE (MRegistry::setString ("Software\\Mirvo\\Mirvo Engine", "Data Path", "/d"));
            EXPECT_EQ (MRegistry::getString ("Software\\Mirvo\\Mirvo Engine", "Data Path"), "/d");
        }
    });
}

// The order of the two halves matters. useDefaults must leave the bad file where it is, which the
// checks after it rely on; moveAside then renames it, and only from there on can settings be saved
// under the original name.
TEST (RefusedFiles, SettingsFilesAreMovedAsideOrLeftAloneAndTheDefaultsApply)
{
    forEachBadInput ("Main Settings.xml", [] (const juce::File& file)
    {

        auto kept = MSettingsFile::open (file, {}, MSettingsFile::IfDamaged::useDefaults);
        ASSERT_NE (kept.settings, nullptr);
        if (file.isDirectory())
        {
            // Nothing to read or keep: left to the owner's handling of a path it cannot write.
            EXPECT_TRUE (kept.problem.isEmpty());
            EXPECT_FALSE (kept.settings->save());
            // Ends the lambda for this input only; the loop carries on with the next one.
            return;
        }
        EXPECT_TRUE (kept.problem.contains (file.getFullPathName())) << kept.problem;
        EXPECT_EQ (kept.settings->getValue ("Skin", "Default"), "Default");
        EXPECT_FALSE (kept.settings->save()) << "settings of a refused file live in memory only";
        EXPECT_TRUE (isStillThere (file));
        // The direct read of a single value has to refuse the file as well, not just open.
        EXPECT_EQ (MSettingsFile::readXmlValue (file, "pluginList", MFileReader::pluginListMaxBytes), nullptr);

        auto moved = MSettingsFile::open (file, {}, MSettingsFile::IfDamaged::moveAside);
        ASSERT_NE (moved.settings, nullptr);
        EXPECT_TRUE (isStillThere (file.getSiblingFile (file.getFileName() + ".damaged"))) << "kept for the user";
        moved.settings->setValue ("Zoom", 2.0);
        EXPECT_TRUE (moved.settings->save());
        // An empty problem on reopening shows that the save left a good file at the original path.
        EXPECT_TRUE (MSettingsFile::open (file, {}, MSettingsFile::IfDamaged::moveAside).problem.isEmpty());
    });
}

TEST (RefusedFiles, ImagesAreRefusedWithTheirText)
{
    forEachBadInput ("Knob0.png", [] (const juce::File& file)
    {

        const auto loaded = MImageFile::load (file);
        EXPECT_FALSE (loaded.image.isValid());
        // Something does exist at the path, so the result must differ from that of an absent file,
        // which sets missing and leaves problem empty.
        EXPECT_FALSE (loaded.missing);
        EXPECT_TRUE (loaded.problem.startsWith (file.getFullPathName())) << loaded.problem;
    });
}

// The counterpart of the other tests, which a reader that refused everything would largely pass.
TEST (RefusedFiles, GoodFilesStillRead)
{
    TempFolder temp;
    const auto png = temp / "Knob0.png";
    ASSERT_TRUE (write (png, pngBytes()));
    const auto loaded = MImageFile::load (png);
    ASSERT_TRUE (loaded.wasOk()) << loaded.problem;
    EXPECT_EQ (loaded.image.getWidth(), 16);
    EXPECT_EQ (loaded.image.getPixelAt (3, 4), juce::Colours::red);
    EXPECT_EQ (loaded.image.getPixelAt (0, 0).getAlpha(), 0);

    // Images are shipped content: a link to a good one is fine.
    ASSERT_EQ (symlink (png.getFullPathName().toRawUTF8(), (temp / "Knob1.png").getFullPathName().toRawUTF8()), 0);
    EXPECT_TRUE (MImageFile::load (temp / "Knob1.png").wasOk());

    const auto missing = MImageFile::load (temp / "none.png");
    EXPECT_TRUE (missing.missing);
    EXPECT_TRUE (missing.problem.isEmpty());

    const auto settings = temp / "s.xml";
    ASSERT_TRUE (write (settings, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"Skin\" val=\"Dark\"/>\n"
                                  "  <VALUE name=\"pluginList\"><KNOWNPLUGINS><PLUGIN name=\"" + longPluginName + "\"/></KNOWNPLUGINS></VALUE>\n"
                                  "</PROPERTIES>\n"));
    auto opened = MSettingsFile::open (settings, {}, MSettingsFile::IfDamaged::moveAside);
    ASSERT_NE (opened.settings, nullptr);
    EXPECT_TRUE (opened.problem.isEmpty());
    EXPECT_EQ (opened.settings->getValue ("Skin"), "Dark");
    // Also shows that opening with moveAside left the good file in place, as the value is read
    // from the same path again.
    auto list = MSettingsFile::readXmlValue (settings, "pluginList", MFileReader::pluginListMaxBytes);
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->getChildElement (0)->getStringAttribute ("name"), juce::String (longPluginName));
    auto fromSet = MSettingsFile::getXmlValue (*opened.settings, "pluginList");
    ASSERT_NE (fromSet, nullptr);
    // The value read straight from the file and the one taken from the loaded settings must agree.
    // Passing false makes the order of attributes count too.
    EXPECT_TRUE (fromSet->isEquivalentTo (list.get(), false));
}

// The file itself is well-formed, so checking its raw text finds nothing wrong. Only when val is
// unescaped does it become <E><?a?>b</E>, with the same kind of processing instruction as the
// first bad input. Both ways of getting the value must therefore check the unescaped text and
// return null.
TEST (RefusedFiles, StoredValueTextIsCheckedBeforeParsing)
{
    TempFolder temp;
    const auto file = temp / "list.xml";
    // The list kept as escaped text in "val" instead of a child element: parsed only after the check.
    ASSERT_TRUE (write (file, "<PROPERTIES><VALUE name=\"pluginList\" val=\"&lt;E&gt;&lt;?a?&gt;b&lt;/E&gt;\"/></PROPERTIES>"));
    EXPECT_EQ (MSettingsFile::readXmlValue (file, "pluginList", MFileReader::pluginListMaxBytes), nullptr);

    auto opened = MSettingsFile::open (file, {}, MSettingsFile::IfDamaged::useDefaults);
    ASSERT_NE (opened.settings, nullptr);
    EXPECT_EQ (MSettingsFile::getXmlValue (*opened.settings, "pluginList"), nullptr);

    juce::PropertiesFile reread (juce::File(), {});
    EXPECT_FALSE (MSettingsFile::reload (reread, MFileReader::settingsMaxBytes)) << "no file behind it";
}
