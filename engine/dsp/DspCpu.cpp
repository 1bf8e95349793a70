/*
 * Asks the processor for its vector instructions; AVX without FMA counts only as SSE2.
 */
#include "DspCpu.h"

int DspCpu::detectLevel() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports ("avx") && __builtin_cpu_supports ("fma"))
        return avx;
    return __builtin_cpu_supports ("sse2") ? sse2 : none;
#else
    return none;
#endif
}
