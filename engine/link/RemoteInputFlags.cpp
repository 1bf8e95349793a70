/*
 * Maps the framework's modifier keys to the flag byte and back. Both outgoing functions share one
 * helper for the keyboard part and differ in the mouse buttons they add. Ctrl and command count as
 * one key in both directions, so the receiver cannot tell which of them was held.
 */
#include "RemoteInputFlags.h"

using juce::ModifierKeys;
using Event = RemoteInputEvent;

namespace
{
    uint8_t keyboardFlags (ModifierKeys m)
    {
        uint8_t flags = 0;
        if (m.isShiftDown()) flags |= Event::shift;
        // Either key sets both bits, 0x10 + 0x40 = 0x50.
        if (m.isCtrlDown() || m.isCommandDown()) flags |= Event::ctrl | Event::command;
        if (m.isAltDown())   flags |= Event::alt;
        return flags;
    }
}

uint8_t RemoteInputFlags::fromModifiers (ModifierKeys m)
{
    uint8_t flags = keyboardFlags (m);
    if (m.isLeftButtonDown())   flags |= Event::leftButton;
    if (m.isRightButtonDown())  flags |= Event::rightButton | Event::popupMenuClick;
    if (m.isMiddleButtonDown()) flags |= Event::middleButton;
    return flags;
}

uint8_t RemoteInputFlags::forWheel (ModifierKeys m)
{
    uint8_t flags = keyboardFlags (m);
    // The rightButton bit stays clear here, yet toModifiers still yields the right button, because
    // it accepts the popup bit alone.
    if (m.isRightButtonDown())
        flags |= Event::popupMenuClick;
    return flags;
}

ModifierKeys RemoteInputFlags::toModifiers (uint8_t f, uint8_t type)
{
    int m = 0;
    if (f & Event::leftButton)                           m |= ModifierKeys::leftButtonModifier;
    if (f & (Event::rightButton | Event::popupMenuClick)) m |= ModifierKeys::rightButtonModifier;
    if (f & Event::middleButton)                         m |= ModifierKeys::middleButtonModifier;
    if (f & Event::shift)                                m |= ModifierKeys::shiftModifier;
    if (f & (Event::ctrl | Event::command))              m |= ModifierKeys::ctrlModifier | ModifierKeys::commandModifier;
    if (f & Event::alt)                                  m |= ModifierKeys::altModifier;

    // The left button was already set above from the same bit, so a key down with shift (flags 9)
    // comes out as left, right and shift.
    if (type == Event::key && (f & Event::leftButton) != 0)
        m |= ModifierKeys::rightButtonModifier;

    return ModifierKeys (m);
}
