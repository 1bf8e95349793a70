#include "HandOffFile.h"
#include "EngineProtocol.h"
#include "LinkBytes.h"
#include "MFileReader.h"

#include <cmath>

juce::File HandOffFile::locate (const juce::File& engineFolder, const juce::String& linkIdentifier)
{
    return engineFolder.getChildFile (EngineProtocol::handOffPrefix + linkIdentifier + EngineProtocol::handOffSuffix);
}

std::vector<uint8_t> HandOffFile::encode() const
{
    std::vector<uint8_t> bytes;
    LinkWriter w (bytes);
    w.writeBool (false);
    w.writeBool (false);
    w.writeBool (false);
    w.writeFloat64 (sampleRate);
    w.writeBytes (hostInfo.toRawUTF8(), hostInfo.getNumBytesAsUTF8());
    w.writeUint8 (0);
    w.writeInt16 (windowFlags);
    w.writeInt16 (windowX);
    w.writeInt16 (windowY);
    w.writeBool (isStandalone);
    return bytes;
}

HandOffFile HandOffFile::decode (const void* data, size_t size)
{
    HandOffFile h;
    LinkReader r (data, size);
    r.take (3);

    auto rate = r.readFloat64();
    if (r.hasFailed())
        return h;
    if (std::isfinite (rate) && rate > 0)
        h.sampleRate = rate;

    // The text runs up to its zero byte; without one the file is cut short and the rest stays default.
    auto* start = static_cast<const uint8_t*> (data) + r.getPosition();
    auto* zero = static_cast<const uint8_t*> (std::memchr (start, 0, r.getRemaining()));
    if (zero == nullptr)
        return h;

    h.hostInfo = juce::String::fromUTF8 (reinterpret_cast<const char*> (start), (int) (zero - start));
    r.take ((size_t) (zero - start) + 1);

    auto flags = r.readInt16();
    auto x = r.readInt16();
    auto y = r.readInt16();
    auto standalone = r.readBool();

    if (! r.hasFailed())
    {
        h.windowFlags = flags;
        h.windowX = x;
        h.windowY = y;
        h.isStandalone = standalone;
    }

    return h;
}

bool HandOffFile::writeTo (const juce::File& file) const
{
    file.deleteFile();
    auto bytes = encode();
    return file.replaceWithData (bytes.data(), bytes.size());
}

HandOffFile HandOffFile::readFrom (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! MFileReader::read (file, { MFileReader::handOffMaxBytes }, data).wasOk())
        return {};

    return decode (data.getData(), data.getSize());
}

juce::String HandOffFile::makeHostInfo (const juce::Time& now, bool standalone, bool vst3)
{
    auto text = juce::String ("1.0.4 ") + now.formatted ("%m/%d/%y-%H");
    if (standalone)
        text << "/ST";
    if (vst3)
        text << "/S3";
    return text;
}
