#pragma once

#include "engine/link/RemoteInputEvent.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <vector>

/** The keys the shell editor has sent as pressed, in press order. The host reports a press once; arrow keys
    are sent again at every key-state change while held (the engine editor steps with them), other keys once
    per press; a released key is sent as key-up. */
class PressedKeys
{
public:
    using Send = std::function<void (const RemoteInputEvent&)>;
    using IsDown = std::function<bool (int keyCode)>;

    /** A key press: sends a key-down unless the key is already held. */
    void press (int keyCode, juce::ModifierKeys mods, juce::juce_wchar character, const Send& send);

    /** A change of key states: repeats held keys after an arrow press, sends and forgets released keys. */
    void stateChanged (const IsDown& isDown, juce::ModifierKeys mods, const Send& send);

    const std::vector<int>& held() const noexcept   { return keys; }

private:
    std::vector<int> keys;
    bool arrowRepeat = false;
};
