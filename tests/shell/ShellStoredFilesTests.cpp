// The shell reads three stored files while the host creates it: the registry stand-in, "Process.xml" and
// "InitScreen.png". None of them, damaged, may hang or crash the host.
#include "tests/support/ShellTestSetup.h"
#include "ShellTestEngine.h"
#include "shell/TandemCoreAudioProcessor.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Puts the damage in place as raw bytes, so malformed text and a cut-off picture go through
    // the same call. The callers assert the result, because a failed write would leave the test
    // checking an undamaged file.
    bool write (const juce::File& f, const std::string& bytes) { return f.replaceWithData (bytes.data(), bytes.size()); }
}

TEST (ShellStoredFiles, DamagedSettingsAreSetAsideAndDamagedPicturesLeftOut)
{
    // Seventy characters make the PLUGIN name attribute long, and the first case puts the bare
    // text "x" before that element.
    const std::string longName (70, 'n');
    struct Case
    {
        const char* what;
        const char* file;   // in the engine program's folder's parent ("Process"), or the engine folder
        // Returns true once the damage is in place. The mkfifo and symlink cases need the path to
        // be free, since both calls fail on an existing entry.
        std::function<bool (const juce::File&)> spoil;
    };
    // A real picture encoded in memory: its first half starts as a valid PNG and then breaks off.
    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (juce::Image (juce::Image::ARGB, 40, 30, true), png));
    const std::string pngBytes (static_cast<const char*> (png.getData()), png.getDataSize());

    // Opening a FIFO that has no writer normally blocks, and /dev/zero never reaches an end, so a
    // plain read of either would hang the host.
    const Case cases[] = {
        { "Process.xml with text before long attributes", "Process.xml", [&] (const juce::File& f)
          { return write (f, "<PROPERTIES><VALUE name=\"pluginList\"><KNOWNPLUGINS>x<PLUGIN name=\"" + longName
                                 + "\" file=\"/a.so\"/></KNOWNPLUGINS></VALUE></PROPERTIES>"); } },
        { "Process.xml with a processing instruction", "Process.xml", [] (const juce::File& f)
          { return write (f, "<PROPERTIES><?a?>b</PROPERTIES>"); } },
        { "Process.xml as a FIFO", "Process.xml", [] (const juce::File& f)
          { return mkfifo (f.getFullPathName().toRawUTF8(), 0600) == 0; } },
        { "Process.xml as a link to /dev/zero", "Process.xml", [] (const juce::File& f)
          { return symlink ("/dev/zero", f.getFullPathName().toRawUTF8()) == 0; } },
        { "truncated InitScreen.png", "App/InitScreen.png", [&] (const juce::File& f)
          { return write (f, pngBytes.substr (0, pngBytes.size() / 2)); } },
        { "InitScreen.png as a FIFO", "App/InitScreen.png", [] (const juce::File& f)
          { return mkfifo (f.getFullPathName().toRawUTF8(), 0600) == 0; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ShellTestSetup setup ({ testEngine });
        const auto file = setup.app.getParentDirectory().getChildFile (c.file);
        // Must come before the processor is built, as its constructor is what reads the file.
        ASSERT_TRUE (c.spoil (file));

        TandemCoreAudioProcessor processor;
        EXPECT_EQ (processor.getStatusText(), "");
        ASSERT_NE (processor.getSettings(), nullptr);
        // The fallback given is true, so this fails only if a false value was taken from the
        // damaged file.
        EXPECT_TRUE (processor.getSettings()->getBoolValue ("OnTop", true)) << "the defaults apply";
        if (file.getFileName() == "Process.xml")
        {
            EXPECT_TRUE (file.getSiblingFile ("Process.xml.damaged").exists()) << "kept for the user";
        }
    }
}

TEST (ShellStoredFiles, RefusedRegistryFileReadsAsNoDataFolder)
{
    // The second text is well formed except for the byte FC, which is never valid in UTF-8.
    for (const char* registry : { "<REGISTRY><?a?>b</REGISTRY>", "<REGISTRY><KEY path=\"\xFC\"/></REGISTRY>" })
    {
        ShellTestSetup setup ({ testEngine });
        ASSERT_TRUE (write (MRegistry::getFile(), registry));
        TandemCoreAudioProcessor processor;
        EXPECT_TRUE (processor.getStatusText().startsWith ("Could not find the required external process file."))
            << processor.getStatusText();
    }
    ShellTestSetup setup ({ testEngine });
    const auto file = MRegistry::getFile();
    // The path has to be freed first: mkfifo does not replace an existing file.
    ASSERT_TRUE (file.deleteFile());
    ASSERT_EQ (mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
    TandemCoreAudioProcessor processor;
    EXPECT_TRUE (processor.getStatusText().startsWith ("Could not find the required external process file."));
}
