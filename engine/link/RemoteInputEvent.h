#pragma once

#include <cstddef>
#include <cstdint>

class LinkWriter;
class LinkReader;

/** One mouse, wheel or key event on the input pipe (8 bytes, after the marker byte 1). */
struct RemoteInputEvent
{
    static constexpr size_t wireSize = 8;

    enum Type : uint8_t
    {
        mouseDown = 0, mouseUp, mouseMove, mouseDrag, mouseWheelMove, mouseDoubleClick, mouseEnter, mouseExit, key
    };

    enum ButtonFlags : uint8_t
    {
        leftButton = 1,       // key events: key down
        rightButton = 2,
        middleButton = 4,
        shift = 8,
        ctrl = 0x10,
        alt = 0x20,
        command = 0x40,
        popupMenuClick = 0x80
    };

    int16_t x = 0, y = 0;
    uint8_t buttonFlags = 0;
    uint8_t type = mouseMove;
    uint8_t keyChar = 0;

    /** Key events carry the key code split over x (low half) and y (high half). */
    static RemoteInputEvent forKey (int keyCode, uint8_t flags, uint8_t keyChar);
    int getKeyCode() const noexcept   { return (int) (((uint32_t) (uint16_t) y << 16) | (uint16_t) x); }

    void write (LinkWriter&) const;
    bool read (LinkReader&);

    bool operator== (const RemoteInputEvent& o) const noexcept
    {
        return x == o.x && y == o.y && buttonFlags == o.buttonFlags && type == o.type && keyChar == o.keyChar;
    }
};
