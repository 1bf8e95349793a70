// The plate's block path: a run of samples stage by stage, each stage a plain loop over contiguous slots
// (which the compiler vectorises), with the same arithmetic per sample as the reference in PlateReverb.cpp.
#include "PlateReverb.h"

#include <algorithm>
#include <initializer_list>
#include <tuple>
#include <utility>

namespace
{
    // The six early taps read (taps 2 to 7; tap 1 is never read).
    constexpr int firstEarlyTap = 1, numEarlyTaps = 6;

    // An output tap: line and tap index, read after the line's write index has moved on.
    struct OutputTap
    {
        PlateReverb::Line line;
        int tap;
    };

    // Each channel's seven output taps in the order they are summed; the sign alternates as + + - + - - -.
    constexpr OutputTap leftTaps[] = {
        { PlateReverb::staticRight1, 1 },     { PlateReverb::staticRight1, 0 }, { PlateReverb::tankAllpassRight2, 0 },
        { PlateReverb::staticRight2, 0 },     { PlateReverb::staticLeft1, 0 },  { PlateReverb::tankAllpassLeft2, 0 },
        { PlateReverb::staticLeft2, 0 },
    };
    constexpr OutputTap rightTaps[] = {
        { PlateReverb::staticLeft1, 2 },      { PlateReverb::staticLeft1, 1 },  { PlateReverb::tankAllpassLeft2, 1 },
        { PlateReverb::staticLeft2, 1 },      { PlateReverb::staticRight1, 2 }, { PlateReverb::tankAllpassRight2, 1 },
        { PlateReverb::staticRight2, 1 },
    };

    // Copies n slots from `ahead` places past the write index.
    void readRun (MultiTapDelay& line, int ahead, float* out, int n) noexcept
    {
        line.forRun (ahead, n, [out] (float* slots, int first, int count) { std::copy (slots, slots + count, out + first); });
    }

    // A plain delay's writes over the run (what it gives out was read before, with readRun).
    void writeRun (MultiTapDelay& line, const float* in, int n) noexcept
    {
        line.forRun (0, n, [in] (float* slots, int first, int count) { std::copy (in + first, in + first + count, slots); });
        line.skip (n);
    }

    // An allpass over the run, in place; g[i] is sample i's coefficient (or one coefficient for all).
    template <typename Coefficient>
    void allpassRun (MultiTapDelay& line, float* x, int n, Coefficient&& g) noexcept
    {
        line.forRun (0, n, [x, &g] (float* slots, int first, int count) {
            for (int j = 0; j < count; ++j)
            {
                const float in = x[first + j], gain = g (first + j);
                const float y = slots[j] - gain * in;
                slots[j] = in + gain * y;
                x[first + j] = y;
            }
        });
        line.skip (n);
    }
}

int PlateReverb::longestRun() const noexcept
{
    int limit = maxRun;

    // No stage may read a slot written earlier in the same run: a run reads slots up to its length ahead
    // of the write index (taps: the tap offset further, output taps one more).
    for (int line = inputAllpass1; line <= staticRight2; ++line)
    {
        const auto& l = lines[line];
        limit = std::min (limit, l.getLength());
        if (l.getIndex() >= l.getLength())
            return 0;
    }
    for (const auto* taps : { leftTaps, rightTaps })
        for (int t = 0; t < 7; ++t)
        {
            const auto& l = lines[taps[t].line];
            limit = std::min (limit, l.getLength() - 1 - l.getTapOffset (taps[t].tap));
        }
    for (auto line : { earlyLeft, earlyRight })
    {
        const auto& l = lines[line];
        if (l.getIndex() >= l.getLength())
            return 0;
        limit = std::min (limit, l.getLength());
        for (int t = firstEarlyTap; t < firstEarlyTap + numEarlyTaps; ++t)
            limit = std::min (limit, l.getLength() - l.getTapOffset (t));
    }
    return limit;
}

void PlateReverb::processEarlyRun (MultiTapDelay& line, const float* l, const float* r, const EarlyWeights& w,
                                   float* out, int n) noexcept
{
    if (n <= 0 || n > maxRun)
        return;
    // The reference's sum, term by term in its order: E + direct x 0.5 + (e7 + e6) x 0.1 + (e5 + e4) x 0.3
    // + e3 x 0.4 + e2 x 0.6, in double, with the two pairs added in single precision first.
    double sum[maxRun];
    float pair[maxRun];
    line.forRun (0, n, [&] (float* slots, int first, int count) {
        for (int j = 0; j < count; ++j)
        {
            const int i = first + j;
            sum[i] = slots[j] + (r[i] * w.directRight + l[i] * w.directLeft) * 0.5;
        }
    });
    const auto tap = [&line] (int number) { return line.getTapOffset (number - 1); };   // e2 .. e7: taps 1 .. 6
    for (auto [higher, lower, weight] : { std::make_tuple (7, 6, 0.1), std::make_tuple (5, 4, 0.3) })
    {
        readRun (line, tap (higher), pair, n);
        line.forRun (tap (lower), n, [&, weight = weight] (float* slots, int first, int count) {
            for (int j = 0; j < count; ++j)
                sum[first + j] += (pair[first + j] + slots[j]) * weight;
        });
    }
    for (auto [number, weight] : { std::make_pair (3, 0.4), std::make_pair (2, 0.6) })
        line.forRun (tap (number), n, [&, weight = weight] (float* slots, int first, int count) {
            for (int j = 0; j < count; ++j)
                sum[first + j] += slots[j] * weight;
        });
    for (int i = 0; i < n; ++i)
        out[i] = (float) sum[i];

    line.forRun (0, n, [l, r, &w] (float* slots, int first, int count) {
        for (int j = 0; j < count; ++j)
            slots[j] = (float) (r[first + j] * w.inputRight + l[first + j] * w.inputLeft);
    });
    line.skip (n);
}

void PlateReverb::processPredelayRun (const float* samples, const float* in, float* out, int n) noexcept
{
    auto& pre = lines[predelayLine];
    // The smoothed length moves one way within a block, so equal ends mean a steady length.
    const int length = predelayLength (samples[0]);
    const bool steady = predelayLength (samples[n - 1]) == length;

    if (steady && length == pre.getLength() && length >= n && pre.getIndex() < length)
    {
        readRun (pre, 0, out, n);
        writeRun (pre, in, n);
    }
    else if (steady && length == 0 && pre.getLength() == 0 && pre.getIndex() == 0)
    {
        // A zero-length line holds one sample.
        float& slot = pre.writeSlot();
        out[0] = slot;
        std::copy (in, in + n - 1, out + 1);
        slot = in[n - 1];
    }
    else
    {
        // The length moves: sample by sample.
        for (int i = 0; i < n; ++i)
        {
            pre.setLength (predelayLength (samples[i]));
            out[i] = pre.delay (in[i]);
        }
    }
}

void PlateReverb::processRun (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n) noexcept
{
    if (n <= 0 || n > maxRun)
        return;   // (runLimit never gives such runs)
    // Smoothed values per sample, and the samples where the filters take new frequencies.
    float mixNow[maxRun], predelayNow[maxRun], decayNow[maxRun], diffusion[maxRun];
    float bandwidthHz[maxRun], dampingHz[maxRun];
    int updates[maxRun + 1], numUpdates = 0;
    for (int i = 0; i < n; ++i)
    {
        mixNow[i] = mixSmooth.next();
        bandwidthHz[i] = bandwidthSmooth.next();
        dampingHz[i] = dampingSmooth.next();
        predelayNow[i] = predelaySmooth.next();
        decayNow[i] = decaySmooth.next();
        diffusion[i] = diffusionFor (decayNow[i]);
        if (controlCounter >= controlRate)
        {
            controlCounter = 0;
            updates[numUpdates++] = i;
        }
        ++controlCounter;
    }
    updates[numUpdates] = n;
    decayDiffusion2 = diffusion[n - 1];

    auto& l1 = lines[staticLeft1];
    auto& l2 = lines[staticLeft2];
    auto& r1 = lines[staticRight1];
    auto& r2 = lines[staticRight2];

    // What the static delays give out during the run was written before it.
    float bL[maxRun], bR[maxRun];
    readRun (l2, 0, bL, n);
    readRun (r2, 0, bR, n);

    // The four filters as lanes: bandwidth left and right on the input, damping on the first static delays.
    alignas (16) float filterIn[4 * maxRun], filterOut[4 * maxRun];
    for (int i = 0; i < n; ++i)
    {
        filterIn[4 * i] = inLeft[i];
        filterIn[4 * i + 1] = inRight[i];
    }
    for (int lane : { 2, 3 })
        (lane == 2 ? l1 : r1).forRun (0, n, [&filterIn, lane] (float* slots, int first, int count) {
            for (int j = 0; j < count; ++j)
                filterIn[4 * (first + j) + lane] = slots[j];
        });
    StateVariableFilter* const filters[4] = { &bandwidthLeft, &bandwidthRight, &dampingLeft, &dampingRight };
    for (int u = 0, from = 0; from < n;)
    {
        if (updates[u] == from)
        {
            bandwidthLeft.setFrequency (bandwidthHz[from]);
            bandwidthRight.setFrequency (bandwidthHz[from]);
            dampingLeft.setFrequency (dampingHz[from]);
            dampingRight.setFrequency (dampingHz[from]);
            ++u;
        }
        const int to = updates[u];   // the next update, or the end of the run
        if (fourPassFilters)
        {
            for (int i = from; i < to; ++i)
                for (int k = 0; k < 4; ++k)
                    filterOut[4 * i + k] = filters[k]->process (filterIn[4 * i + k]);
        }
        else
        {
            filterLanes.load (filters);
            filterLanes.process (filterIn + 4 * from, filterOut + 4 * from, to - from);
            filterLanes.store (filters);
        }
        from = to;
    }

    float l[maxRun], r[maxRun], dampedL[maxRun], dampedR[maxRun];
    for (int i = 0; i < n; ++i)
    {
        l[i] = filterOut[4 * i];
        r[i] = filterOut[4 * i + 1];
        dampedL[i] = filterOut[4 * i + 2];
        dampedR[i] = filterOut[4 * i + 3];
    }

    // Early reflections.
    float earlyL[maxRun], earlyR[maxRun];
    processEarlyRun (lines[earlyLeft], l, r, { 0.3, 0.5, 0.2, 0.4 }, earlyL, n);
    processEarlyRun (lines[earlyRight], l, r, { 0.5, 0.3, 0.4, 0.2 }, earlyR, n);

    // Predelay (its length may change every sample), then the input diffusers.
    float diffused[maxRun], predelayIn[maxRun];
    for (int i = 0; i < n; ++i)
        predelayIn[i] = (float) ((l[i] + r[i]) * 0.5);
    processPredelayRun (predelayNow, predelayIn, diffused, n);
    for (int k = 0; k < 4; ++k)
    {
        const float g = inputAllpassCoefficients[k];
        allpassRun (lines[inputAllpass1 + k], diffused, n, [g] (int) { return g; });
    }

    // Output taps: what the reference reads after each sample's writes is, within a run, still the old
    // contents, so they are read before the tank writes.
    double tankL[maxRun], tankR[maxRun];
    for (auto [taps, sum] : { std::make_pair (leftTaps, tankL), std::make_pair (rightTaps, tankR) })
        for (int t = 0; t < 7; ++t)
        {
            auto& line = lines[taps[t].line];
            double* to = sum;
            line.forRun (line.getTapOffset (taps[t].tap) + 1, n, [t, to] (float* slots, int first, int count) {
                double* s = to + first;
                if (t == 0)
                    for (int j = 0; j < count; ++j)
                        s[j] = slots[j] * 0.6;
                else if (t == 1 || t == 3)
                    for (int j = 0; j < count; ++j)
                        s[j] += slots[j] * 0.6;
                else
                    for (int j = 0; j < count; ++j)
                        s[j] -= slots[j] * 0.6;
            });
        }

    // The tank halves; each one's feedback is the other's last static delay output, a sample late.
    float half[maxRun];
    const float density = densityValue;
    for (int side = 0; side < 2; ++side)
    {
        const float* cross = side == 0 ? bR : bL;
        float feedback = side == 0 ? feedbackLeft : feedbackRight;
        for (int i = 0; i < n; ++i)
        {
            half[i] = diffused[i] + feedback;
            feedback = decayNow[i] * cross[i];
        }
        (side == 0 ? feedbackLeft : feedbackRight) = feedback;

        allpassRun (lines[side == 0 ? tankAllpassLeft1 : tankAllpassRight1], half, n, [density] (int) { return density; });
        writeRun (side == 0 ? l1 : r1, half, n);
        float* damped = side == 0 ? dampedL : dampedR;
        allpassRun (lines[side == 0 ? tankAllpassLeft2 : tankAllpassRight2], damped, n, [&diffusion] (int i) { return diffusion[i]; });
        writeRun (side == 0 ? l2 : r2, damped, n);
    }

    const float early = earlyMixValue;
    for (int i = 0; i < n; ++i)
    {
        const float xL = inLeft[i], xR = inRight[i];
        const float wetL = early * (float) tankL[i] + (1.0f - early) * earlyL[i];
        const float wetR = early * (float) tankR[i] + (1.0f - early) * earlyR[i];
        outLeft[i] = ((wetL - xL) * mixNow[i] + xL) * gainValue;
        outRight[i] = ((wetR - xR) * mixNow[i] + xR) * gainValue;
    }
}
