#pragma once

#include "engine/link/RemoteInputEvent.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The shell editor's mouse, wheel and key events as the engine receives them: positions in engine editor
    pixels (the shell's divided by its zoom), the modifier bits of the input pipe, key codes split in halves. */
namespace ShellInputEvents
{
    RemoteInputEvent mouse (RemoteInputEvent::Type type, juce::Point<float> position, float zoom,
                            juce::ModifierKeys mods) noexcept;
    /** Deltas x 1000, truncated. */
    RemoteInputEvent wheel (const juce::MouseWheelDetails& wheel, juce::ModifierKeys mods) noexcept;
    /** A key-down carries the modifiers, the down bit and the key's character (0 when it does not fit in a
        byte); a key-up carries the code alone. */
    RemoteInputEvent key (int keyCode, bool down, juce::ModifierKeys mods, juce::juce_wchar character) noexcept;

    /** The framework's arrow key codes, which the shell repeats while held. */
    bool isArrowKey (int keyCode) noexcept;
}
