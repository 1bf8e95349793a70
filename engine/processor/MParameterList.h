#pragma once

#include "MirvoTQParameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The synthesizer's parameters in index order, side by side in one block allocated once, and the listeners
    told of the changes made on the host's behalf (the editor's knobs).

    The framework's processor is given none of them: registered with it, each would be a separate heap
    object with its own lock, listener list and tree node. What the framework did for a registered
    parameter is done here instead, with the same calls: setValueNotifyingHost sets the value and calls
    every listener's audioProcessorParameterChanged with the index and the value given, the gestures call
    audioProcessorParameterChangeGestureBegin and End, each on the calling thread (any), latest listener
    first, under one lock that adding and removing a listener take too. */
class MParameterList
{
public:
    /** owner is the processor named to the listeners. */
    explicit MParameterList (juce::AudioProcessor& owner) noexcept : processor (owner) {}
    ~MParameterList();

    /** Makes room for capacity parameters; once, before the first add. */
    void reserve (int capacity);
    /** The next parameter, at index size(); the reserved room must not be full. */
    MirvoTQParameter& add (int zone, float* storage, const MParameterRow& row);

    int size() const noexcept                                 { return count; }
    /** The parameter at an index, or null outside the list. */
    MirvoTQParameter* get (int index) const noexcept
    {
        return juce::isPositiveAndBelow (index, count) ? parameters + index : nullptr;
    }
    MirvoTQParameter* begin() const noexcept                  { return parameters; }
    MirvoTQParameter* end() const noexcept                    { return parameters + count; }

    void addListener (juce::AudioProcessorListener* listener);
    void removeListener (juce::AudioProcessorListener* listener);

    /** For an index of the list, else nothing. */
    void setValueNotifyingHost (int index, float value);
    void beginChangeGesture (int index);
    void endChangeGesture (int index);

private:
    template <typename Call>
    void callListeners (Call&& call);

    juce::AudioProcessor& processor;
    MirvoTQParameter* parameters = nullptr;
    int count = 0, capacity = 0;

    juce::CriticalSection listenerLock;
    juce::Array<juce::AudioProcessorListener*> listeners;

    JUCE_DECLARE_NON_COPYABLE (MParameterList)
};
