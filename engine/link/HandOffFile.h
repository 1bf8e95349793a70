#pragma once

#include <juce_core/juce_core.h>
#include <cstdint>

class LinkWriter;
class LinkReader;

/** The one-shot file "RD<identifier>.dat" beside the engine program: the shell's set-up for the engine. */
struct HandOffFile
{
    double sampleRate = 44100.0;
    juce::String hostInfo;
    int16_t windowFlags = 0;
    int16_t windowX = 0;
    int16_t windowY = 0;
    bool isStandalone = false;

    /** Bit of windowFlags: the shell's "OnTop" setting. */
    static constexpr int16_t onTopFlag = 2;

    static juce::File locate (const juce::File& engineFolder, const juce::String& linkIdentifier);

    /** The file's bytes: three reserved bools, float64, zero-terminated UTF-8, three int16, bool. */
    void write (LinkWriter&) const;

    /** Reads what the bytes hold; a missing or short field keeps its default (so the sample rate stays
        44100 unless a whole, positive, finite rate was read), and a host text that is not UTF-8 reads as
        empty. True when every field was there. */
    bool read (LinkReader&);

    /** Replaces the file (deleting any old one first). */
    bool writeTo (const juce::File&) const;
    static HandOffFile readFrom (const juce::File&);

    /** "1.0.4 mm/dd/yy-HH" plus "/ST" for the standalone program or "/S3" for VST3 (nothing for VST2). */
    static juce::String makeHostInfo (const juce::Time& now, bool standalone, bool vst3);
};
