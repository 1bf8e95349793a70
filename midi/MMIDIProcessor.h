#pragma once

#include "MMIDIParameter.h"
#include "MidiWriter.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <utility>

/** MMIDIProcessor: base of the small MIDI effects (chords, key switching, note delay, ...) created by name.
    A processor rewrites one block's MIDI in place, shows a fixed list of parameters and saves them as a blob.
    Calls are not thread-safe: the owner serialises them and makes the edits between blocks. */
class MMIDIProcessor
{
public:
    MMIDIProcessor();
    virtual ~MMIDIProcessor();

    /** Rewrites midi for one block of numSamples; control (may be null) receives a control signal. */
    virtual void process (juce::MidiBuffer& midi, int numSamples, juce::AudioBuffer<float>* control);
    /** Stores the rate, then re-derives the internal state through parameterChanged for every index. */
    virtual void setSampleRate (double newSampleRate);
    virtual void setIntValue (int value);
    /** Every parameter (and its linked variable) back to its minimum, each followed by parameterChanged. */
    virtual void resetToMinimum();
    /** Asks the processor to release what it holds at the start of its next block. */
    virtual void reset();
    /** The parameter values as little-endian doubles, 8 bytes each. */
    virtual void getState (juce::MemoryBlock& dest);
    /** Restores the values getState wrote, each followed by parameterChanged; a short blob restores only the
        parameters whose 8 bytes are all there. */
    virtual void setState (const void* data, int sizeInBytes);
    virtual juce::String getParameterText (int index) const;
    /** Called after a parameter value was set from outside. */
    virtual void parameterChanged (int index);

    int getNumParameters() const noexcept               { return parameters.size(); }
    MMIDIParameter* getParameter (int index) const      { return parameters[index]; }

    double sampleRate = 44100.0;
    int intValue = 0;  // stored by setIntValue; no processor reads it
    juce::OwnedArray<MMIDIParameter> parameters;  // index = parameter number, fixed after construction
    juce::String name;  // the name the factory created it under
    bool parametersChanged = false;  // the processor wrote a value itself (learned or confirmed); the owner clears it
    juce::pointer_sized_int owner = 0;  // set by the factory; never read here

protected:
    template <typename... Args>
    void addParameter (Args&&... args)
    {
        parameters.add (new MMIDIParameter (std::forward<Args> (args)...));
    }

    double paramValue (int index) const noexcept { return parameters.getUnchecked (index)->value; }
    /** The value truncated to an integer, as every comparison with a MIDI number uses it. */
    int paramInt (int index) const noexcept      { return truncToInt (paramValue (index)); }
    /** A value the processor sets itself (learning, confirming a button): flagged for the owner. */
    void setOwnValue (int index, double v) noexcept;

    /** The empty buffer a process call writes into; it keeps its storage between blocks. */
    MidiWriter& freshOutput();
    /** The written buffer replaces the caller's, so every event not copied is removed. */
    void replaceWithOutput (juce::MidiBuffer& midi);

private:
    MidiWriter output;
};
