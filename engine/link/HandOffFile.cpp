/*
 * Carries the start-up settings through a small file: writeTo encodes and stores them, readFrom
 * loads and decodes them. The fields have no tags, so write and read must agree on their order.
 * readFrom always returns a usable record, with defaults where the file gave nothing.
 */
#include "HandOffFile.h"
#include "EngineProtocol.h"
#include "platform/MFileReader.h"
#include "wire/LinkBytes.h"
#include "wire/LinkText.h"

#include <cmath>

juce::File HandOffFile::locate (const juce::File& engineFolder, const juce::String& linkIdentifier)
{
    return engineFolder.getChildFile (EngineProtocol::handOffPrefix + linkIdentifier + EngineProtocol::handOffSuffix);
}

void HandOffFile::write (LinkWriter& w) const
{
    w.writeBool (false);
    w.writeBool (false);
    w.writeBool (false);
    w.writeFloat64 (sampleRate);
    // The byte count leaves out the terminator, so the zero that read searches for is written
    // separately.
    w.writeBytes (hostInfo.toRawUTF8(), hostInfo.getNumBytesAsUTF8());
    w.writeUint8 (0);
    w.writeInt16 (windowFlags);
    w.writeInt16 (windowX);
    w.writeInt16 (windowY);
    w.writeBool (isStandalone);
}

bool HandOffFile::read (LinkReader& r)
{
    *this = {};
    // The result is not tested here; a file this short shows up in the check after the rate.
    r.take (3);

    auto rate = r.readFloat64();
    if (r.hasFailed())
        return false;
    if (std::isfinite (rate) && rate > 0)
        sampleRate = rate;

    // The text runs up to its zero byte; without one the file is cut short and the rest stays default.
    const auto remaining = r.getRemaining();
    // Taking zero bytes yields the current position without moving on, so the search can look
    // ahead through the remaining bytes.
    auto* start = r.take (0);
    auto* zero = start != nullptr ? static_cast<const uint8_t*> (std::memchr (start, 0, remaining)) : nullptr;
    if (zero == nullptr)
        return false;

    hostInfo = LinkText::fromUtf8 (start, (size_t) (zero - start));
    // Steps over the text and its zero: for "abc" that is 4 bytes.
    r.take ((size_t) (zero - start) + 1);

    auto flags = r.readInt16();
    auto x = r.readInt16();
    auto y = r.readInt16();
    auto standalone = r.readBool();

    // The last four fields are read into locals and stored together, so if one is missing, all
    // four keep their defaults.
    if (r.hasFailed())
        return false;

    windowFlags = flags;
    windowX = x;
    windowY = y;
    isStandalone = standalone;
    return true;
}

bool HandOffFile::writeTo (const juce::File& file) const
{
    file.deleteFile();
    std::vector<uint8_t> bytes;
    LinkWriter w (bytes);
    write (w);
    return file.replaceWithData (bytes.data(), bytes.size());
}

HandOffFile HandOffFile::readFrom (const juce::File& file)
{
    HandOffFile h;
    juce::MemoryBlock data;
    if (MFileReader::read (file, { MFileReader::handOffMaxBytes }, data).wasOk())
    {
        LinkReader r (data);
        // The result is ignored on purpose: a file that is cut short still supplies the fields
        // read before the break.
        h.read (r);
    }
    return h;
}

juce::String HandOffFile::makeHostInfo (const juce::Time& now, bool standalone, bool vst3)
{
    auto text = juce::String ("1.0.4 ") + now.formatted ("%m/%d/%y-%H");
    if (standalone)
        text << "/ST";
    // The two flags are independent; with both set the text ends in "/ST/S3".
    if (vst3)
        text << "/S3";
    return text;
}
