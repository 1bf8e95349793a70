#pragma once

/** Which vector width the voice kernels run at. The data folder stores it as its cpu level: 0 no SSE2 (the
    synthesizer stays silent), 1 SSE2 (groups of 4 lanes), 2 AVX with FMA3 (groups of 8 lanes). The scalar
    width is the plain reference every vector kernel is tested against; it works in groups of 4. */
namespace DspCpu
{
    enum Level : int { none = 0, sse2 = 1, avx = 2 };
    enum class Width { scalar, sse2, avx };

    /** The best level this processor runs. FMA is asked for by its own name, so FMA4 alone does not pass. */
    int detectLevel() noexcept;

    /** The kernel width of a cpu level (none has no kernels: callers render silence). */
    inline Width widthForLevel (int level) noexcept   { return level >= avx ? Width::avx : level == sse2 ? Width::sse2 : Width::scalar; }

    /** Lanes a kernel of this width touches when n lanes are in use: n rounded up to the group size. */
    inline int roundedLanes (Width width, int n) noexcept
    {
        const int group = width == Width::avx ? 8 : 4;
        return (n + group - 1) / group * group;
    }
}
