/*
 * Keeps a plug-in's default learn list in a small binary file, chosen by the plug-in's name. Each
 * entry takes 16 bytes, and encode and decode must agree on that layout for older files to stay
 * readable.
 */
#include "MidiLearnFile.h"
#include "platform/MFileWriter.h"
#include "platform/MFileReader.h"

juce::File MidiLearnFile::locate (const juce::File& dataFolder, const juce::String& pluginName)
{
    // Characters not allowed in file names are removed and ".." becomes "_", so "A..B" is stored
    // as "A_B.mdat". A name with nothing left becomes "_".
    auto name = juce::File::createLegalFileName (pluginName).replace ("..", "_");
    if (name.isEmpty())
        name = "_";

    return dataFolder.getChildFile ("Extras").getChildFile ("Bridged Data").getChildFile (name + ".mdat");
}

juce::MemoryBlock MidiLearnFile::encode (const std::vector<MidiLearnEntry>& entries)
{
    juce::MemoryOutputStream out;
    for (const auto& e : entries)
    {
        // The controller goes first, the reverse of the field order in MidiLearnEntry; both are
        // little-endian 64-bit numbers.
        out.writeInt64 ((juce::int64) e.ccNumber);
        out.writeInt64 ((juce::int64) e.parameterIndex);
    }
    return out.getMemoryBlock();
}

std::vector<MidiLearnEntry> MidiLearnFile::decode (const void* data, size_t size)
{
    std::vector<MidiLearnEntry> entries;
    const auto* bytes = static_cast<const uint8_t*> (data);

    // An incomplete entry at the end is left out: 40 bytes give two entries and the last 8 bytes
    // are ignored.
    for (size_t at = 0; at + 16 <= size; at += 16)
    {
        const auto cc = (juce::int64) juce::ByteOrder::littleEndianInt64 (bytes + at);
        const auto param = (juce::int64) juce::ByteOrder::littleEndianInt64 (bytes + at + 8);
        entries.push_back ({ (int32_t) param, (int32_t) cc });
    }

    return entries;
}

std::vector<MidiLearnEntry> MidiLearnFile::read (const juce::File& file)
{
    juce::MemoryBlock bytes;
    // A file that could not be read gives an empty list, so start-up goes on without defaults.
    if (! MFileReader::readOrReport (file, { maxBytes }, bytes))
        return {};

    return decode (bytes.getData(), bytes.getSize());
}

bool MidiLearnFile::write (const juce::File& file, const std::vector<MidiLearnEntry>& entries)
{
    // Creates the folders on first use; one that already exists counts as success.
    if (! file.getParentDirectory().createDirectory())
        return false;

    const auto bytes = encode (entries);
    return MFileWriter::replaceWithData (file, bytes.getData(), bytes.getSize());
}
