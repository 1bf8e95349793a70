#include "SynthCore.h"

#include "LayerRecord.h"
#include "StepDecode.h"
#include "VoiceRenderer.h"
#include "WaveformRecord.h"

#include <cmath>

namespace
{
    float clamp01 (float x) noexcept   { return x < 0.0f ? 0.0f : x > 1.0f ? 1.0f : x; }

    /** A stored value brought into the normalized range before it is decoded to an integer (NaN as 0), so a
        damaged value cannot overflow the conversion. */
    double normalized (float x) noexcept   { return ! (x > 0.0f) ? 0.0 : x > 1.0f ? 1.0 : (double) x; }

    int renderersOf (const LayerRecord& layer) noexcept   { return layer.isStatic() ? 1 : 2; }

    /** The list position of the unison voice that keeps the centre pitch, by voice count (-1: none). */
    int centreVoicePosition (int voiceCount) noexcept
    {
        switch (voiceCount)
        {
            case 4:  return 2;
            case 8:  return 4;
            case 16: return 8;
            case 24: return 11;
            case 32: return 16;
            default: return -1;
        }
    }
}

SynthCore::SynthCore()
{
    for (auto*& engine : zoneVoiceEngines)
        engine = new ZoneVoiceEngine();
}

SynthCore::~SynthCore()
{
    for (auto* engine : zoneVoiceEngines)
        delete engine;
}

void SynthCore::bindZone (int zone, LayerRecord* const* layers, int layerCount, const float* aFrequency,
                          const WaveformRecord* zoneWaveforms)
{
    auto& engine = *zoneVoiceEngines[zone];
    engine.deleteRenderers();
    for (int l = 0; l < layerCount; ++l)
    {
        auto& layer = *layers[l];
        layer.renderers[0] = layer.renderers[1] = nullptr;
        layer.zoneWaveforms = zoneWaveforms;
        for (int r = 0; r < renderersOf (layer); ++r)
        {
            auto* renderer = engine.addRenderer();
            renderer->pitchEnvelopeAmount = &layer.pitchEnvelope;
            renderer->aFrequency = aFrequency;
            renderer->engine = &engine;
            renderer->setMergeType (layer.mergeType);
            if (zoneWaveforms != nullptr)   // otherwise the renderer's lanes keep reading silence
                for (auto& wave : renderer->wave)
                    wave = zoneWaveforms[0].samples;
            layer.renderers[r] = renderer;
        }
    }
    zones[zone] = { zones[zone].values, layers, layerCount };
}

bool SynthCore::isZoneActive (int zone) const noexcept
{
    return zoneVoiceEngines[zone] != nullptr && zoneVoiceEngines[zone]->isActive();
}

void SynthCore::prepareZone (int zone, const float* values, LayerRecord* const* layers, int layerCount) noexcept
{
    zones[zone] = { values, layers, layerCount };
    auto& amplitude = amplitudeBanks[zone];

    // A transposition change cuts the zone's notes: their held keys were counted untransposed.
    if (values[octaveValue] != cachedOctave[zone])
    {
        cachedOctave[zone] = values[octaveValue];
        amplitude.reset();
    }
    if (values[tuneValue] != cachedTune[zone])
    {
        cachedTune[zone] = values[tuneValue];
        amplitude.reset();
    }

    EnvelopeBank* banks[] = { &amplitude, &filterBanks[zone], &pitchBanks[zone] };
    const int firstValues[] = { amplitudeEnvelope, filterEnvelope, pitchEnvelope };
    for (int b = 0; b < 3; ++b)
    {
        const float* v = values + firstValues[b];
        banks[b]->setVoiceMode (values[voiceModeValue]);
        banks[b]->bind (v + envVelocity, v + envC, v + envCp, v + envAttack, v + envDecay, v + envSustain,
                        v + envRelease, (float) sampleRate, values + unisonValue, v[envMode]);
    }

    zoneVoiceEngines[zone]->update ((float) sampleRate, amplitude.voiceCount, values + fineValue,
                                    values + bendRangeValue, values + glideValue, &bendCurrent,
                                    values[qualityValue]);

    for (int l = 0; l < layerCount; ++l)
        for (auto* renderer : layers[l]->renderers)
            if (renderer != nullptr)
                renderer->setMergeType (layers[l]->mergeType);

    for (auto& filter : zoneFilters[zone])
    {
        filter.sampleRate = (float) sampleRate;
        filter.setBlockSettings (values[filterLimitValue], values[filterSmoothValue], values[filterRezoValue],
                                 values[filterModeValue], amplitude.voiceCount);
    }
}

bool SynthCore::zoneTakesChannel (int zone, int channel) const noexcept
{
    const int wanted = StepDecode::truncate (normalized (zones[zone].values[channelValue]) * 16.0);
    return wanted == 0 || channel == wanted;
}

int SynthCore::transposeNote (int zone, int note) const noexcept
{
    const float* values = zones[zone].values;
    const int octaveShift = StepDecode::truncate (72.0 - normalized (values[octaveValue]) * 6.0 * 24.0);
    const int tuneShift = StepDecode::truncate (normalized (values[tuneValue]) * 24.0 - 12.0);
    return StepDecode::clamp (note - octaveShift + tuneShift, 0, 127);
}

void SynthCore::handleNoteEvent (const VoiceEvent& event) noexcept
{
    if (! event.isNote())
        return;
    // A note-on of velocity 0 is a note-off, as MIDI has it.
    const bool on = event.kind == VoiceEvent::noteOn && event.velocity > 0;
    for (int zone = 0; zone < numZones; ++zone)
    {
        if (! isZoneActive (zone) || ! zoneTakesChannel (zone, event.channel))
            continue;
        const int note = transposeNote (zone, event.note);
        if (on)
            zoneNoteOn (zone, VoiceEvent::makeNoteOn (event.channel, note, event.velocity));
        else
            zoneNoteOff (zone, VoiceEvent::makeNoteOff (event.channel, note, event.velocity));
    }
}

void SynthCore::startZoneNote (int zone, const VoiceEvent& note) noexcept
{
    const int lane = amplitudeBanks[zone].noteOn (note, -1);
    filterBanks[zone].noteOn (note, lane);
    pitchBanks[zone].noteOn (note, lane);
}

bool SynthCore::laneZeroFading (int zone) const noexcept
{
    const auto& amplitude = amplitudeBanks[zone];
    if (amplitude.isLooped())
        return amplitude.loopGain[0] != 0.0f;
    return amplitude.stage[0] == 1.0f && amplitude.level[0] > 0.0f;
}

void SynthCore::zoneNoteOn (int zone, const VoiceEvent& note) noexcept
{
    auto& amplitude = amplitudeBanks[zone];
    const bool unison = amplitude.unisonOn();
    const bool poly = amplitude.voiceCount > 1 && ! unison;
    if (poly || ! amplitude.heldNotes.isEmpty() || ! laneZeroFading (zone))
    {
        startZoneNote (zone, note);
        return;
    }

    // Mono or unison with no key held while the last phrase still sounds: fade it out first, so the new
    // phrase starts from silence; a later note-on replaces the waiting one.
    const int fading = unison ? amplitude.voiceCount : 1;
    for (int lane = 0; lane < fading; ++lane)
        amplitude.fastRelease (lane);
    deferredNoteFlag[zone] = true;
    deferredNote[zone] = note;
}

void SynthCore::zoneNoteOff (int zone, const VoiceEvent& note) noexcept
{
    // The key of a note still waiting for its fade came up before the note began: it never sounds.
    if (deferredNoteFlag[zone] && deferredNote[zone].note == note.note)
    {
        deferredNoteFlag[zone] = false;
        return;
    }
    amplitudeBanks[zone].noteOff (note);
    filterBanks[zone].noteOff (note);
    pitchBanks[zone].noteOff (note);
}

void SynthCore::resetZone (int zone) noexcept
{
    amplitudeBanks[zone].reset();
    filterBanks[zone].reset();
    pitchBanks[zone].reset();
    deferredNoteFlag[zone] = false;
}

void SynthCore::releaseZone (int zone) noexcept
{
    amplitudeBanks[zone].releaseAll();
    filterBanks[zone].releaseAll();
    pitchBanks[zone].releaseAll();
    deferredNoteFlag[zone] = false;
}

bool SynthCore::handleModeController (int zone, int controller) noexcept
{
    constexpr int allSoundOff = 120, allNotesOff = 123;
    if (controller == allSoundOff)
        resetZone (zone);
    else if (controller == allNotesOff)
        releaseZone (zone);
    else
        return false;
    return true;
}

void SynthCore::applyEvent (const MMidiEvent& event, EventListener* listener) noexcept
{
    if (event.kind == MMidiEvent::none)
        return;
    if (event.kind == MMidiEvent::noteOn || event.kind == MMidiEvent::noteOff)
    {
        handleNoteEvent (event.kind == MMidiEvent::noteOn
                             ? VoiceEvent::makeNoteOn (event.channel, event.first, event.second)
                             : VoiceEvent::makeNoteOff (event.channel, event.first, event.second));
        return;
    }

    // Zone by zone: what the listener does for one zone (a remote value can be the next zone's channel)
    // comes before the next zone's channel is looked at.
    for (int zone = 0; zone < numZones; ++zone)
    {
        if (! isZoneActive (zone) || ! zoneTakesChannel (zone, event.channel))
            continue;
        if (event.kind == MMidiEvent::controller && handleModeController (zone, event.first))
            continue;
        if (listener != nullptr)
            listener->zoneEvent (zone, event);
        if (event.kind == MMidiEvent::pitchWheel)
            setPitchWheel (event.wheelValue());
    }
}

void SynthCore::setPitchWheel (int wheelValue) noexcept
{
    const int w = StepDecode::clamp (wheelValue - 8192, -8191, 8191);
    bendTarget = (float) (int) ((double) w * 127.0 / 8191.0) / 127.0f;
    bendStep = std::fabs (bendCurrent - bendTarget) / (float) (sampleRate * 0.08);
}

void SynthCore::startDeferredNotes() noexcept
{
    for (int zone = 0; zone < numZones; ++zone)
    {
        if (! deferredNoteFlag[zone] || ! isZoneActive (zone))
            continue;
        const auto& amplitude = amplitudeBanks[zone];
        // A zone switched to poly play meanwhile was reset: the waiting note goes with the rest rather than
        // starting whenever the zone plays mono again.
        if (amplitude.voiceCount > 1 && ! amplitude.unisonOn())
            deferredNoteFlag[zone] = false;
        else if (amplitude.isLaneFree (0))
        {
            deferredNoteFlag[zone] = false;
            startZoneNote (zone, deferredNote[zone]);
        }
    }
}

void SynthCore::smoothBend() noexcept
{
    if (bendTarget == bendCurrent)
        return;
    if (bendCurrent < bendTarget)
        bendCurrent = bendCurrent + bendStep >= bendTarget ? bendTarget : bendCurrent + bendStep;
    else
        bendCurrent = bendCurrent - bendStep <= bendTarget ? bendTarget : bendCurrent - bendStep;
}

void SynthCore::handOverToLayers (int zone) noexcept
{
    const auto& source = zones[zone];
    const auto& amplitude = amplitudeBanks[zone];
    const float unisonAmount = source.values[unisonValue];
    const bool unison = unisonAmount > 0.0f;
    const int voiceCount = amplitude.voiceCount;
    const bool poly = voiceCount > 1 && ! unison;
    const bool autoGlide = ! poly && source.values[autoGlideValue] > 0.0f;
    const int centre = centreVoicePosition (voiceCount);

    for (int position = 0; position < amplitude.pendingEvents.size(); ++position)
    {
        const auto& m = amplitude.pendingEvents[position];
        if (m.isMarker (VoiceEvent::phraseStart))
            freshNote = true;
        else if (m.isMarker (VoiceEvent::legato))
            freshNote = false;
        else if (m.isMarker (VoiceEvent::unisonSetUp))
        {
            const float u = unisonAmount * unisonAmount * unisonAmount * unisonAmount * 0.48f;
            const float n = (float) voiceCount;
            unisonVolume = 1.0f;
            unisonPan = 0.2f;
            unisonPhase = 0.0f;
            unisonDetune = 0.5f - u * 0.5f;
            unisonVolumeStep = 0.5f / n;
            unisonPhaseStep = 0.8f / n;
            unisonDetuneStep = u / n;
            unisonPanStep = 0.8f / n;
        }
        if (! m.isNote())
            continue;

        const bool restart = freshNote || poly;
        if (restart)
            startLaneClean (zone, m.lane);
        for (int l = 0; l < source.layerCount; ++l)
        {
            float volume = 1.0f, pan = 0.5f, phase = 0.0f, detune = 0.5f;
            if (unison)
            {
                // The running values move once per layer, so several layers spread across each other.
                unisonVolume -= unisonVolumeStep;
                unisonPan += unisonPanStep;
                unisonPhase += unisonPhaseStep;
                unisonDetune += unisonDetuneStep;
                if (voiceCount > 1)
                {
                    volume = unisonVolume;
                    pan = unisonPan;
                    phase = unisonPhase;
                    detune = position == centre ? 0.5f : unisonDetune;
                }
            }
            auto& layer = *source.layers[l];
            layer.startNote (m, detune, volume, pan, phase, restart, unison, sampleRate);
            if (autoGlide && freshNote && layer.renderers[0] != nullptr && m.lane >= 0 && m.lane < numLanes)
                layer.renderers[0]->currentIncrement[m.lane] = layer.renderers[0]->targetIncrement[m.lane];
        }
    }
}

void SynthCore::startLaneClean (int zone, int lane) noexcept
{
    // The lane's renderers restart their phase now. Whatever the lane played before (a released note still
    // runs on silently, a stolen one faded only in level) must not ring into the new note: the decimation
    // low-pass of the lane, shared by the zone's layers, and its voice filter start from rest. A stolen
    // lane's envelope started a sample earlier, so the filter is cleared again here, in step with the sound.
    if (lane < 0 || lane >= numLanes)
        return;
    auto& engine = *zoneVoiceEngines[zone];
    if (! engine.renderers.empty())
        engine.renderers.front()->clearDecimation (lane);
    amplitudeBanks[zone].started[lane] = true;
}

LaneSpans SynthCore::audibleSpans (int zone, int laneCount) const noexcept
{
    if (plainRendering)
        return LaneSpans::all (laneCount);

    // A lane left out is restarted by its next note (phase, decimation and filter from rest), so what it
    // would have rendered meanwhile is never heard.
    const auto& amplitude = amplitudeBanks[zone];
    const int group = width == DspCpu::Width::avx ? 8 : 4;
    const int voices = amplitude.voiceCount < laneCount ? amplitude.voiceCount : laneCount;
    LaneSpans spans;
    for (int first = 0; first < laneCount; first += group)
    {
        // A sounding lane mostly shows in its output: the first lane of a busy group ends the look.
        const int end = first + group < voices ? first + group : voices;
        int i = first;
        while (i < end && amplitude.isLaneDormant (i))
            ++i;
        if (i < end)
            spans.add (first, group);
    }
    return spans;
}

void SynthCore::renderLayers (int zone, const LaneSpans& spans, int laneCount) noexcept
{
    const auto& source = zones[zone];
    const auto& engine = *zoneVoiceEngines[zone];
    const int taps = engine.oversampling;

    // A static layer merges as its renderer writes; the first one also takes the place of clearing the taps.
    bool merged = false;
    for (int l = 0; l < source.layerCount; ++l)
    {
        auto& layer = *source.layers[l];
        if (layer.renderers[0] == nullptr)
            continue;
        if (layer.renderers[1] == nullptr)
        {
            layer.renderers[0]->updateFrequencies (pitchBanks[zone]);
            for (const auto& span : spans)
                layer.renderers[0]->renderInto (tapLeft, tapRight, ! merged, width, span.count, span.first);
        }
        else
        {
            for (auto* renderer : layer.renderers)
            {
                renderer->updateFrequencies (pitchBanks[zone]);
                for (const auto& span : spans)
                    renderer->render (width, span.count, span.first);
            }
            for (const auto& span : spans)
            {
                if (! merged)
                    VoiceRenderer::clearTaps (tapLeft, tapRight, taps, span.count, span.first);
                layer.renderers[0]->mergeInto (tapLeft, tapRight, layer.renderers[1], width, span.count, span.first);
            }
        }
        merged = true;
    }
    for (const auto& span : spans)
    {
        if (! merged)
            VoiceRenderer::clearTaps (tapLeft, tapRight, taps, span.count, span.first);
        engine.renderers.front()->decimate (tapLeft, tapRight, laneLeft, laneRight, width, span.count, span.first);
    }

    // The lanes between the spans: silent, and their glide goes on.
    int next = 0;
    const auto skip = [&] (int first, int count)
    {
        if (count <= 0)
            return;
        for (auto* renderer : engine.renderers)
            renderer->skipLanes (count, first);
        for (int i = first; i < first + count; ++i)
            laneLeft[i] = laneRight[i] = 0.0f;
    };
    for (const auto& span : spans)
    {
        skip (next, span.first - next);
        next = span.first + span.count;
    }
    skip (next, laneCount - next);
}

void SynthCore::renderZoneSample (int zone, float* left, float* right, int s) noexcept
{
    const auto& source = zones[zone];
    const float* values = source.values;
    if (values == nullptr || ! isZoneActive (zone))
        return;
    auto& amplitude = amplitudeBanks[zone];
    const int voiceCount = amplitude.voiceCount;
    const int laneCount = DspCpu::roundedLanes (width, voiceCount);

    unisonVolume = 1.0f;
    unisonPan = 0.5f;
    unisonPhase = 0.0f;
    unisonDetune = 0.5f;
    handOverToLayers (zone);
    amplitude.pendingEvents.clear();
    filterBanks[zone].pendingEvents.clear();
    pitchBanks[zone].pendingEvents.clear();

    for (auto& sum : stepFilterSum)
        sum = 0.0f;
    bool stepsFilter = false;   // a sequenced layer adds its step filter values
    for (int l = 0; l < source.layerCount; ++l)
    {
        if (! source.layers[l]->isStatic())
        {
            source.layers[l]->advanceClock (voiceCount, hostTempo, stepFilterSum);
            stepsFilter = true;
        }
    }

    // A zone silent for about 4.5 s stops rendering until a note wakes its amplitude bank.
    if (! amplitude.idle)
        idleCounter[zone] = 0;
    else if (idleCounter[zone] < 999999)
        ++idleCounter[zone];
    if (amplitude.idle && idleCounter[zone] >= 199999)
        return;

    amplitude.advance (width);
    filterBanks[zone].advance (width);
    pitchBanks[zone].advance (width);
    amplitude.startStolenNotes();
    filterBanks[zone].startStolenNotes();
    pitchBanks[zone].startStolenNotes();

    const auto spans = audibleSpans (zone, laneCount);
    renderLayers (zone, spans, laneCount);

    auto& filters = zoneFilters[zone];
    for (const auto& span : spans)
    {
        ZoneFilter::setLaneCoefficients (filters[0], filters[1], amplitude, filterBanks[zone], stepFilterSum,
                                         values[filterEnvelopeValue], values[filterFreqValue], span.first, span.count,
                                         width, ! plainRendering && ! stepsFilter);
        filters[0].process (width, laneLeft, span.count, span.first);
        filters[1].process (width, laneRight, span.count, span.first);
    }

    const float comp = 0.8f - (values[unisonValue] > 0.0f ? 0.01f * (float) voiceCount : 0.0f);
    const float gainLeft = values[volumeValue] * clamp01 (1.0f - values[panValue]) * comp;
    const float gainRight = values[volumeValue] * clamp01 (values[panValue]) * comp;
    // Summed in lane order in locals: through the two buffers, which may alias, every lane would wait for
    // the store of the one before.
    float sumLeft = left[s], sumRight = right[s];
    for (int i = 0; i < voiceCount; ++i)
    {
        sumLeft += laneLeft[i] * amplitude.output[i] * gainLeft;
        sumRight += laneRight[i] * amplitude.output[i] * gainRight;
    }
    left[s] = sumLeft;
    right[s] = sumRight;
}

void SynthCore::renderBlock (const BlockEvent* events, int numEvents, float* const* left, float* const* right,
                             int numSamples, EventListener* listener) noexcept
{
    int next = 0;
    for (int s = 0; s < numSamples; ++s)
    {
        while (next < numEvents && events[next].sample < s)
            ++next;   // only events before the block's first sample
        for (; next < numEvents && events[next].sample == s; ++next)
            applyEvent (events[next].event, listener);

        startDeferredNotes();
        smoothBend();
        for (int zone = 0; zone < numZones; ++zone)
            if (isZoneActive (zone))
                renderZoneSample (zone, left[zone], right[zone], s);
    }
}
