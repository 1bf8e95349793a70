#pragma once

#include "engine/model/MParameterTable.h"

#include <juce_core/juce_core.h>

class MEffectsDetails;
struct LayerRecord;

/** One automatable parameter of the synthesizer ("TQ" is the product's own short name). It holds no value of
    its own: it reads and writes a normalized float somewhere in the processor, and binding re-points that
    storage to the current program, layer, step or effect. A parameter of an effect slot can instead forward
    every request to the slot's plug-in.

    What it shows (names, label, tooltip, range, texts, choices) is its table row's, which the parameter
    refers to instead of copying: 67764 of them live in every engine, and each copy of a row cost about 100
    bytes. For the same reason it is a plain object of 64 bytes, no framework parameter: the processor keeps
    them side by side in one block (MParameterList), which also tells the engine program's listeners of the
    changes made for the knobs. As a framework parameter, with its lock, listener list, value strings and
    tree node, each weighed about 220 bytes in separate allocations, some 15 MB of an idle engine. Its
    getters keep the framework's names and answers. */
class MirvoTQParameter
{
public:
    /** MIDI remote codes: a controller number 0 to 127, or one of these. */
    static constexpr int remoteNone = -1;
    static constexpr int remoteAftertouch = 200;   // polyphonic key pressure
    static constexpr int remotePitchWheel = 400;
    static bool isValidRemoteCode (int code) noexcept
    {
        return code == remoteNone || (code >= 0 && code <= 127) || code == remoteAftertouch || code == remotePitchWheel;
    }

    /** What the editor's knob showing a parameter offers it: told of every value change, from any thread,
        the audio thread included, so it may only set flags (no locks, posts or allocation). */
    class Knob
    {
    public:
        virtual ~Knob() = default;
        virtual void parameterValueChanged() = 0;
    };

    /** A parameter of one table row, which must outlive it (the table's rows live as long as the process).
        Writes the row's default into *storage as a normalized value. */
    MirvoTQParameter (int zone, float* storage, const MParameterRow& row);

    /** Normalized value of a natural one, as the constructor stores the default. */
    float normalize (float natural) const noexcept;

    //==============================================================================
    /** The normalized value; setValue tells the knob and nobody else (MParameterList tells the listeners). */
    float getValue() const;
    void setValue (float newValue);
    float getDefaultValue() const noexcept                 { return 0.0f; }
    juce::String getName (int maximumStringLength) const;
    juce::String getLabel() const;
    /** 2 for a boolean, else the framework's default step count. */
    int getNumSteps() const;
    bool isDiscrete() const;
    bool isBoolean() const;
    juce::String getText (float normalisedValue, int maximumStringLength) const;
    float getValueForText (const juce::String&) const noexcept   { return 1.0f; }
    bool isAutomatable() const noexcept                    { return row.automatable; }
    juce::String getTooltip() const                        { return row.tooltip; }

    /** Binds the knob told of value changes; detaching only clears it while it is still that knob. Both
        take the same lock as setValue's notification, so a knob going on the message thread is never
        called from another thread once it has detached. */
    void attachKnob (Knob* newKnob) noexcept;
    void detachKnob (Knob* oldKnob) noexcept;

    /** A boolean parameter: two choices, or the range 0 to 1 in whole steps. */
    bool isBooleanFlag() const noexcept
    {
        return row.minimum == 0.0f && row.maximum == 1.0f && row.interval == 1.0f;
    }

    //==============================================================================
    const MParameterRow& row;   // short and long name, label, range, texts and choices
    float* storage = nullptr;
    /** "L.Time 1" and "L.Time 2", bound: the layer whose time1, time2 and sync the rate text reads. */
    const LayerRecord* rateLayer = nullptr;
    Knob* knob = nullptr;
    MEffectsDetails* effectSlot = nullptr;
    float sampleRate = 44100.0f;
    int remoteCC = remoteNone;
    int zone = 0;
    int effectParameterIndex = 0;

private:
    /** The integer the engine decodes from a value of this parameter's natural range. */
    int wholeNumber (float v) const noexcept;

    juce::SpinLock knobLock;

    JUCE_DECLARE_NON_COPYABLE (MirvoTQParameter)
};
