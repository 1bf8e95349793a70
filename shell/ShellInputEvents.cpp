/*
 * Turns pointer, wheel and key input into fixed-width event records. Pointer and wheel values
 * share one conversion to 16-bit fields, while keys go through the record's own factory. No state
 * is kept, so calls may come in any order.
 */
#include "ShellInputEvents.h"
#include "engine/link/RemoteInputFlags.h"

namespace
{
    int16_t toField (double v) noexcept
    {
        // Clamping comes before the cast because a double outside the int16 range has no defined
        // conversion: 40000.7 becomes 40000, then 32767.
        return (int16_t) juce::jlimit (-32768.0, 32767.0, std::trunc (v));
    }
}

RemoteInputEvent ShellInputEvents::mouse (RemoteInputEvent::Type type, juce::Point<float> position, float zoom,
                                          juce::ModifierKeys mods) noexcept
{
    RemoteInputEvent e;
    // In float, as the zoom is kept: a click at 10 at zoom 0.1 is pixel 100, not 99.99.
    const float z = zoom > 0.0f ? zoom : 1.0f;
    e.x = toField ((double) (position.x / z));
    e.y = toField ((double) (position.y / z));
    e.buttonFlags = RemoteInputFlags::fromModifiers (mods);
    e.type = type;
    return e;
}

RemoteInputEvent ShellInputEvents::wheel (const juce::MouseWheelDetails& wheel, juce::ModifierKeys mods) noexcept
{
    RemoteInputEvent e;
    e.x = toField ((double) wheel.deltaX * 1000.0);
    e.y = toField ((double) wheel.deltaY * 1000.0);
    e.buttonFlags = RemoteInputFlags::forWheel (mods);
    e.type = RemoteInputEvent::mouseWheelMove;
    return e;
}

RemoteInputEvent ShellInputEvents::key (int keyCode, bool down, juce::ModifierKeys mods, juce::juce_wchar character) noexcept
{
    if (! down)
        return RemoteInputEvent::forKey (keyCode, 0, 0);

    // Tested rather than just cast, which would keep the low byte: character 8364 goes as 0, not
    // as 172.
    const auto c = (character > 0 && character < 256) ? (uint8_t) character : (uint8_t) 0;
    // The left button's bit doubles as the down mark, so a press without modifiers still differs
    // from a release.
    return RemoteInputEvent::forKey (keyCode, (uint8_t) (RemoteInputFlags::fromModifiers (mods) | RemoteInputEvent::leftButton), c);
}

bool ShellInputEvents::isArrowKey (int keyCode) noexcept
{
    return keyCode == juce::KeyPress::leftKey || keyCode == juce::KeyPress::upKey
        || keyCode == juce::KeyPress::rightKey || keyCode == juce::KeyPress::downKey;
}
