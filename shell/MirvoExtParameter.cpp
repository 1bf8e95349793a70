#include "MirvoExtParameter.h"

#include <cmath>

MirvoExtParameter::MirvoExtParameter (ShellParameterOwner& o, int i)
    : owner (o), index (i)
{
}

float MirvoExtParameter::getValue() const
{
    return value.load (std::memory_order_relaxed);
}

void MirvoExtParameter::setValue (float newValue)
{
    if (! std::isfinite (newValue))   // a host's broken automation: nothing the engine could take
        return;

    // A value that came from the engine is only passed on to the host, never sent back.
    if (echoFromEngine.exchange (false))
    {
        value.store (newValue);
        hostValue.store (newValue);
        hostHoldsEngineChange.store (true);
        return;
    }

    // The host's copy of a value it has not yet heard the engine's update of: a write-back, not a change.
    if (newValue == hostValue.load() && newValue != value.load())
        return;

    // A host that queues the engine changes it is told of (a VST3 host's edit cache) hands the last one from
    // before a state back once the state is set: sent on, it would undo part of the state. Only the first
    // value the host writes after the state can be that one.
    if (newValue == superseded.exchange (std::numeric_limits<float>::quiet_NaN()))
        return;

    value.store (newValue);
    hostValue.store (newValue);
    hostHoldsEngineChange.store (false);

    if (owner.isEngineLinked())
        owner.queueParameterChange (index, newValue);
}

void MirvoExtParameter::setCachedValue (float v) noexcept
{
    if (std::isfinite (v))
        value.store (v);
}

void MirvoExtParameter::setKnownValue (float v) noexcept
{
    if (! std::isfinite (v))
        return;
    const auto held = hostValue.exchange (v);
    const bool reported = hostHoldsEngineChange.exchange (false);
    superseded.store (reported && held != v ? held : std::numeric_limits<float>::quiet_NaN());
    value.store (v);
}

juce::String MirvoExtParameter::getName (int maximumStringLength) const
{
    juce::String copy;
    {
        const juce::SpinLock::ScopedLockType sl (textLock);
        copy = name;
    }
    return copy.substring (0, juce::jmax (0, maximumStringLength));
}

juce::String MirvoExtParameter::getLabel() const
{
    const juce::SpinLock::ScopedLockType sl (textLock);
    return label;
}

juce::String MirvoExtParameter::getText (float, int maximumStringLength) const
{
    return owner.requestParameterText (index).substring (0, juce::jmax (0, maximumStringLength));
}

void MirvoExtParameter::setNameAndLabel (const juce::String& newName, const juce::String& newLabel)
{
    // The old texts are let go outside the lock: freeing them is no work for a reader to wait on.
    juce::String oldName (newName), oldLabel (newLabel);
    {
        const juce::SpinLock::ScopedLockType sl (textLock);
        std::swap (name, oldName);
        std::swap (label, oldLabel);
    }
}

void MirvoExtParameter::reportEngineChange (const juce::Array<juce::AudioProcessorParameter*>& parameters,
                                            int index, float newValue)
{
    if (index < 0 || index >= numParameters || index >= parameters.size())
        return;

    auto* p = parameters.getUnchecked (index);
    p->beginChangeGesture();

    if (auto* ext = dynamic_cast<MirvoExtParameter*> (p))
        ext->echoFromEngine.store (true);

    p->setValueNotifyingHost (newValue);
    p->endChangeGesture();
}
