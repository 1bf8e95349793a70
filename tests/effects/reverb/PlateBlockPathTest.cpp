// The plate's block path against its per-sample reference, and the four-lane filter against the filters.
#include "effects/reverb/dsp/PlateReverb.h"
#include "effects/reverb/dsp/StateVariableFilterLanes.h"
#include "ReverbKinds.h"
#include "ReverbTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace reverbtest;

namespace
{
    double peakOf (const Stereo& s)
    {
        double peak = 0.0;
        for (int i = 0; i < s.size(); ++i)
            peak = std::max ({ peak, (double) std::fabs (s.left[(size_t) i]), (double) std::fabs (s.right[(size_t) i]) });
        return peak;
    }

    // Calls fn for each plate core behind a processor.
    template <typename Fn>
    void forEachCore (ReverbProcessor& p, Fn&& fn)
    {
        if (auto* lite = dynamic_cast<LiteReverb*> (&p))
            fn (lite->getCore());
        else if (auto* dx = dynamic_cast<DxLightReverb*> (&p))
            fn (dx->getCore());
        else if (auto* quad = dynamic_cast<QuadReverb*> (&p))
            for (int k = 0; k < 2; ++k)
                fn (quad->getCore (k));
        else if (auto* echo = dynamic_cast<EchoReverb*> (&p))
            for (int k = 0; k < 2; ++k)
                fn (echo->getCore (k));
    }

    void useReferenceOnly (ReverbProcessor& p)
    {
        forEachCore (p, [] (PlateReverb& core) { core.useReferenceOnly (true); });
    }

    double largestDifference (const Stereo& a, const Stereo& b)
    {
        double worst = 0.0;
        for (int i = 0; i < a.size(); ++i)
            worst = std::max ({ worst, std::fabs ((double) a.left[(size_t) i] - b.left[(size_t) i]),
                                std::fabs ((double) a.right[(size_t) i] - b.right[(size_t) i]) });
        return worst;
    }
}

TEST (StateVariableFilterLanes, SseLanesEqualTheReferenceBitForBitAndTheFourPassesClosely)
{
    // Lanes at different rates and frequencies, as the plate's bandwidth and damping filters can be.
    const float rates[4] = { 176400.0f, 192000.0f, 8000.0f, 1536000.0f };
    const float hz[4] = { 18500.0f, 100.0f, 18500.0f, 5000.0f };
    StateVariableFilter filters[4], reference[4];
    for (int k = 0; k < 4; ++k)
        for (auto* f : { &filters[k], &reference[k] })
        {
            f->setRate (rates[k]);
            f->setFrequency (hz[k]);
        }
    StateVariableFilter* const lanes[4] = { &filters[0], &filters[1], &filters[2], &filters[3] };

    constexpr int n = 4000;
    std::vector<float> in (4 * n), sse (4 * n), plain (4 * n);
    Noise noise;
    noise.fill (in.data(), 4 * n, 1.0f);

    StateVariableFilterLanes a, b;
    a.load (lanes);
    b.load (lanes);
    a.process (in.data(), sse.data(), n);
    b.processReference (in.data(), plain.data(), n);
    for (int i = 0; i < 4 * n; ++i)
        ASSERT_EQ (sse[(size_t) i], plain[(size_t) i]) << "sample " << i / 4 << ", lane " << i % 4;

    for (int k = 0; k < 4; ++k)
    {
        double worst = 0.0;
        for (int i = 0; i < n; ++i)
            worst = std::max (worst, std::fabs ((double) reference[k].process (in[(size_t) (4 * i + k)]) - sse[(size_t) (4 * i + k)]));
        EXPECT_LT (worst, 1e-5) << "lane " << k;
    }

    // The state goes back to the filters: they carry on where the lanes stopped.
    a.store (lanes);
    EXPECT_EQ (filters[0].getLow(), sse[(size_t) (4 * (n - 1))]);
}

// Every reverb, at several rates and in blocks of several sizes, with its parameters moving: with the filters'
// four passes the block path gives the per-sample reference's output bit for bit (every line, tap and sum is
// the same arithmetic); with their folded step it stays within 1e-5 of the signal's peak.
TEST (PlateBlockPath, FollowsTheReference)
{
    struct Case { float rate; int block; Settings settings; };
    const Case cases[] = { { 44100.0f, 512, Settings::defaults }, { 48000.0f, 64, Settings::allFull },
                           { 96000.0f, 100, Settings::defaults }, { 8000.0f, 37, Settings::allFull },
                           { 2000.0f, 512, Settings::defaults } };
    for (const auto& kind : kinds)
        for (const auto& c : cases)
        {
            auto block = kind.make();
            auto fourPass = kind.make();
            auto reference = kind.make();
            for (auto* p : { block.get(), fourPass.get(), reference.get() })
            {
                p->setSampleRate (c.rate);
                applySettings (*p, c.settings);
            }
            useReferenceOnly (*reference);
            forEachCore (*fourPass, [] (PlateReverb& core) { core.useFourPassFilters (true); });

            Stereo in ((int) c.rate * 2);
            Noise noise;
            noise.fill (in.left.data(), in.size() / 4, 0.8f);   // a burst, then the tail
            noise.fill (in.right.data(), in.size() / 4, 0.8f);
            Stereo a (in.size()), b (in.size()), exact (in.size());
            for (int start = 0; start < in.size(); start += c.block)
            {
                const int n = std::min (c.block, in.size() - start);
                if (start == in.size() / 2)   // a parameter move halfway: smoothing and a new tank size
                    for (auto* p : { block.get(), fourPass.get(), reference.get() })
                        p->setParameter (0, 0.3f);
                block->process (in.left.data() + start, in.right.data() + start, a.left.data() + start, a.right.data() + start, n);
                reference->process (in.left.data() + start, in.right.data() + start, b.left.data() + start, b.right.data() + start, n);
                fourPass->process (in.left.data() + start, in.right.data() + start, exact.left.data() + start,
                                   exact.right.data() + start, n);
            }
            EXPECT_LE (largestDifference (a, b), 1e-5 * peakOf (b)) << kind.name << " at " << c.rate << " Hz, blocks of " << c.block;
            if (c.rate >= 8000.0f)   // (at 2000 Hz the input diffusers are too short for runs)
            {
                EXPECT_TRUE (a.left != b.left || a.right != b.right) << kind.name << " at " << c.rate << " Hz: the block path did not run";
            }
            EXPECT_TRUE (exact.left == b.left && exact.right == b.right)
                << kind.name << " at " << c.rate << " Hz, blocks of " << c.block << ": differs by " << largestDifference (exact, b);
        }
}

// The per-sample reference keeps the plate's arithmetic exactly: its output (a hash of every sample's bits)
// is pinned, as the plate computed it before the block path existed.
TEST (PlateBlockPath, ReferenceOutputIsPinnedBitForBit)
{
    struct Case { int kind; std::uint64_t hash; };
    const Case cases[] = { { 2, 0x34a7280220317ed6ull }, { 1, 0xf66d4524e2280383ull }, { 0, 0xee4e62cb358070e2ull } };
    for (const auto& c : cases)
    {
        auto processor = kinds[c.kind].make();
        processor->setSampleRate (48000.0f);
        useReferenceOnly (*processor);
        for (int i = 0; i < processor->getNumParameters(); ++i)
            processor->setParameter (i, 0.7f);

        std::vector<float> l (512), r (512);
        std::uint32_t seed = 1;
        std::uint64_t hash = 1469598103934665603ull;   // FNV-1a over the output bits
        const auto add = [&hash] (float x) {
            std::uint32_t bits;
            std::memcpy (&bits, &x, sizeof bits);
            hash = (hash ^ bits) * 1099511628211ull;
        };
        for (int block = 0; block < 400; ++block)
        {
            for (int i = 0; i < 512; ++i)
            {
                seed = seed * 1664525u + 1013904223u;
                l[(size_t) i] = block < 100 ? (float) (seed >> 9) / 8388608.0f - 0.5f : 0.0f;
                r[(size_t) i] = -l[(size_t) i];
            }
            processor->process (l.data(), r.data(), l.data(), r.data(), 512);
            for (int i = 0; i < 512; ++i)
            {
                add (l[(size_t) i]);
                add (r[(size_t) i]);
            }
        }
        EXPECT_EQ (hash, c.hash) << kinds[c.kind].name;
    }
}
