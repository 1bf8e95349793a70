#pragma once

/** The output fade around structural changes: the block end multiplies each output sample pair by the level
    and moves the level by the rate. A falling fade holds at 0 (the output stays silent until a rising one is
    set); a rising fade ends at exactly 1 with the rate back at 0. */
struct OutputFade
{
    /** A fade-out over a quarter second, a fade-in over an eighth. */
    static constexpr double fadeOutSeconds = 0.25;
    static constexpr double fadeInSeconds = 0.125;

    /** Fades numSamples of the two channels in place; nothing happens while rate is 0. */
    static void apply (float* left, float* right, int numSamples, float& level, float& rate) noexcept;
};
