/*
 * Passes plug-in scans between two programs through files in one shared folder. A request is
 * replaced as a whole and read back as lines, while each type found gets a numbered result of its
 * own that is read back as XML. Reads are limited to scanResultMaxBytes.
 */
#include "MScanFiles.h"
#include "platform/MXmlReader.h"

namespace MScanFiles
{

juce::File getRequestFile (const juce::File& scannerFolder)
{
    return scannerFolder.getChildFile ("ScanThis.dat");
}

juce::File getResultFile (const juce::File& scannerFolder, int index)
{
    return scannerFolder.getChildFile ("ScanResult" + juce::String (index) + ".dat");
}

bool writeRequest (const juce::File& scannerFolder, const juce::String& fileOrIdentifier)
{
    auto request = getRequestFile (scannerFolder);
    // appendText adds at the end, so an old request left in place would be read as a line ahead of
    // the new path.
    request.deleteFile();
    return request.create() && request.appendText (fileOrIdentifier, false, false, "\r\n");
}

juce::StringArray readRequest (const juce::File& scannerFolder)
{
    juce::StringArray lines;
    auto request = getRequestFile (scannerFolder);

    juce::MemoryBlock bytes;
    if (MFileReader::read (request, { MFileReader::scanResultMaxBytes }, bytes).wasOk())
        lines.addLines (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize()));

    return lines;
}

bool writeResult (const juce::File& scannerFolder, int index, const mirvo::PluginDescription& type)
{
    auto result = getResultFile (scannerFolder, index);
    result.deleteFile();

    juce::XmlElement root ("MScan");
    // The root takes ownership of the child and deletes it, hence release().
    root.addChildElement (type.createXml().release());

    juce::XmlElement::TextFormat format;   // UTF-8 declaration, lines wrapped at 60
    return root.writeTo (result, format);
}

std::unique_ptr<juce::XmlElement> readResultDocument (const juce::File& resultFile)
{
    auto read = MXmlReader::readFile (resultFile, { MFileReader::scanResultMaxBytes });
    if (read.problem.isNotEmpty())
        MFileReader::report (read.problem);
    return std::move (read.element);
}

} // namespace MScanFiles
