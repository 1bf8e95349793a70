#include "PressedKeys.h"
#include "ShellInputEvents.h"

#include <algorithm>

void PressedKeys::press (int keyCode, juce::ModifierKeys mods, juce::juce_wchar character, const Send& send)
{
    if (std::find (keys.begin(), keys.end(), keyCode) == keys.end())
    {
        send (ShellInputEvents::key (keyCode, true, mods, character));
        keys.push_back (keyCode);
    }
    arrowRepeat = ShellInputEvents::isArrowKey (keyCode);
}

void PressedKeys::stateChanged (const IsDown& isDown, juce::ModifierKeys mods, const Send& send)
{
    // One event per key and change: a held key is repeated once, not again for every key released after it.
    for (auto it = keys.begin(); it != keys.end();)
    {
        if (isDown (*it))
        {
            if (arrowRepeat)
                send (ShellInputEvents::key (*it, true, mods, 0));
            ++it;
        }
        else
        {
            send (ShellInputEvents::key (*it, false, {}, 0));
            it = keys.erase (it);
        }
    }
}
