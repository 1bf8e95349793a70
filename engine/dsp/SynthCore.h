#pragma once

#include "BlockEvent.h"
#include "DspCpu.h"
#include "EnvelopeBank.h"
#include "LaneSpans.h"
#include "VoiceEvent.h"
#include "ZoneFilter.h"
#include "ZoneVoiceEngine.h"

struct LayerRecord;
struct WaveformRecord;

/** The signal-processing state of the four zones and the steps of a block that touch it: the zones'
    envelope banks (the amplitude bank allocates the voices), voice engines, filters, the pitch wheel, the
    waiting mono and unison notes, the unison spread and the work arrays one zone sample uses. The processor
    owns one: it prepares the active zones at every block start and renders the block through renderBlock,
    which is also how the tests, the fuzz targets and the benchmark play it.

    Zone values are the normalized values of the zone's parameters, in parameter order (0 "M.Volume" ... 44
    "AutoGlide"). Nothing here allocates except bindZone(), which runs off the audio thread. */
struct alignas (32) SynthCore
{
    static constexpr int numZones = 4;
    static constexpr int numLanes = 32;

    /** Positions of the zone values this core reads. */
    enum ZoneValue : int
    {
        volumeValue = 0, panValue = 1, channelValue = 2, voiceModeValue = 3, unisonValue = 4, qualityValue = 7,
        bendRangeValue = 8, octaveValue = 9, tuneValue = 10, fineValue = 11, amplitudeEnvelope = 12,
        filterEnvelope = 20, pitchEnvelope = 28, filterModeValue = 36, filterFreqValue = 37, filterRezoValue = 38,
        filterSmoothValue = 39, filterEnvelopeValue = 40, filterLimitValue = 41,
        masterLimiterValue = 42,   // "MasterLmt": the processor's block applies it, not the synthesizer
        glideValue = 43, autoGlideValue = 44, numZoneValues = 45
    };
    /** Offsets inside an envelope's eight values. */
    enum EnvelopeValue : int { envAttack = 0, envDecay, envSustain, envRelease, envVelocity, envCp, envC, envMode };

    SynthCore();
    ~SynthCore();
    SynthCore (const SynthCore&) = delete;
    SynthCore& operator= (const SynthCore&) = delete;

    /** What the core's owner does with the channel events a zone takes and the core leaves alone: controllers
        other than the channel mode ones, aftertouch, and the pitch wheel (which the core follows too). */
    struct EventListener
    {
        virtual ~EventListener() = default;
        /** Once for every active zone whose channel takes the event, in zone order, at the event's sample. */
        virtual void zoneEvent (int zone, const MMidiEvent& event) noexcept = 0;
    };

    /** What the zone plays from, set each block by prepareZone. */
    struct ZoneSource
    {
        const float* values = nullptr;        // the zone values of the current program
        LayerRecord* const* layers = nullptr; // in list order
        int layerCount = 0;
    };

    EnvelopeBank amplitudeBanks[numZones];
    EnvelopeBank filterBanks[numZones];
    EnvelopeBank pitchBanks[numZones];
    ZoneVoiceEngine* zoneVoiceEngines[numZones] {};   // owned
    ZoneFilter zoneFilters[numZones][2];              // left, right
    ZoneSource zones[numZones];
    DspCpu::Width width = DspCpu::Width::sse2;
    double sampleRate = 44100.0;
    double hostTempo = 120.0;
    float bendCurrent = 0.0f, bendTarget = 0.0f, bendStep = 0.0f;
    float cachedOctave[numZones] {}, cachedTune[numZones] {};
    bool deferredNoteFlag[numZones] {};
    VoiceEvent deferredNote[numZones];
    bool freshNote = true;   // whether the next layer note start restarts its sequence
    float unisonVolume = 1.0f, unisonPan = 0.5f, unisonPhase = 0.0f, unisonDetune = 0.5f;
    float unisonVolumeStep = 0.0f, unisonPanStep = 0.0f, unisonPhaseStep = 0.0f, unisonDetuneStep = 0.0f;
    int idleCounter[numZones] {};
    /** Renders as the plain steps read, every lane of every sample with every value worked out anew, the
        lanes that stay silent until their next note and the filter coefficients that did not change too:
        the reference that leaving them out is checked against. */
    bool plainRendering = false;

    // Work arrays of the zone sample being rendered, shared by the four zones.
    alignas (32) float stepFilterSum[numLanes] {};
    alignas (32) float tapLeft[64][numLanes] {};
    alignas (32) float tapRight[64][numLanes] {};
    alignas (32) float laneLeft[numLanes] {};
    alignas (32) float laneRight[numLanes] {};

    /** Off the audio thread: replaces the zone's renderers by new ones for its layers (one for a static
        layer, two for a sequenced one), tuned from aFrequency, and points the layers at them. */
    void bindZone (int zone, LayerRecord* const* layers, int layerCount, const float* aFrequency,
                   const WaveformRecord* zoneWaveforms);

    bool isZoneActive (int zone) const noexcept;

    /** Per block, for an active zone: the zone's values and layers, the transposition check, the banks'
        voice mode and values, the voice engine upkeep, the merge modes and the filters' block settings. */
    void prepareZone (int zone, const float* values, LayerRecord* const* layers, int layerCount) noexcept;

    /** Whether the zone's "MIDI CH Input" takes an event of this channel (0 for system messages). */
    bool zoneTakesChannel (int zone, int channel) const noexcept;
    /** The note number shifted by the zone's "Octave" and "M.Tune", clamped to 0 to 127. */
    int transposeNote (int zone, int note) const noexcept;

    // Event handling of one zone (the note already transposed).
    void zoneNoteOn (int zone, const VoiceEvent& note) noexcept;
    void zoneNoteOff (int zone, const VoiceEvent& note) noexcept;
    /** The one routing of notes to zones: a note-on (velocity above 0) or note-off for every active zone
        whose channel takes it, transposed for each zone; other events are left alone. */
    void handleNoteEvent (const VoiceEvent& event) noexcept;
    /** All sound off (controller 120) and "Panic": every lane of the zone free and silent at once. */
    void resetZone (int zone) noexcept;
    /** All notes off (controller 123): every key of the zone up and its lanes released. */
    void releaseZone (int zone) noexcept;
    /** Sets the pitch-bend target from a wheel value 0 to 16383. */
    void setPitchWheel (int wheelValue) noexcept;
    /** One sample's step of the bend towards its target (of renderBlock's per-sample steps, the one whose
        timing is looked at on its own). */
    void smoothBend() noexcept;

    /** Renders numSamples samples of the prepared zones, every active zone adding into its own left[zone] and
        right[zone] (which may be one buffer): per sample first the events of that sample in list order, then
        the waiting notes, the bend smoothing and each active zone's sample. Events are in sample order;
        those before the block's first sample or after its last are not played. Notes go to the zones (as
        handleNoteEvent); every other event to each active zone whose channel takes it: the channel mode
        controllers act on the zone, the rest go to the listener, and the wheel also moves the bend. A block
        may be rendered in several calls: the samples of one call continue those of the call before. Call it
        with denormals flushed; it allocates and waits for nothing. */
    void renderBlock (const BlockEvent* events, int numEvents, float* const* left, float* const* right,
                      int numSamples, EventListener* listener = nullptr) noexcept;

private:
    void applyEvent (const MMidiEvent& event, EventListener* listener) noexcept;
    /** Acts on the channel mode controllers the zone plays by (all sound off, all notes off); false for
        every other controller, which is the listener's. */
    bool handleModeController (int zone, int controller) noexcept;
    void startDeferredNotes() noexcept;
    /** Renders sample s of an active zone and adds it to left[s] and right[s]. */
    void renderZoneSample (int zone, float* left, float* right, int s) noexcept;
    void startZoneNote (int zone, const VoiceEvent& note) noexcept;
    bool laneZeroFading (int zone) const noexcept;
    void handOverToLayers (int zone) noexcept;
    /** A note restarting the lane: its decimation and voice filter state back to rest. */
    void startLaneClean (int zone, int lane) noexcept;
    /** The lane groups of [0, laneCount) with a lane that sounds, or could sound before a note restarts it. */
    LaneSpans audibleSpans (int zone, int laneCount) const noexcept;
    void renderLayers (int zone, const LaneSpans& spans, int laneCount) noexcept;
};
