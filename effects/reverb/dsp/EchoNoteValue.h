#pragma once

// Note value of the echo time setting x (0..1): 21 musical values up to 0.5, then 1/16 to 1/272.
struct EchoNoteValue
{
    int numerator;
    int denominator;

    static EchoNoteValue fromSetting (float x) noexcept;
};
