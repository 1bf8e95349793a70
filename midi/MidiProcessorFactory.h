#pragma once

#include "MMIDIProcessor.h"

#include <memory>

/** Appends the names of the eight MIDI processors, in the order a menu shows them. */
void getMidiProcessorNames (juce::StringArray& names);

/** Puts a new processor of that name (exact, case-sensitive) into slot, deleting the one there, then gives the
    slot's processor the owner value and the name. An unknown name creates nothing: the processor already in the
    slot (if any) just takes the new owner value and name. */
void createMidiProcessor (const juce::String& name, std::unique_ptr<MMIDIProcessor>& slot,
                          juce::pointer_sized_int owner);
