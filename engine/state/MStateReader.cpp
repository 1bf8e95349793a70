#include "MStateReader.h"
#include "MStateInput.h"
#include "MStoredEffect.h"
#include "engine/model/MParameterLayout.h"
#include "engine/model/MParameterTable.h"
#include "engine/processor/MirvoTQParameter.h"

#include <cmath>

namespace
{
    namespace F = MStateFormat;

    // The fewest bytes one element can take, so a count can be checked against what remains before
    // anything is made for it.
    constexpr size_t minimumEffectBytes = 2 + 8 + 4 + 4 + 8;                  // two empty strings, size, on, mix, program
    constexpr size_t minimumLayerBytes = 5 + 1 + F::layerValueCount * 4 + 8;  // "Sq0:", kind, values, step count
    constexpr size_t minimumStepBytes = 5 + F::stepValueCount * 4;            // "St0:", values

    // Whole banks of full zones are the most the editor ever makes. A blob asking for more (a layer record
    // is some 22 KB, an effect slot of the current program becomes a plug-in instance) is refused rather
    // than allocated: a few hundred bytes of blob must not cost megabytes.
    constexpr int maximumLayers = F::numPrograms * F::numZones * MParameterLayout::layerSlots;
    constexpr int maximumEffects = F::numPrograms * F::numZones * MParameterLayout::effectSlots;

    /** A normalized value as the records hold it: one that is no number keeps what the record holds, one
        outside 0 to 1 is clamped. */
    float normalized (float stored, float fallback) noexcept
    {
        return std::isfinite (stored) ? juce::jlimit (0.0f, 1.0f, stored) : fallback;
    }

    /** Blobs of other versions (and other tools) may hold what this one would never write. Only what cannot
        be read safely fails the blob: a wrong tag, a count the bytes cannot hold or the memory budget, a
        string without its end. What is merely out of range is clamped, what lies beyond the records' limits
        is read over and dropped, so such a blob still loads. */
    class Parser
    {
    public:
        Parser (const void* data, size_t size, const MStateReader::EffectFactory& factory)
            : in (data, size), makeEffect (factory) {}

        bool parse (MParsedState& state)
        {
            if (in.readString() != F::tag || ! in.ok())
                return false;

            version = state.version = in.readInt32();
            state.aFrequency = F::defaultAFrequency;
            if (F::hasAFrequency (version))
                if (const auto stored = in.readFloat(); std::isfinite (stored))
                    state.aFrequency = stored;

            const auto count = in.readInt32();
            if (! in.ok())
                return false;

            int programsToRead = 1;
            state.oneProgram = count == F::oneProgramMarker;
            if (! state.oneProgram)
            {
                programsToRead = juce::jmax (0, count);   // none at all is a bank that only sets the header
                state.currentProgram = juce::jlimit (0, F::numPrograms - 1, (int) in.readInt32());
                state.editorPage = juce::jlimit (0, F::editorPages - 1, (int) in.readInt32());
            }

            for (int p = 0; p < programsToRead; ++p)
            {
                // Programs past the processor's are read over, into a record that is then dropped.
                std::unique_ptr<ProgramRecord> beyond;
                auto* program = p < F::numPrograms ? state.programs.add (new ProgramRecord())
                                                   : (beyond = std::make_unique<ProgramRecord>()).get();
                std::array<int, F::numZones> valueCounts {};
                if (! readProgram (*program, valueCounts))
                    return false;
                if (beyond == nullptr)
                    state.zoneValueCounts.push_back (valueCounts);
            }

            const auto codes = in.readCount (4);
            state.remoteCodes.resize ((size_t) codes);
            for (auto& code : state.remoteCodes)
                if (code = in.readInt32(); ! MirvoTQParameter::isValidRemoteCode (code))
                    code = F::noRemoteCode;   // a code no MIDI event has drives nothing

            if (in.readString() != F::endTag || ! in.ok())
                return false;
            if (! state.oneProgram)
                state.bankName = readBankName();
            return true;
        }

    private:
        /** What follows the end tag is another version's to add to: anything but a readable name there
            names no bank, and the blob loads all the same. */
        juce::String readBankName()
        {
            if (in.remaining() == 0 || in.readString() != F::bankNameTag)
                return {};
            const auto name = in.readString();
            return in.ok() ? name : juce::String();
        }

        bool readProgram (ProgramRecord& program, std::array<int, F::numZones>& valueCounts)
        {
            // Only the letter counts: the number is where the program came from, not where it goes.
            if (! in.readString().startsWithChar ('P') || ! in.ok())
                return false;
            program.name = in.readString();

            for (int z = 0; z < F::numZones; ++z)
                if (! readZone (program, z, valueCounts[(size_t) z]))
                    return false;
            return in.ok();
        }

        bool readZone (ProgramRecord& program, int z, int& valueCount)
        {
            if (in.readString() != F::zoneTag (z) || ! in.ok())
                return false;

            for (auto& name : program.wavebankNames[z])
                name = in.readString();
            for (auto& expanded : program.zoneSwitches[z])
                expanded = F::hasZoneSwitches (version) ? in.readBool() : true;

            const auto stored = in.readCount (4);
            valueCount = juce::jmin (stored, F::zoneValueCount);
            for (int k = 0; k < stored; ++k)
                readZoneValue (program.zoneValues[z], k);

            if (F::hasEffects (version))
            {
                // More slots than the parameters reach are the zone's all the same.
                const auto effects = in.readCount (minimumEffectBytes);
                if (effects > maximumEffects - effectsRead)
                    return false;
                effectsRead += effects;
                for (int e = 0; e < effects; ++e)
                    if (! readEffect (program.effects[z]))
                        return false;
            }

            const auto layers = in.readCount (minimumLayerBytes);
            if (layers > maximumLayers - layersRead)
                return false;
            layersRead += layers;
            for (int j = 0; j < layers; ++j)
                if (! readLayer (program.layers[z], j))
                    return false;
            return in.ok();
        }

        void readZoneValue (float* values, int k)
        {
            const auto stored = in.readFloat();
            if (k >= F::zoneValueCount)
                return;   // past the record: read over
            if (k < MParameterLayout::zoneParameters)
                values[k] = normalized (stored, MParameterTable::get().zone[(size_t) k].normalizedDefault());
            else
                values[k] = std::isfinite (stored) ? stored : 0.0f;   // no parameter's: kept as it is, but a number
        }

        bool readEffect (juce::OwnedArray<MEffectsDetails>& effects)
        {
            const auto identifier = in.readString();
            const auto name = in.readString();
            const auto type = F::hasEffectType (version) ? in.readString() : juce::String (MEffectsDetails::typePlugin);
            if (! in.ok())
                return false;

            auto* slot = makeEffect (effects, identifier, name, type);
            if (slot == nullptr)
                return false;

            const auto stateSize = in.readCount (1);
            in.readBytes (slot->state, (size_t) stateSize);
            slot->on = normalized (in.readFloat(), slot->on);
            slot->dryMix = normalized (in.readFloat(), slot->dryMix);
            slot->program = (int) in.readInt64();
            return in.ok();
        }

        bool readLayer (juce::OwnedArray<LayerRecord>& layers, int j)
        {
            if (in.readString() != F::layerTag (j) || ! in.ok())
                return false;

            auto* layer = layers.add (new LayerRecord());
            layer->kindFlag = in.readBool() ? 1 : 0;
            for (auto field : F::layerFields)
                layer->*field = normalized (in.readFloat(), layer->*field);
            if (F::hasLegacyMerge (version) && layer->mergeType == F::legacyMultiplyMerge)
                layer->mergeType = F::multiplyMerge;

            // A layer plays one step at least (step 0 as a new layer has it when the blob holds none); steps
            // past the record's are read over.
            const auto steps = in.readCount (minimumStepBytes);
            layer->stepCount = juce::jlimit (1, F::maxSteps, steps);

            StepRecord beyond;
            for (int k = 0; k < steps; ++k)
            {
                if (in.readString() != F::stepTag (k) || ! in.ok())
                    return false;
                auto& step = k < F::maxSteps ? layer->steps[k] : beyond;
                for (auto field : F::stepFields)
                    step.*field = normalized (in.readFloat(), step.*field);
            }
            return in.ok();
        }

        MStateInput in;
        const MStateReader::EffectFactory& makeEffect;
        int version = 0;
        int effectsRead = 0;
        int layersRead = 0;
    };
}

MEffectsDetails* MStateReader::storeEffect (juce::OwnedArray<MEffectsDetails>& zoneEffects, const juce::String& identifier,
                                            const juce::String& name, const juce::String& type)
{
    auto* slot = zoneEffects.add (new MStoredEffect (type));
    slot->identifier = identifier;
    slot->name = name;
    return slot;
}

bool MStateReader::read (const void* data, size_t size, MParsedState& result, const MStateReader::EffectFactory& makeEffect)
{
    Parser parser (data, size, makeEffect);
    return parser.parse (result);
}
