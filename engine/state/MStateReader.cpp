#include "MStateReader.h"
#include "MStateInput.h"
#include "MStoredEffect.h"
#include "MParameterLayout.h"

namespace
{
    namespace F = MStateFormat;

    // The fewest bytes one element can take, so a count can be checked against what remains before
    // anything is made for it.
    constexpr size_t minimumEffectBytes = 2 + 8 + 4 + 4 + 8;                  // two empty strings, size, on, mix, program
    constexpr size_t minimumLayerBytes = 5 + 1 + F::layerValueCount * 4 + 8   // "Sq0:", kind, values, step count
                                         + 5 + F::stepValueCount * 4;         // and its one step at least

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
            state.aFrequency = F::hasAFrequency (version) ? in.readFloat() : F::defaultAFrequency;

            const auto count = in.readInt32();
            if (! in.ok())
                return false;

            int programsToRead = 1;
            state.oneProgram = count == F::oneProgramMarker;
            if (! state.oneProgram)
            {
                if (count > F::numPrograms)
                    return false;
                programsToRead = juce::jmax (0, count);   // none at all is a bank that only sets the header
                state.currentProgram = in.readInt32();
                state.editorPage = in.readInt32();
                if (! juce::isPositiveAndBelow (state.currentProgram, F::numPrograms)
                    || ! juce::isPositiveAndBelow (state.editorPage, F::editorPages))
                    return false;
            }

            for (int p = 0; p < programsToRead; ++p)
            {
                auto* program = state.programs.add (new ProgramRecord());
                state.zoneValueCounts.emplace_back();
                if (! readProgram (*program, state.zoneValueCounts.back()))
                    return false;
            }

            const auto codes = in.readCount (4);
            state.remoteCodes.resize ((size_t) codes);
            for (auto& code : state.remoteCodes)
                code = in.readInt32();

            return in.readString() == F::endTag && in.ok();
        }

    private:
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

            valueCount = in.readCount (4);
            if (valueCount > F::zoneValueCount)
                return false;
            for (int k = 0; k < valueCount; ++k)
                program.zoneValues[z][k] = in.readFloat();

            if (F::hasEffects (version))
            {
                // Twelve effect slots per zone: each further one would be another plug-in instance that no
                // parameter or strip reaches.
                const auto effects = in.readCount (minimumEffectBytes);
                if (effects > MParameterLayout::effectSlots)
                    return false;
                for (int e = 0; e < effects; ++e)
                    if (! readEffect (program.effects[z]))
                        return false;
            }

            // A zone holds at most sixteen layers: a crafted blob could otherwise ask for a layer record (some
            // 22 KB each) for every hundred bytes it carries.
            const auto layers = in.readCount (minimumLayerBytes);
            if (layers > MParameterLayout::layerSlots)
                return false;
            for (int j = 0; j < layers; ++j)
                if (! readLayer (program.layers[z], j))
                    return false;
            return in.ok();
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
            slot->on = in.readFloat();
            slot->dryMix = in.readFloat();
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
                layer->*field = in.readFloat();
            if (layer->mergeType == F::legacyMultiplyMerge)
                layer->mergeType = F::multiplyMerge;

            const auto steps = in.readInt64();
            if (! in.ok() || steps < 1 || steps > F::maxSteps)
                return false;
            layer->stepCount = (int) steps;

            for (int k = 0; k < layer->stepCount; ++k)
            {
                if (in.readString() != F::stepTag (k) || ! in.ok())
                    return false;
                for (auto field : F::stepFields)
                    layer->steps[k].*field = in.readFloat();
            }
            return in.ok();
        }

        MStateInput in;
        const MStateReader::EffectFactory& makeEffect;
        int version = 0;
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
