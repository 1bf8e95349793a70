/*
 * Sorts one raw MIDI message into a kind, a channel and two data values; a message that fails a
 * check returns early with kind none.
 */
#include "MMidiEvent.h"

MMidiEvent MMidiEvent::decode (const std::uint8_t* data, int numBytes) noexcept
{
    MMidiEvent event;
    if (data == nullptr || numBytes < 1)
        return event;

    const int status = data[0];
    if (status < 0x80 || status >= 0xf0)
        return event;   // a running-status byte or a system message: nothing the zones play

    // Set before the type is checked, so a program change still reports its channel with kind
    // none.
    event.channel = (status & 0x0f) + 1;
    const int type = status & 0xf0;
    if (type != 0x80 && type != 0x90 && type != 0xa0 && type != 0xb0 && type != 0xe0)
        return event;
    if (numBytes < 3)
        return event;

    // Masking keeps a stray high bit from pushing a value past 127.
    event.first = data[1] & 0x7f;
    event.second = data[2] & 0x7f;
    switch (type)
    {
        case 0x90: event.kind = event.second > 0 ? noteOn : noteOff; break;
        case 0x80: event.kind = noteOff; break;
        case 0xa0: event.kind = aftertouch; break;
        case 0xb0: event.kind = controller; break;
        default:   event.kind = pitchWheel; break;
    }
    return event;
}
