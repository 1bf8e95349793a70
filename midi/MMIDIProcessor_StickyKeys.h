#pragma once

#include "MMIDIProcessor.h"
#include "NoteKeyList.h"

/** MMIDIProcessor_StickyKeys ("Sticky Keys"): notes keep sounding after their key is let go (Hold) or until the
    key is pressed again (Switch); a panic key or panic velocity releases them all. */
class MMIDIProcessor_StickyKeys : public MMIDIProcessor
{
public:
    enum Parameter { type, panicKey, panicVelocity };

    MMIDIProcessor_StickyKeys();

    void process (juce::MidiBuffer& midi, int numSamples, juce::AudioBuffer<float>* control) override;
    void reset() override;

private:
    NoteKeyList held;
};
