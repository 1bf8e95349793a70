/*
 * Converts a setting to a note fraction, by table lookup in the lower half and along a square
 * curve above.
 */
#include "EchoNoteValue.h"

namespace
{
    constexpr EchoNoteValue musicalValues[21] = {
        { 7, 8 }, { 3, 8 }, { 1, 3 }, { 3, 16 }, { 5, 8 }, { 4, 4 }, { 3, 4 }, { 2, 4 }, { 1, 4 }, { 1, 5 },
        { 1, 6 }, { 1, 7 }, { 1, 8 }, { 1, 9 }, { 1, 10 }, { 1, 11 }, { 1, 12 }, { 1, 13 }, { 1, 14 },
        { 1, 15 }, { 1, 16 },
    };
}

EchoNoteValue EchoNoteValue::fromSetting (float x) noexcept
{
    // Written as a negation so that NaN also becomes 0.
    if (! (x > 0.0f))
        x = 0.0f;
    if (x > 1.0f)
        x = 1.0f;
    if (x <= 0.5f)
    {
        // A setting of 0.2 gives index 8, the 1/4 note.
        const int index = (int) (x * 2.0 * 20.0);
        return musicalValues[index > 20 ? 20 : index];
    }
    const double stretched = (x - 0.5) * 2.0;
    // At 0.75 stretched is 0.5, so the denominator is 64 + 16 = 80.
    return { 1, (int) (stretched * stretched * 256.0 + 16.0) };
}
