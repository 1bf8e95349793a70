/*
 * Builds the default programs in two passes and turns them into bank bytes. createPrograms first
 * gives every program default zone values and one default layer, then design names the first ten
 * and replaces their layers, and create passes the list to MStateWriter. Parameters are held in
 * normalized form, so small helpers convert natural units such as semitones through the ranges in
 * MParameterTable.
 */
#include "MDefaultBank.h"
#include "engine/model/MParameterTable.h"
#include "engine/state/MStateWriter.h"

namespace MDefaultBank
{
namespace
{
    constexpr int wavesPerBank = 12;   // the zone's wave index w plays wave w % 12 of wavebank w / 12
    enum Bank { basic = 0, saws = 1, game = 2, vox = 3 };

    // Returns a reference into the caller's own vector, not a copy, because setZone works out the
    // row's index from its address. An unknown name asserts in debug builds and otherwise yields
    // the first row.
    const MParameterRow& row (const std::vector<MParameterRow>& rows, const char* shortName)
    {
        for (auto& r : rows)
            if (r.shortName == shortName)
                return r;
        jassertfalse;
        return rows.front();
    }

    float normalized (const MParameterRow& r, float natural)
    {
        return MParameterRow::normalize (natural, r.minimum, r.maximum, r.text == MParameterText::bipolar);
    }

    void setZone (ProgramRecord& program, const char* shortName, float natural)
    {
        const auto& rows = MParameterTable::get().zone;
        const auto& r = row (rows, shortName);
        // The row's distance from the start of the table is also its column in zoneValues. Only
        // the first zone is changed; the others keep their defaults.
        program.zoneValues[0][&r - rows.data()] = normalized (r, natural);
    }

    float semitones (int amount)   { return normalized (row (MParameterTable::get().layer, "L.Tune"), (float) amount); }
    // Wave 4 of the saws bank is 1 * 12 + 4 = 16 before encoding.
    float wave (Bank bank, int index)   { return LayerRecord::encodeWaveIndex (bank * wavesPerBank + index); }

    /** A layer as the synthesizer makes a new one, playing one wave. */
    LayerRecord& addLayer (ProgramRecord& program, Bank bank, int index, int tune = 0, float fine = 0.5f)
    {
        // The array owns the layer and stores pointers, so the returned reference stays valid
        // while more layers are added.
        auto* layer = program.layers[0].add (new LayerRecord());
        layer->steps[0].wave = wave (bank, index);
        layer->tune = semitones (tune);
        layer->fine = fine;
        return *layer;
    }

    /** A sequenced layer of one step per entry (semitones, step volume), a tick per sixteenth note. */
    LayerRecord& addSequence (ProgramRecord& program, Bank bank, int index, std::initializer_list<std::pair<int, float>> steps)
    {
        // addLayer has already filled step 0; the loop below starts counting at zero and
        // overwrites it with the first entry.
        auto& layer = addLayer (program, bank, index);
        layer.kindFlag = 0;
        layer.time1 = 0.0f;            // one beat per four ticks
        layer.time2 = 3.0f / 127.0f;
        layer.stepCount = 0;
        for (auto [tune, volume] : steps)
        {
            auto& step = layer.steps[layer.stepCount++];
            step.wave = wave (bank, index);
            step.tune = semitones (tune);
            step.volume = volume;
            step.time = 0.0f;          // one tick
        }
        return layer;
    }

    void design (juce::OwnedArray<ProgramRecord>& programs)
    {
        // Clears the layer that createPrograms put in, so a design starts without layers but with
        // every zone value at its default and has to set only what differs.
        auto program = [&programs] (int index, const char* name) -> ProgramRecord& {
            auto& p = *programs[index];
            p.name = name;
            p.layers[0].clear();
            return p;
        };

        addLayer (program (0, "Sine"), basic, 0);

        addLayer (program (1, "Triangle"), basic, 1);

        auto& duo = program (2, "Saw Duo");
        // The two layers sit equally far below and above the 0.5 that addLayer uses by default, so
        // they beat against each other without shifting the overall pitch.
        addLayer (duo, saws, 4, 0, 0.49f);
        addLayer (duo, saws, 4, 0, 0.51f);
        setZone (duo, "F.Freq", 0.7f);

        auto& bass = program (3, "Square Bass");
        addLayer (bass, basic, 3);
        addLayer (bass, basic, 0, -12);
        setZone (bass, "Octave", -1.0f);
        setZone (bass, "A.ADSR.R", 0.05f);
        setZone (bass, "F.Freq", 0.55f);

        auto& chip = program (4, "Chip Lead");
        addLayer (chip, game, 1);
        addLayer (chip, game, 3, 12).volume = 0.5f;
        setZone (chip, "M.Mode", 0.0f);   // mono
        setZone (chip, "Glide", 0.15f);

        auto& choir = program (5, "Vowel Pad");
        addLayer (choir, vox, 0, 0, 0.48f);
        addLayer (choir, vox, 1, 0, 0.52f);
        setZone (choir, "A.ADSR.A", 0.3f);
        setZone (choir, "A.ADSR.R", 0.5f);

        auto& bell = program (6, "Ring Bell");
        addLayer (bell, basic, 0);
        // 19 semitones are an octave and a fifth, a frequency ratio of about 3.
        addLayer (bell, basic, 0, 19).mergeType = 0.32f;   // multiplies the first: ring modulation
        setZone (bell, "A.ADSR.S", 0.0f);
        setZone (bell, "A.ADSR.D", 0.5f);

        auto& stack = program (7, "Octave Saws");
        addLayer (stack, saws, 6);
        addLayer (stack, saws, 6, 12).volume = 0.6f;
        addLayer (stack, saws, 6, -12).volume = 0.6f;

        // Up and down a major chord: six steps of a sixteenth each, so the pattern repeats after
        // one and a half beats.
        addSequence (program (8, "Arpeggio"), saws, 2,
                     { { 0, 1.0f }, { 4, 1.0f }, { 7, 1.0f }, { 12, 1.0f }, { 7, 1.0f }, { 4, 1.0f } });

        addSequence (program (9, "Gated Vowels"), vox, 2, { { 0, 1.0f }, { 0, 0.3f }, { 12, 1.0f }, { 0, 0.3f } });
    }
}

juce::OwnedArray<ProgramRecord> createPrograms()
{
    const auto& zoneRows = MParameterTable::get().zone;
    juce::OwnedArray<ProgramRecord> programs;
    for (int n = 1; n <= MStateFormat::numPrograms; ++n)
    {
        // Records are numbered from 1 while design indexes the array from 0, so program number 1
        // is the "Sine" at index 0.
        auto* program = programs.add (new ProgramRecord (n));
        for (auto& values : program->zoneValues)
            for (size_t k = 0; k < zoneRows.size(); ++k)
                values[k] = zoneRows[k].normalizedDefault();
        program->layers[0].add (new LayerRecord());
    }
    // This has to follow the loop, since design edits records that already exist and relies on
    // their defaults.
    design (programs);
    return programs;
}

juce::MemoryBlock create()
{
    juce::MemoryBlock bank;
    MStateWriter::writeAllPrograms (bank, {}, createPrograms(),
                                    std::vector<int> ((size_t) MParameterLayout::total, MStateFormat::noRemoteCode));
    return bank;
}
}
