#pragma once

#include <xmmintrin.h>

/** Flush-to-zero and denormals-are-zero for a scope: decaying envelopes, filters and the decimator would
    otherwise slow to a crawl on denormal floats. */
class ScopedFlushDenormals
{
public:
    ScopedFlushDenormals() noexcept : saved (_mm_getcsr())   { _mm_setcsr (saved | 0x8040); }
    ~ScopedFlushDenormals()                                  { _mm_setcsr (saved); }
    ScopedFlushDenormals (const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator= (const ScopedFlushDenormals&) = delete;

private:
    unsigned int saved;
};
