/*
 * Carries the plug-in's capabilities, counts and names from the bridge to the engine. write()
 * packs the names into one compressed block behind the counts; receive() waits for the first byte,
 * reads the counts, and hands the block to readNameBlock(), which uses those counts to tell
 * parameter texts from program names. The counts must therefore be set before the block is
 * unpacked.
 */
#include "BridgeHandshake.h"
#include "BridgeFieldReader.h"
#include "BridgeNameTexts.h"
#include "BridgeProtocol.h"
#include "BridgeZlib.h"
#include "platform/MMonotonicClock.h"
#include "wire/LinkBytes.h"

namespace
{
    // 65535 is the largest count the uint16 fields can carry.
    int limitCount (int n)   { return juce::jlimit (0, 65535, n); }

    juce::String textAt (const juce::StringArray& texts, int i)   { return i < texts.size() ? texts[i] : juce::String(); }
}

bool BridgeHandshake::hasEditor() const noexcept     { return (capabilityFlags & BridgeProtocol::hasEditorBit) != 0; }
bool BridgeHandshake::acceptsMidi() const noexcept   { return (capabilityFlags & BridgeProtocol::acceptsMidiBit) != 0; }
bool BridgeHandshake::producesMidi() const noexcept  { return (capabilityFlags & BridgeProtocol::producesMidiBit) != 0; }

juce::MemoryBlock BridgeHandshake::makeNameBlock (const juce::StringArray& names, const juce::StringArray& labels,
                                                  const juce::StringArray& programs, int numParams, int numProgs)
{
    juce::StringArray texts;
    for (int i = 0; i < numParams; ++i)
    {
        // A missing name or label still takes its place as an empty text, so parameter i stays at
        // positions 2i and 2i + 1.
        texts.add (textAt (names, i));
        texts.add (textAt (labels, i));
    }
    for (int i = 0; i < numProgs; ++i)
        texts.add (textAt (programs, i));
    return BridgeNameTexts::pack (texts);
}

void BridgeHandshake::write (LinkWriter& w) const
{
    // Limited before the block is built, so the counts sent and the number of texts packed agree.
    const int params = limitCount (numParameters), programs = limitCount (numPrograms);
    const auto block = makeNameBlock (parameterNames, parameterLabels, programNames, params, programs);

    w.writeUint8 (capabilityFlags);
    w.writeUint16 ((uint16_t) params);
    w.writeUint16 ((uint16_t) programs);
    w.writeInt64 ((int64_t) block.getSize());
    w.writeBytes (block.getData(), block.getSize());
}

bool BridgeHandshake::readNameBlock (const void* data, size_t size)
{
    parameterNames.clear();
    parameterLabels.clear();
    programNames.clear();

    juce::MemoryBlock inflated;
    if (! BridgeZlib::inflate (data, size, BridgeProtocol::maxNameBlockBytes, inflated))
        return false;

    // With 3 parameters and 2 programs this is 8: texts 0 to 5 alternate name and label, 6 and 7
    // are program names.
    const int wanted = 2 * numParameters + numPrograms;
    const auto texts = BridgeNameTexts::split (inflated.getData(), inflated.getSize(), wanted);
    // Checked before any name is added, so a short block leaves all three arrays empty rather than
    // partly filled.
    if (texts.size() < wanted)
        return false;

    for (int i = 0; i < numParameters; ++i)
    {
        parameterNames.add (texts[2 * i]);
        parameterLabels.add (texts[2 * i + 1]);
    }
    for (int i = 0; i < numPrograms; ++i)
        programNames.add (texts[2 * numParameters + i]);
    return true;
}

bool BridgeHandshake::receive (BridgeFieldReader& fields, const std::function<bool()>& keepWaiting)
{
    const int t = BridgeTimeOuts::engineHandshakeFieldMs;
    const MMonotonicClock::Deadline deadline (BridgeTimeOuts::engineHandshakeWaitMs);

    // The bridge writes the handshake only once the plug-in has loaded, which may take a while.
    for (;;)
    {
        if (fields.readUint8 (capabilityFlags, t))
            break;
        // A plain time-out goes round again. The deadline is looked at only between reads, so the
        // wait can overrun it by about one field time-out; without a keepWaiting function only the
        // deadline or a broken source ends it.
        if (fields.isBroken() || deadline.remainingMs() == 0 || (keepWaiting && ! keepWaiting()))
            return false;
    }

    uint16_t params = 0, programs = 0;
    int16_t raw = 0;
    if (! fields.readInt16 (raw, t))
        return false;
    // The cast restores counts above 32767: 40000 arrives as -25536 and becomes 40000 again.
    params = (uint16_t) raw;
    // Stored at once, so the count is kept even if a later field fails.
    numParameters = params;
    if (! fields.readInt16 (raw, t))
        return false;
    programs = (uint16_t) raw;
    numPrograms = programs;

    int64_t blockSize = 0;
    // The size is bounded here because the next step allocates that much.
    if (! fields.readInt64 (blockSize, t) || blockSize < 0 || (uint64_t) blockSize > BridgeProtocol::maxNameBlockBytes)
        return false;

    juce::MemoryBlock block ((size_t) blockSize);
    return fields.readField (block.getData(), block.getSize(), BridgeTimeOuts::engineNameBlockMs)
        && readNameBlock (block.getData(), block.getSize());
}
