// The plug-ins the bridge tests host: a reverb of our own (VST2) and the rate probe (VST3).
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace BridgeTestPlugins
{
    inline juce::String reverbPath()   { return MIRVO_STAGE_DIR "/Shared/VST Plugins 64/Aero Hall Lite.so"; }
    constexpr int reverbUid = ('M' << 24) | ('#' << 16) | ('R' << 8) | '2';

    /** Plays an impulse, then silence, in blocks of 256 until something comes out (40 blocks at most):
        the magnitude of that block, 0 when nothing came. */
    inline float impulseTail (juce::AudioProcessor& p)
    {
        juce::MidiBuffer none;
        juce::AudioBuffer<float> b (2, 256);
        float tail = 0;
        for (int i = 0; i < 40 && tail == 0.0f; ++i)
        {
            b.clear();
            if (i == 0)
                b.setSample (0, 0, 1.0f);
            p.processBlock (b, none);
            tail = b.getMagnitude (0, 256) + b.getMagnitude (1, 256);
        }
        return tail;
    }

   #ifdef MIRVO_RATE_PROBE_VST3
    inline juce::String probePath()    { return MIRVO_RATE_PROBE_VST3; }
    /** The probe's uid as a plug-in list keeps it (the framework's deprecated uid), 0 when it cannot be read. */
    inline int probeUid()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, probePath());
        return types.isEmpty() ? 0 : types[0]->deprecatedUid;
    }
    /** The probe's output level at a rate (its output is the prepared rate / 1e6). */
    inline float probeLevel (double rate)   { return (float) (rate / 1.0e6); }
   #endif
}
