#pragma once

#include "midi/MMIDIProcessor.h"

#include <cstdint>
#include <ostream>
#include <vector>

/** One MIDI event as the tests compare it: its sample position and its bytes. */
struct MidiEvent
{
    int position;
    std::vector<uint8_t> bytes;

    bool operator== (const MidiEvent& o) const { return position == o.position && bytes == o.bytes; }
};

using MidiEvents = std::vector<MidiEvent>;

std::ostream& operator<< (std::ostream& os, const MidiEvent& e);

MidiEvent noteOn (int position, int note, int velocity = 100, int channel = 1);
/** A note-off message with velocity 0: the note-off the processors make. */
MidiEvent noteOff (int position, int note, int channel = 1, int velocity = 0);
/** A note-on with velocity 0, which counts as a note-off. */
MidiEvent noteOnZero (int position, int note, int channel = 1);
MidiEvent controller (int position, int number, int value, int channel = 1);
MidiEvent pitchBend (int position, int value, int channel = 1);

juce::MidiBuffer toBuffer (const MidiEvents& events);
MidiEvents fromBuffer (const juce::MidiBuffer& buffer);

/** Runs one block through the processor. */
MidiEvents processBlock (MMIDIProcessor& p, const MidiEvents& in, int numSamples,
                         juce::AudioBuffer<float>* control = nullptr);

/** Runs totalSamples in blocks of blockSize; input and output positions count from the first block's start. */
MidiEvents processBlocks (MMIDIProcessor& p, const MidiEvents& in, int totalSamples, int blockSize);

/** Only the note-ons of a list. */
MidiEvents noteOnsOf (const MidiEvents& events);
