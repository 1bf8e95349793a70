/*
 * Writes and reads one input event as a fixed 8 bytes, and packs a key code into the two
 * coordinate fields.
 */
#include "RemoteInputEvent.h"
#include "wire/LinkBytes.h"

RemoteInputEvent RemoteInputEvent::forKey (int keyCode, uint8_t flags, uint8_t character)
{
    RemoteInputEvent e;
    // Unsigned, so the shift brings in no sign bits: 0x10025 gives x = 0x25 and y = 1, which
    // getKeyCode joins again.
    auto code = (uint32_t) keyCode;
    e.x = (int16_t) (uint16_t) (code & 0xffff);
    e.y = (int16_t) (uint16_t) (code >> 16);
    e.buttonFlags = flags;
    e.type = key;
    e.keyChar = character;
    return e;
}

void RemoteInputEvent::write (LinkWriter& w) const
{
    w.writeInt16 (x);
    w.writeInt16 (y);
    w.writeUint8 (buttonFlags);
    w.writeUint8 (type);
    w.writeUint8 (keyChar);
    // Filler that brings the seven field bytes up to wireSize; read has to consume it too.
    w.writeUint8 (0);
}

bool RemoteInputEvent::read (LinkReader& r)
{
    x = r.readInt16();
    y = r.readInt16();
    buttonFlags = r.readUint8();
    type = r.readUint8();
    keyChar = r.readUint8();
    r.readUint8();
    // The fields have already been overwritten when this returns false.
    return ! r.hasFailed();
}
