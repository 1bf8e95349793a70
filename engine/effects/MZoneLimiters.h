#pragma once

#include "engine/dsp/SynthCore.h"
#include "plugins/list/PluginDescription.h"

class MirvoDataFiles;

/** One instance of the limiter plug-in ("pr_win64.so" in the data folder) per zone. The processor loads
    them afresh before every prepare; a missing limiter file leaves the zones without one, silently. */
class MZoneLimiters
{
public:
    static constexpr int numZones = SynthCore::numZones;

    MZoneLimiters();
    ~MZoneLimiters();

    /** Replaces each zone's limiter by a new instance of limiterPath, created with a local format manager.
        Does nothing while the data folder is unusable or the file is missing; a failed creation shows a
        message titled with the path and leaves the remaining zones as they were. */
    void loadLimiters (MirvoDataFiles& dataFiles, double sampleRate, int maximumBlockSize);

    /** Gives every existing limiter the play head, prepares it for blocks of up to maximumBlockSize and
        settles it on silence (settleSeconds of it). */
    void prepare (double sampleRate, int maximumBlockSize, juce::AudioPlayHead* playHead);

    /** A limiter adapts to what it hears, silence too: a fresh one meets its first note in another state
        than one that has run for a while, and the note's start sounds slightly different. This much silence
        brings a fresh one to where a running one rests, so a project exported the instant it opens sounds
        as one exported later. */
    static constexpr double settleSeconds = 0.25;

    mirvo::PluginDescription limiterDescription;

private:
    static void settle (juce::AudioPluginInstance& limiter, double sampleRate, int blockSize);

public:
    std::unique_ptr<juce::AudioPluginInstance> limiters[numZones];
};
