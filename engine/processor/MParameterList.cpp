#include "MParameterList.h"

#include <memory>
#include <new>

MParameterList::~MParameterList()
{
    std::destroy_n (parameters, count);
    ::operator delete (parameters);
}

void MParameterList::reserve (int newCapacity)
{
    jassert (parameters == nullptr && newCapacity >= 0);
    // Raw room, constructed one by one: a parameter refers to its table row and has a lock, so it is never
    // moved or copied, and the block never grows.
    parameters = static_cast<MirvoTQParameter*> (::operator new (sizeof (MirvoTQParameter) * (size_t) newCapacity));
    capacity = newCapacity;
}

MirvoTQParameter& MParameterList::add (int zone, float* storage, const MParameterRow& row)
{
    jassert (count < capacity);
    auto* parameter = new (parameters + count) MirvoTQParameter (zone, storage, row);
    ++count;
    return *parameter;
}

void MParameterList::addListener (juce::AudioProcessorListener* listener)
{
    const juce::ScopedLock lock (listenerLock);
    listeners.addIfNotAlreadyThere (listener);
}

void MParameterList::removeListener (juce::AudioProcessorListener* listener)
{
    const juce::ScopedLock lock (listenerLock);
    listeners.removeFirstMatchingValue (listener);
}

template <typename Call>
void MParameterList::callListeners (Call&& call)
{
    const juce::ScopedLock lock (listenerLock);
    // Checked reads: a listener may remove itself (or another) from inside its call.
    for (int i = listeners.size(); --i >= 0;)
        if (auto* listener = listeners[i])
            call (*listener);
}

void MParameterList::setValueNotifyingHost (int index, float value)
{
    auto* parameter = get (index);
    if (parameter == nullptr)
        return;

    // The listeners hear the value given, as they did from the framework, even one setValue refuses.
    parameter->setValue (value);
    callListeners ([&] (juce::AudioProcessorListener& l) { l.audioProcessorParameterChanged (&processor, index, value); });
}

void MParameterList::beginChangeGesture (int index)
{
    if (get (index) != nullptr)
        callListeners ([&] (juce::AudioProcessorListener& l) { l.audioProcessorParameterChangeGestureBegin (&processor, index); });
}

void MParameterList::endChangeGesture (int index)
{
    if (get (index) != nullptr)
        callListeners ([&] (juce::AudioProcessorListener& l) { l.audioProcessorParameterChangeGestureEnd (&processor, index); });
}
