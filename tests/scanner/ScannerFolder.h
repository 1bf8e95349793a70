// The scanner program copied into a scanner folder of its own, as the engine finds it in the data folder.
#pragma once

#include "ScanRun.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include <gtest/gtest.h>

struct ScannerFolder : ::testing::Test
{
    void SetUp() override
    {
        folder = temp.get();
        program = folder.getChildFile ("MirvoProbeHostD");
        ASSERT_TRUE (juce::File (MIRVO_SCANNER_EXE).copyFileTo (program));
        program.setExecutePermission (true);
    }

    int run (const juce::String& request)        { return ScanRun::run (program, request); }
    juce::Array<mirvo::PluginDescription> results() const   { return ScanRun::results (folder); }

    static juce::File limiter() { return juce::File (MIRVO_LIMITER_PLUGIN); }
    static juce::File fixture (const juce::String& name) { return juce::File (MIRVO_FIXTURE_DIR).getChildFile (name + ".so"); }

    // How often fixture libraries have been loaded, by any process of this test, since SetUp.
    juce::File loadLog() const { return temp / "loads.log"; }

    int loadCount() const
    {
        juce::StringArray lines;

        if (loadLog().existsAsFile())
            loadLog().readLines (lines);

        lines.removeEmptyStrings();
        return lines.size();
    }

    TempFolder temp;
    // A plug-in the scanner loads must not find the user's registry or pipes.
    ScopedEnv registryFile { "MIRVO_REGISTRY_FILE", (temp / "registry.xml").getFullPathName().toRawUTF8() };
    ScopedEnv pipeDir { "MIRVO_PIPE_DIR", (temp / "pipes").getFullPathName().toRawUTF8() };
    ScopedEnv fixtureLoadLog { "MIRVO_FIXTURE_LOAD_LOG", loadLog().getFullPathName().toRawUTF8() };
    juce::File folder, program;
};
