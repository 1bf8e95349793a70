#pragma once

#include "engine/dsp/SynthCore.h"

/** Where each of the synthesizer's automatable parameters sits in the processor's parameter list. Hosts,
    the shell, saved remote maps and the editor address parameters by these indices, so the numbering is
    fixed: per zone 45 zone parameters, then 16 layer slots (14 layer parameters followed by 128 steps of 8
    step parameters each), then 12 effect slots of 24 parameters (ON, WetDry, 22 forwarded ones). */
namespace MParameterLayout
{
    constexpr int numZones = SynthCore::numZones;
    constexpr int zoneParameters = SynthCore::numZoneValues;
    constexpr int layerSlots = 16;
    constexpr int layerParameters = 14;
    constexpr int stepsPerLayer = 128;
    constexpr int stepParameters = 8;
    constexpr int effectSlots = 12;
    constexpr int effectParameters = 24;
    constexpr int forwardedParameters = effectParameters - 2;

    constexpr int layerStride = layerParameters + stepsPerLayer * stepParameters;
    constexpr int effectsStart = zoneParameters + layerSlots * layerStride;
    constexpr int zoneStride = effectsStart + effectSlots * effectParameters;
    constexpr int total = numZones * zoneStride;

    static_assert (layerStride == 1038 && effectsStart == 16653 && zoneStride == 16941 && total == 67764,
                   "stored remote maps and hosts' automation address parameters by these numbers");

    constexpr int zoneParameter (int zone, int k) noexcept              { return zoneStride * zone + k; }
    constexpr int layerParameter (int zone, int layer, int j) noexcept  { return zoneStride * zone + zoneParameters + layerStride * layer + j; }
    constexpr int stepParameter (int zone, int layer, int step, int i) noexcept
    {
        return layerParameter (zone, layer, layerParameters + stepParameters * step + i);
    }
    constexpr int effectParameter (int zone, int effect, int q) noexcept
    {
        return zoneStride * zone + effectsStart + effectParameters * effect + q;
    }

    enum class Kind { zone, layer, step, effect, none };

    /** What one index addresses; field is k, j, i or q of the group. */
    struct Location
    {
        Kind kind = Kind::none;
        int zone = -1, layer = -1, step = -1, effect = -1, field = -1;
    };

    constexpr Location locate (int index) noexcept
    {
        Location at;
        if (index < 0 || index >= total)
            return at;

        at.zone = index / zoneStride;
        int rest = index % zoneStride;

        if (rest < zoneParameters)
        {
            at.kind = Kind::zone;
            at.field = rest;
        }
        else if (rest < effectsStart)
        {
            rest -= zoneParameters;
            at.layer = rest / layerStride;
            rest %= layerStride;
            if (rest < layerParameters)
            {
                at.kind = Kind::layer;
                at.field = rest;
            }
            else
            {
                at.kind = Kind::step;
                at.step = (rest - layerParameters) / stepParameters;
                at.field = (rest - layerParameters) % stepParameters;
            }
        }
        else
        {
            at.kind = Kind::effect;
            at.effect = (rest - effectsStart) / effectParameters;
            at.field = (rest - effectsStart) % effectParameters;
        }
        return at;
    }
}
