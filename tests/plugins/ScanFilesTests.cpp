/*
 * Checks the files through which a scan is requested and answered: one text file of plug-in paths,
 * and numbered XML files with one description each. Each test that touches the disk works in a
 * temporary folder of its own. Contents are first compared byte for byte, which fixes the format
 * for whichever program is at the other end, and then read back through MScanFiles. Files that do
 * not exist are read too and must give an empty result.
 */
#include "plugins/list/MScanFiles.h"
#include "tests/support/TempFolder.h"
#include <gtest/gtest.h>

using mirvo::PluginDescription;

namespace
{
    juce::String bytesOf (const juce::File& f)
    {
        juce::MemoryBlock m;
        f.loadFileAsData (m);
        return m.toString();
    }
}

TEST (ScanFiles, NamesAreIndexedWithoutLeadingZeros)
{
    const juce::File folder ("/data/Shared/Scanner");
    EXPECT_EQ (MScanFiles::getRequestFile (folder).getFullPathName(), "/data/Shared/Scanner/ScanThis.dat");
    EXPECT_EQ (MScanFiles::getResultFile (folder, 0).getFileName(), "ScanResult0.dat");
    EXPECT_EQ (MScanFiles::getResultFile (folder, 12).getFileName(), "ScanResult12.dat");
}

TEST (ScanFiles, RequestGoldenBytesAndReadBack)
{
    TempFolder t;
    // The 26 characters already there exceed the 10 of the new path, so a write that did not
    // replace the whole file would leave a tail.
    MScanFiles::getRequestFile (t.get()).replaceWithText ("old content that is longer");
    ASSERT_TRUE (MScanFiles::writeRequest (t.get(), "/p/Echo.so"));
    EXPECT_EQ (bytesOf (MScanFiles::getRequestFile (t.get())), "/p/Echo.so");
    EXPECT_EQ (MScanFiles::readRequest (t.get()), juce::StringArray ({ "/p/Echo.so" }));

    // The null line ending makes JUCE write the text unchanged, and the reader must split at CR LF
    // without keeping the CR.
    MScanFiles::getRequestFile (t.get()).replaceWithText ("/a.so\r\n/b.so", false, false, nullptr);
    EXPECT_EQ (MScanFiles::readRequest (t.get()), juce::StringArray ({ "/a.so", "/b.so" }));

    MScanFiles::getRequestFile (t.get()).deleteFile();
    EXPECT_TRUE (MScanFiles::readRequest (t.get()).isEmpty());
}

TEST (ScanFiles, ResultGoldenBytes)
{
    TempFolder t;
    PluginDescription d;
    // The XML below has no attribute for a descriptive name, so it equals the name here and the
    // description read back can match.
    d.name = d.descriptiveName = "Echo";
    d.pluginFormatName = "VST";
    d.fileOrIdentifier = "/p/Echo.so";
    d.uid = 0x6d646141;
    ASSERT_TRUE (MScanFiles::writeResult (t.get(), 3, d));

    EXPECT_EQ (bytesOf (MScanFiles::getResultFile (t.get(), 3)),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
               "<MScan>\r\n"
               "  <PLUGIN name=\"Echo\" format=\"VST\" category=\"\" manufacturer=\"\" version=\"\"\r\n"
               "          file=\"/p/Echo.so\" uid=\"6d646141\" isInstrument=\"0\" fileTime=\"0\"\r\n"
               "          infoUpdateTime=\"0\" numInputs=\"0\" numOutputs=\"0\" isShell=\"0\" active=\"1\"\r\n"
               "          topOfList=\"0\" is32Bits=\"0\" dontBridge=\"0\" numPrograms=\"1\" numParameters=\"1\"\r\n"
               "          customName=\"\" shortCustomName=\"\" extraFolder=\"\" midiIN=\"0\" midiOUT=\"0\"\r\n"
               "          programNames=\"\" parameterNames=\"\" possibleLayouts=\"\" tailLen=\"0.0\"/>\r\n"
               "</MScan>\r\n");

    auto doc = MScanFiles::readResultDocument (MScanFiles::getResultFile (t.get(), 3));
    ASSERT_NE (doc, nullptr);
    PluginDescription back;
    ASSERT_TRUE (back.loadFromXml (*doc->getFirstChildElement()));
    EXPECT_EQ (back, d);

    EXPECT_EQ (MScanFiles::readResultDocument (MScanFiles::getResultFile (t.get(), 4)), nullptr);
}
