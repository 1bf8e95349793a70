#pragma once

#include <juce_core/juce_core.h>
#include <utility>
#include <vector>

/** The bridge state: what getState (':') answers and setState (';') applies. On the wire a blob, "ZIP"
    followed by a zlib stream of the versioned state: the tag "{V4}", int32 learn count, learn entries
    (int32 controller number, int32 parameter index), int64 plug-in state size, the plug-in state, float64
    oversampling factor, int64 current program. A blob without "ZIP", or one whose inflated bytes do not
    start with "{V", is the plug-in's own state as a whole. */
struct BridgeState
{
    /** One MIDI-learn entry: controller number, parameter index. */
    using LearnEntry = std::pair<int32_t, int32_t>;

    std::vector<LearnEntry> learnList;
    juce::MemoryBlock pluginState;
    double oversamplingFactor = 1.0;
    int64_t currentProgram = 0;

    /** How accepted bytes are to be applied. */
    enum class Kind
    {
        pluginOnly,     // pluginState alone, straight to the plug-in
        versioned,      // learn list and plug-in state; factor and program too when hasFactorAndProgram
        broken          // a versioned state whose fields do not fit, or a compressed one that does not inflate
    };

    Kind kind = Kind::versioned;
    /** Only the tag "{V4}" carries the factor and the program: another "{V" tag means factor 1 and no program. */
    bool hasFactorAndProgram = true;

    /** "ZIP" and the compressed versioned state. */
    juce::MemoryBlock toBlob() const;

    /** Reads received bytes the way setState applies them. */
    static BridgeState accept (const void* data, size_t size);

    /** The versioned state alone, uncompressed. */
    juce::MemoryBlock toVersionedBytes() const;
};
