// Bank and program files, as the bridge's "Load FXB" and "Load FXP" read them.
#include "bridge/app/FxImage.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FxImage image;
    if (! FxImage::parse (data, size, image))
        return 0;

    const bool programs = image.kind == FxImage::Kind::program || image.kind == FxImage::Kind::bank;
    if (programs && image.programs.empty())
        __builtin_trap();
    for (const auto& program : image.programs)
    {
        // All programs hold equally many values, and each value takes four bytes of input: 100
        // bytes allow at most 25 values in a program.
        if (program.values.size() != image.programs.front().values.size() || program.values.size() * 4 > size)
            __builtin_trap();
        // The condition is negated so that NaN, which fails both comparisons, traps too.
        for (float v : program.values)
            if (! (v >= 0.0f && v <= 1.0f))
                __builtin_trap();
    }
    if (image.chunk.getSize() > size)
        __builtin_trap();
    return 0;
}
