#pragma once

#include "RemoteInputEvent.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdint>

/** The buttonFlags byte of a RemoteInputEvent and the framework's modifier keys, both ways: the shell turns
    its modifiers into flags, the engine turns flags back into the modifiers of the events it replays. */
namespace RemoteInputFlags
{
    /** Mouse and key events: every button and key modifier (right button also as a popup-menu click, ctrl
        also as command). A key event adds RemoteInputEvent::leftButton itself for key down. */
    uint8_t fromModifiers (juce::ModifierKeys);

    /** Wheel events: only shift, ctrl (with command), alt and the popup-menu bit for the right button. */
    uint8_t forWheel (juce::ModifierKeys);

    /** The modifiers a replayed event carries. A key-down event (type key, bit 1 set) also gets the right
        button, as the editor's key handlers have always seen it. */
    juce::ModifierKeys toModifiers (uint8_t buttonFlags, uint8_t type);
}
