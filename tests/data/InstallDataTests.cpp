/*
 * Runs the install and setup shell scripts as real child processes on temporary folders, then
 * checks what they left on disk. Each test builds one command line whose env prefix points the
 * script at the temporary tree, hands it to std::system and looks at the exit code before anything
 * else. The script paths and the stage folder are string macros pasted into the literals at
 * compile time. A second run sees the first one's result through the files alone, so the order of
 * the edits between two runs matters.
 */
#include "platform/MRegistry.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <unistd.h>

TEST (InstallStep, LaysOutADataFolderAndRegistersIt)
{
    // The home folder holds the registry file too, so one temporary folder takes everything the
    // script writes here.
    TempFolder temp;
    const auto& home = temp.get();
    const auto registry = home.getChildFile ("registry.xml");
    const auto data = home.getChildFile (".local/share/Mirvo");

    // XDG_DATA_HOME and MIRVO_DATA_DIR are unset because a value inherited from the caller could
    // send the install somewhere other than HOME/.local/share, where data looks. The single quotes
    // keep a path with spaces as one word.
    const juce::String command = "env -u XDG_DATA_HOME -u MIRVO_DATA_DIR HOME='" + home.getFullPathName()
                               + "' MIRVO_REGISTRY_FILE='" + registry.getFullPathName() + "' '" MIRVO_INSTALL_SCRIPT "' >/dev/null";
    ASSERT_EQ (std::system (command.toRawUTF8()), 0);

    EXPECT_TRUE (data.getChildFile ("Mirvo TQ/Wavebanks/Vox 1.MirvoWavebank").existsAsFile());
    EXPECT_TRUE (data.getChildFile ("Mirvo TQ/Skins/Default/Skin Settings.xml").existsAsFile());
    EXPECT_TRUE (data.getChildFile ("Mirvo TQ/Banks/Default.MirvoTQBank").existsAsFile());

    // The assignments in the command reach the child process alone. This process needs its own
    // setting before MRegistry can read the file the script wrote.
    ScopedEnv registryFile ("MIRVO_REGISTRY_FILE", registry.getFullPathName().toRawUTF8());
    EXPECT_EQ (MRegistry::getString ("Software\\Mirvo\\Mirvo Engine", "Data Path"), data.getFullPathName());
}

TEST (InstallStep, ReinstallingReplacesProgramsAndKeepsEveryUserFile)
{
    TempFolder temp;
    const auto& home = temp.get();
    const auto data = home.getChildFile ("data");
    // MIRVO_DATA_DIR names the data folder directly here, without .local/share/Mirvo below HOME.
    // The same string runs twice, and the second run is the reinstall.
    const juce::String command = "env HOME='" + home.getFullPathName() + "' MIRVO_DATA_DIR='" + data.getFullPathName()
                               + "' MIRVO_REGISTRY_FILE='" + home.getChildFile ("registry.xml").getFullPathName()
                               + "' '" MIRVO_INSTALL_SCRIPT "' >/dev/null";
    ASSERT_EQ (std::system (command.toRawUTF8()), 0);

    // What the user changed since, and what went missing.
    const char* const userFiles[] = { "Mirvo TQ/Banks/Default.MirvoTQBank", "Mirvo TQ/Skins/Default/Skin Settings.xml",
                                      "Mirvo TQ/Required File.xml", "Mirvo TQ/Main Settings Mirvo TQ.xml",
                                      "Mirvo TQ/Skins/Default/Knob0.png" };
    // The text is nothing an install would write, so finding it again proves the file was left
    // alone. replaceWithText also creates a file that is not there.
    for (auto* name : userFiles)
        ASSERT_TRUE (data.getChildFile (name).replaceWithText ("the user's own")) << name;

    const auto missing = data.getChildFile ("Mirvo TQ/Wavebanks/Vox 1.MirvoWavebank");
    // Taken before the deletion. A juce::File is just a path, so the same object reads the
    // restored file's size after the second run.
    const auto missingSize = missing.getSize();
    ASSERT_TRUE (missing.deleteFile());

    const auto program = data.getChildFile ("Shared/Scanner/MirvoProbeHostD");
    const juce::File staged (MIRVO_STAGE_DIR "/Shared/Scanner/MirvoProbeHostD");
    // The scan program is not staged by every build. Without it the test still covers the user's
    // files and the missing wavebank.
    if (staged.existsAsFile())
    {
        ASSERT_TRUE (program.replaceWithText ("an older build"));
    }

    ASSERT_EQ (std::system (command.toRawUTF8()), 0);

    for (auto* name : userFiles)
        EXPECT_EQ (data.getChildFile (name).loadFileAsString(), "the user's own") << name;

    EXPECT_EQ (missing.getSize(), missingSize);
    if (staged.existsAsFile())
    {
        EXPECT_TRUE (program.hasIdenticalContentTo (staged));
        // Equal bytes say nothing about the mode, and the program has to be runnable after it was
        // replaced.
        EXPECT_EQ (::access (program.getFullPathName().toRawUTF8(), X_OK), 0);
    }
}

TEST (SetupScript, WithoutADisplaySaysHowToStartAndSucceeds)
{
    // The script in a tree of its own whose dependency and build steps only record that they ran, and whose
    // standalone crashes like one started without an X server.
    TempFolder temp;
    const auto& tree = temp.get();
    const auto scripts = tree.getChildFile ("scripts");
    ASSERT_TRUE (scripts.createDirectory());
    ASSERT_TRUE (juce::File (MIRVO_SETUP_SCRIPT).copyFileTo (scripts.getChildFile ("setup.sh")));
    const auto standalone = tree.getChildFile ("build/shell/Standalone/Mirvo TQ 64");
    ASSERT_TRUE (standalone.getParentDirectory().createDirectory());
    // The steps append a word to the file "ran" at the root of the tree: one level up from
    // scripts, three up from build/shell/Standalone. The standalone notes "started" and then kills
    // itself with SIGSEGV, so a launch would show in the record.
    const std::pair<juce::File, const char*> stubs[] = {
        { scripts.getChildFile ("install-deps.sh"), "#!/bin/sh\necho deps >> \"$(dirname \"$0\")/../ran\"\n" },
        { scripts.getChildFile ("build-i386.sh"), "#!/bin/sh\necho build-i386 >> \"$(dirname \"$0\")/../ran\"\n" },
        { scripts.getChildFile ("build.sh"), "#!/bin/sh\necho build >> \"$(dirname \"$0\")/../ran\"\n" },
        { standalone, "#!/bin/sh\necho started >> \"$(dirname \"$0\")/../../../ran\"\nkill -SEGV $$\n" },
    };
    for (auto& [file, text] : stubs)
    {
        // A null line ending keeps the text's own \n. With \r\n the #! line would end in a
        // carriage return and the interpreter would not be found.
        ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr));
        ASSERT_TRUE (file.setExecutePermission (true));
    }
    ASSERT_TRUE (scripts.getChildFile ("setup.sh").setExecutePermission (true));

    // No DISPLAY at all, and one whose server does not exist.
    for (const char* display : { "", ":9876" })
    {
        SCOPED_TRACE (display);
        // The stubs append, so without this the second round would read the first round's words as
        // well.
        tree.getChildFile ("ran").deleteFile();
        const auto out = tree.getChildFile ("out.txt");
        // MIRVO_BUILD_DIR of the caller would point the script at another build's standalone.
        const juce::String env = juce::String ("env -u MIRVO_BUILD_DIR ")
                               + (juce::String (display).isEmpty() ? "-u DISPLAY" : "DISPLAY=" + juce::String (display));
        // Standard error follows standard output into the file, so the message is found whichever
        // stream it is printed on.
        const auto command = env + " '" + scripts.getChildFile ("setup.sh").getFullPathName() + "' > '"
                           + out.getFullPathName() + "' 2>&1";
        EXPECT_EQ (std::system (command.toRawUTF8()), 0);

        const auto text = out.loadFileAsString();
        EXPECT_TRUE (text.contains ("No display")) << text;
        EXPECT_TRUE (text.contains (standalone.getFullPathName())) << text;
        // The exact text fixes the order of the three steps and, as "started" is absent, shows
        // that the standalone was not launched.
        EXPECT_EQ (tree.getChildFile ("ran").loadFileAsString(), "deps\nbuild-i386\nbuild\n");
    }
}
