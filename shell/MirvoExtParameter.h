#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <limits>

/** What a forwarding parameter needs from the processor that owns it. */
class ShellParameterOwner
{
public:
    virtual ~ShellParameterOwner() = default;

    /** True while the engine is linked: host changes are queued for it. */
    virtual bool isEngineLinked() const = 0;
    /** Queues a host-side change for the next block message. */
    virtual void queueParameterChange (int index, float value) = 0;
    /** The engine's text of the parameter's current value (a control-pipe request); empty when not linked. */
    virtual juce::String requestParameterText (int index) = 0;
};

/** One of the shell's forwarding parameters: it holds no meaning of its own, only the index of the engine
    parameter it stands for.

    Value, name and label are cached here: hosts ask for them on their audio thread and for all parameters at
    once, so they must never wait for the engine. The cache is refreshed from the engine after every start and
    whenever the engine re-binds its parameters; host changes update it at once, engine changes on reply.

    Beside the value the parameter keeps the one the host last heard or set: until a refreshed value has been
    reported, a host that writes back what it holds (its copy from before the link) is not heard as a change,
    so a host's stale copy never replaces the engine's sound. */
class MirvoExtParameter : public juce::AudioProcessorParameter
{
public:
    static constexpr int numParameters = 6000;

    MirvoExtParameter (ShellParameterOwner& owner, int index);

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override               { return 0.0f; }
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override;
    bool isDiscrete() const override                     { return false; }
    juce::String getText (float value, int maximumStringLength) const override;
    float getValueForText (const juce::String&) const override   { return 1.0f; }

    /** Any thread: hosts read names wherever they like, and a state the host sets brings new ones at once. */
    void setNameAndLabel (const juce::String& newName, const juce::String& newLabel);
    /** A value read from the engine: updates the cache without queueing or notifying (non-finite values
        are not taken). */
    void setCachedValue (float v) noexcept;
    /** A value the host already knows (it came with a state the host set): cached as what the host holds,
        so it is neither reported back nor mistaken for a stale write-back. What the host held before is
        kept as superseded when it was an engine change reported to the host: that may come back after the state. */
    void setKnownValue (float v) noexcept;
    /** True when the engine's value has not yet been reported to the host. */
    bool isHostBehind() const noexcept                   { return value.load() != hostValue.load(); }

    /** Reports a change made inside the engine to the host as one begin/set/end gesture, without queueing it
        back to the engine. Indices outside the parameter range are ignored. */
    static void reportEngineChange (const juce::Array<juce::AudioProcessorParameter*>& parameters,
                                    int index, float newValue);

private:
    ShellParameterOwner& owner;
    const int index;
    std::atomic<float> value { 0.0f }, hostValue { 0.0f };
    std::atomic<bool> echoFromEngine { false };
    std::atomic<bool> hostHoldsEngineChange { false };   // hostValue came from the engine, not the host
    std::atomic<float> superseded { std::numeric_limits<float>::quiet_NaN() };   // NaN: none
    mutable juce::SpinLock textLock;   // copying a String under it only counts a reference
    juce::String name, label;

    JUCE_DECLARE_NON_COPYABLE (MirvoExtParameter)
};
