/*
 * Carries the host's transport position across the link as a record of fixed size. The sending
 * side goes through fromPositionInfo and write, the receiving side through read and
 * toPositionInfo. The record has no way to say that a value is absent, so what the host leaves out
 * travels as a default and arrives as a real value. The order and widths in write and read must
 * change together.
 */
#include "HostPositionRecord.h"
#include "wire/LinkBytes.h"

void HostPositionRecord::write (LinkWriter& w) const
{
    w.writeFloat64 (bpm);
    w.writeInt32 (timeSigNumerator);
    w.writeInt32 (timeSigDenominator);
    w.writeInt64 (timeInSamples);
    w.writeFloat64 (timeInSeconds);
    w.writeFloat64 (editOriginTime);
    w.writeFloat64 (ppqPosition);
    w.writeFloat64 (ppqPositionOfLastBarStart);
    w.writeInt32 (frameRate);
    w.writeUint8 (isPlaying);
    w.writeUint8 (isRecording);
    // The fields so far end at byte 62; two zeros bring the next float64 to offset 64, a multiple
    // of 8.
    w.writeZeros (2);
    w.writeFloat64 (ppqLoopStart);
    w.writeFloat64 (ppqLoopEnd);
    w.writeUint8 (isLooping);
    // isLooping sits at byte 80, so seven zeros round the record up to 88 bytes.
    w.writeZeros (7);
}

bool HostPositionRecord::read (LinkReader& r)
{
    // The whole record is claimed at once. If it is short, no field changes; otherwise the reads
    // below cannot run out midway, and r already stands behind the record.
    auto* p = r.take (wireSize);
    if (p == nullptr)
        return false;

    LinkReader f (p, wireSize);
    bpm = f.readFloat64();
    timeSigNumerator = f.readInt32();
    timeSigDenominator = f.readInt32();
    timeInSamples = f.readInt64();
    timeInSeconds = f.readFloat64();
    editOriginTime = f.readFloat64();
    ppqPosition = f.readFloat64();
    ppqPositionOfLastBarStart = f.readFloat64();
    frameRate = f.readInt32();
    isPlaying = f.readUint8();
    isRecording = f.readUint8();
    // Skips the padding, so that the loop points are read from where write put them.
    f.take (2);
    ppqLoopStart = f.readFloat64();
    ppqLoopEnd = f.readFloat64();
    isLooping = f.readUint8();
    return true;
}

HostPositionRecord HostPositionRecord::fromPositionInfo (const juce::AudioPlayHead::PositionInfo& info)
{
    HostPositionRecord r;
    // A host that gives no tempo is reported as 120 beats per minute.
    r.bpm = info.getBpm().orFallback (120.0);

    // Without a signature the record keeps its own defaults for both numbers.
    if (auto sig = info.getTimeSignature())
    {
        r.timeSigNumerator = sig->numerator;
        r.timeSigDenominator = sig->denominator;
    }

    // From here on, an unknown position looks the same as position zero.
    r.timeInSamples = info.getTimeInSamples().orFallback (0);
    r.timeInSeconds = info.getTimeInSeconds().orFallback (0.0);
    r.editOriginTime = info.getEditOriginTime().orFallback (0.0);
    r.ppqPosition = info.getPpqPosition().orFallback (0.0);
    r.ppqPositionOfLastBarStart = info.getPpqPositionOfLastBarStart().orFallback (0.0);

    // The enum's number is what travels, so both ends need the same numbering; toPositionInfo
    // checks its range.
    if (auto rate = info.getFrameRate())
        r.frameRate = (int32_t) rate->getType();

    r.isPlaying = info.getIsPlaying() ? 1 : 0;
    r.isRecording = info.getIsRecording() ? 1 : 0;

    if (auto loop = info.getLoopPoints())
    {
        r.ppqLoopStart = loop->ppqStart;
        r.ppqLoopEnd = loop->ppqEnd;
    }

    r.isLooping = info.getIsLooping() ? 1 : 0;
    return r;
}

// Sets every value but the frame rate unconditionally, so the receiver also finds a time signature
// and loop points where the host gave none.
juce::AudioPlayHead::PositionInfo HostPositionRecord::toPositionInfo() const
{
    juce::AudioPlayHead::PositionInfo info;
    info.setBpm (bpm);
    info.setTimeSignature (juce::AudioPlayHead::TimeSignature { timeSigNumerator, timeSigDenominator });
    info.setTimeInSamples (timeInSamples);
    info.setTimeInSeconds (timeInSeconds);
    info.setEditOriginTime (editOriginTime);
    info.setPpqPosition (ppqPosition);
    info.setPpqPositionOfLastBarStart (ppqPositionOfLastBarStart);

    // Only the framework's own frame-rate values become its enum; anything else from the wire is unknown.
    if (frameRate >= juce::AudioPlayHead::fps23976 && frameRate <= juce::AudioPlayHead::fps60drop)
        info.setFrameRate (juce::AudioPlayHead::FrameRate ((juce::AudioPlayHead::FrameRateType) frameRate));

    // Any nonzero byte counts as true, though operator== compares the bytes themselves, so 1 and 2
    // differ there.
    info.setIsPlaying (isPlaying != 0);
    info.setIsRecording (isRecording != 0);
    info.setLoopPoints (juce::AudioPlayHead::LoopPoints { ppqLoopStart, ppqLoopEnd });
    info.setIsLooping (isLooping != 0);
    return info;
}

// Compares the values exactly, with no tolerance, so the smallest step in time makes two records
// differ. A NaN in any float64 field makes a record unequal even to itself.
bool HostPositionRecord::operator== (const HostPositionRecord& o) const
{
    return bpm == o.bpm && timeSigNumerator == o.timeSigNumerator && timeSigDenominator == o.timeSigDenominator
        && timeInSamples == o.timeInSamples && timeInSeconds == o.timeInSeconds && editOriginTime == o.editOriginTime
        && ppqPosition == o.ppqPosition && ppqPositionOfLastBarStart == o.ppqPositionOfLastBarStart
        && frameRate == o.frameRate && isPlaying == o.isPlaying && isRecording == o.isRecording
        && ppqLoopStart == o.ppqLoopStart && ppqLoopEnd == o.ppqLoopEnd && isLooping == o.isLooping;
}
