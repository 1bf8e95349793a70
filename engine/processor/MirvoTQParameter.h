#pragma once

#include "MParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

class MEffectsDetails;

/** One automatable parameter of the synthesizer ("TQ" is the product's own short name). It holds no value of
    its own: it reads and writes a normalized float somewhere in the processor, and binding re-points that
    storage to the current program, layer, step or effect. A parameter of an effect slot can instead forward
    every request to the slot's plug-in. */
class MirvoTQParameter : public juce::AudioProcessorParameter,
                         public juce::SettableTooltipClient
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

    /** Writes the default into *storage as a normalized value. */
    MirvoTQParameter (int zone, float* storage, const juce::String& shortName, const juce::String& label,
                      float defaultValue, float minimum, float maximum, float interval, int decimals,
                      bool booleanFlag, bool automatable, bool decibelText, bool bipolar,
                      const juce::String& textAtMinimum, const juce::String& textAtMaximum);

    /** A parameter of one table row, with all the row's texts. */
    static std::unique_ptr<MirvoTQParameter> fromRow (int zone, float* storage, const MParameterRow& row);

    /** Normalized value of a natural one, as the constructor stores the default. */
    float normalize (float natural) const noexcept;

    //==============================================================================
    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override                 { return defaultValue; }
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    bool isBoolean() const override;
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String&) const override   { return 1.0f; }
    bool isAutomatable() const override                    { return automatable; }

    /** Binds the knob told of value changes; detaching only clears it while it is still that knob. Both
        take the same lock as setValue's notification, so a knob going on the message thread is never
        called from another thread once it has detached. */
    void attachKnob (Knob* newKnob) noexcept;
    void detachKnob (Knob* oldKnob) noexcept;

    /** textAtMinimum then shows only for values strictly below the limit. */
    void setRaisedMinimumTextLimit (float limit) noexcept  { minimumTextLimit = limit; minimumTextLimitRaised = true; }

    //==============================================================================
    juce::String shortName, label, textAtMinimum, textAtMaximum, longName;
    float* storage = nullptr;
    float sampleRate = 44100.0f;
    float* timeValue1 = nullptr;
    float* timeValue2 = nullptr;
    float* syncValue = nullptr;
    float maximum = 1.0f, minimum = 0.0f, interval = 0.0001f;
    float defaultValue = 0.0f;
    float minimumTextLimit = 0.0f;
    bool isBooleanFlag = false;
    bool automatable = true;
    bool decibelText = false;
    bool bipolar = false;
    bool timeText = false;
    bool octaveText = false;
    bool syncText = false;   // "L.Sync": BPM above 0, HZ at 0 (its two choices read in that sense)
    bool waveText = false;   // "L.Wave", "S.Wave": the waveform the engine plays, 0 to 47
    int decimals = 2;
    int remoteCC = remoteNone;
    int zone = 0;
    juce::StringArray choices;
    Knob* knob = nullptr;
    MEffectsDetails* effectSlot = nullptr;
    int effectParameterIndex = 0;

private:
    /** The integer the engine decodes from a value of this parameter's natural range. */
    int wholeNumber (float v) const noexcept;

    bool minimumTextLimitRaised = false;
    juce::SpinLock knobLock;

    JUCE_DECLARE_NON_COPYABLE (MirvoTQParameter)
};
