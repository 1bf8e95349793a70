// The scanner program copied into a scanner folder of its own, as the engine finds it in the data folder.
#pragma once

#include <MChildProcess.h>
#include <MScanFiles.h>
#include <gtest/gtest.h>

struct ScannerFolder : ::testing::Test
{
    void SetUp() override
    {
        folder = juce::File::createTempFile ("mirvo-probe");
        ASSERT_TRUE (folder.createDirectory());
        program = folder.getChildFile ("MirvoProbeHostD");
        ASSERT_TRUE (juce::File (MIRVO_SCANNER_EXE).copyFileTo (program));
        program.setExecutePermission (true);

        // A plug-in the scanner loads must not find the user's registry or pipes.
        setenv ("MIRVO_REGISTRY_FILE", folder.getChildFile ("registry.xml").getFullPathName().toRawUTF8(), 1);
        setenv ("MIRVO_PIPE_DIR", folder.getChildFile ("pipes").getFullPathName().toRawUTF8(), 1);
        setenv ("MIRVO_FIXTURE_LOAD_LOG", loadLog().getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override { folder.deleteRecursively(); }

    int run (const juce::String& request)
    {
        folder.getChildFile ("ScanThis.dat").replaceWithText (request, false, false, nullptr);
        MChildProcess child;
        EXPECT_TRUE (child.start ({ program.getFullPathName() }));
        EXPECT_TRUE (child.waitForProcessToFinish (60000));
        return child.getExitCode();
    }

    juce::Array<mirvo::PluginDescription> results() const
    {
        juce::Array<mirvo::PluginDescription> found;

        for (int i = 0;; ++i)
        {
            auto doc = MScanFiles::readResultDocument (MScanFiles::getResultFile (folder, i));

            if (doc == nullptr)
                break;

            EXPECT_TRUE (doc->hasTagName ("MScan"));
            EXPECT_EQ (doc->getNumChildElements(), 1);
            mirvo::PluginDescription d;
            EXPECT_TRUE (d.loadFromXml (*doc->getFirstChildElement()));
            found.add (d);
        }

        return found;
    }

    static juce::File limiter() { return juce::File (MIRVO_LIMITER_PLUGIN); }
    static juce::File fixture (const juce::String& name) { return juce::File (MIRVO_FIXTURE_DIR).getChildFile (name + ".so"); }

    // How often fixture libraries have been loaded, by any process of this test, since SetUp.
    juce::File loadLog() const { return folder.getChildFile ("loads.log"); }

    int loadCount() const
    {
        juce::StringArray lines;

        if (loadLog().existsAsFile())
            loadLog().readLines (lines);

        lines.removeEmptyStrings();
        return lines.size();
    }

    juce::File folder, program;
};
