#pragma once

#include "engine/dsp/LayerRecord.h"
#include "engine/dsp/SynthCore.h"

#include <juce_core/juce_core.h>

/** The processor state: one blob that is the host's saved project data, a bank file (all programs) and a
    program file (one program). Little-endian numbers, strings as UTF-8 with a closing zero byte. These are
    the blob's constants and field orders; MStateWriter writes it and MStateReader parses it. */
namespace MStateFormat
{
    constexpr const char* tag = "Mirvo TQ";
    constexpr const char* endTag = "END";
    /** After the end tag a bank (the all-programs form) may name the bank its programs came from: this tag,
        then the name. Every reader stops at the end tag, so earlier versions load such a blob as before, and
        a blob without it (every earlier one) names no bank. */
    constexpr const char* bankNameTag = "BANK";
    /** 9: a layer's merge value is stored as it stands (8 and below stored multiply as 1.0). */
    constexpr int currentVersion = 9;
    /** Stands where the program count of a bank stands: the bytes 74 73 72 70. */
    constexpr int oneProgramMarker = 0x70727374;

    constexpr int numPrograms = 128;
    constexpr int numZones = SynthCore::numZones;
    constexpr int wavebanksPerZone = 4;
    constexpr int zoneSwitchCount = 3;
    constexpr int zoneValueCount = 256;
    constexpr int layerValueCount = 13;
    constexpr int stepValueCount = 8;
    constexpr int maxSteps = LayerRecord::maxSteps;
    constexpr int editorPages = 3;   // amplitude, filter, pitch envelope

    /** Layers of version 8 and below stored multiply-without-boost as 1.0; today that is 0.32 (1.0 means
        add, and later versions keep it). */
    constexpr float legacyMultiplyMerge = 1.0f;
    constexpr float multiplyMerge = 0.32f;

    // What each version holds; any version number is accepted and follows the nearest of these rules.
    inline bool hasAFrequency (int version) noexcept    { return version >= 8; }
    inline bool hasZoneSwitches (int version) noexcept  { return version >= 6; }
    inline bool hasEffectType (int version) noexcept    { return version >= 4; }
    inline bool hasEffects (int version) noexcept       { return version >= 2; }
    inline bool hasLegacyMerge (int version) noexcept   { return version <= 8; }

    constexpr float defaultAFrequency = 440.0f;
    /** The remote code of a parameter no MIDI event drives. */
    constexpr int noRemoteCode = -1;

    inline juce::String programTag (int index)  { return "P" + juce::String (index); }
    inline juce::String zoneTag (int zone)      { return "Z" + juce::String (zone); }
    inline juce::String layerTag (int index)    { return "Sq" + juce::String (index) + ":"; }
    inline juce::String stepTag (int index)     { return "St" + juce::String (index) + ":"; }

    /** The thirteen layer values in the order the blob holds them (not the order of the record). */
    inline float LayerRecord::* const layerFields[layerValueCount] = {
        &LayerRecord::sync, &LayerRecord::mode, &LayerRecord::time1, &LayerRecord::time2, &LayerRecord::loopTo,
        &LayerRecord::tune, &LayerRecord::volume, &LayerRecord::pan, &LayerRecord::fine, &LayerRecord::mute,
        &LayerRecord::solo, &LayerRecord::mergeType, &LayerRecord::pitchEnvelope
    };

    /** The eight step values in the order the blob holds them. */
    inline float StepRecord::* const stepFields[stepValueCount] = {
        &StepRecord::volume, &StepRecord::pan, &StepRecord::fine, &StepRecord::wave,
        &StepRecord::tune, &StepRecord::time, &StepRecord::crossfade, &StepRecord::filter
    };
}
