/*
 * Owns the programs and gives the layers it creates or takes over the waveforms of their zone.
 * Zone waveforms should be set before programs are created or adopted, since the pointer is copied
 * into the layers then and a later change does not reach them. Loaded content goes into an
 * existing record, so pointers to its zone values stay valid.
 */
#include "MSynthModel.h"

#include <algorithm>
#include <iterator>

MSynthModel::~MSynthModel()
{
    deletePrograms();
}

void MSynthModel::setZoneWaveforms (int zone, const WaveformRecord* waveforms) noexcept
{
    if (juce::isPositiveAndBelow (zone, numZones))
        zoneWaveforms[(size_t) zone] = waveforms;
}

const WaveformRecord* MSynthModel::getZoneWaveforms (int zone) const noexcept
{
    return juce::isPositiveAndBelow (zone, numZones) ? zoneWaveforms[(size_t) zone] : nullptr;
}

void MSynthModel::createPrograms()
{
    // Programs are appended, so a second call needs deletePrograms first to keep the count at 128.
    programs.ensureStorageAllocated (numPrograms);
    for (int n = 1; n <= numPrograms; ++n)
    {
        auto* program = programs.add (new ProgramRecord (n));
        auto* layer = program->layers[0].add (new LayerRecord());
        layer->zoneWaveforms = zoneWaveforms[0];
    }
}

void MSynthModel::deletePrograms()
{
    programs.clear();
}

float* MSynthModel::getCurrentZoneValues() const noexcept
{
    auto* program = getCurrentProgramRecord();
    return program != nullptr && juce::isPositiveAndBelow (currentZone, numZones) ? program->zoneValues[currentZone]
                                                                                : nullptr;
}

void MSynthModel::adoptProgram (int index, ProgramRecord& parsed, const std::array<int, numZones>& valueCounts)
{
    auto* target = programs[index];
    if (target == nullptr)
        return;

    target->name = parsed.name;
    for (int z = 0; z < numZones; ++z)
    {
        std::copy (std::begin (parsed.wavebankNames[z]), std::end (parsed.wavebankNames[z]), target->wavebankNames[z]);
        std::copy (std::begin (parsed.zoneSwitches[z]), std::end (parsed.zoneSwitches[z]), target->zoneSwitches[z]);
        // The count must not exceed either record's value array. With 40, values from 40 on keep
        // what the target had.
        std::copy (parsed.zoneValues[z], parsed.zoneValues[z] + valueCounts[(size_t) z], target->zoneValues[z]);
        // Swapping copies no slots or layers; the old ones are freed when the caller destroys
        // parsed.
        target->effects[z].swapWith (parsed.effects[z]);
        target->layers[z].swapWith (parsed.layers[z]);
        // The layers just swapped in still hold the pointers they had in parsed.
        for (auto* layer : target->layers[z])
            layer->zoneWaveforms = zoneWaveforms[(size_t) z];
    }
}

void MSynthModel::deleteAllEffects()
{
    for (auto* program : programs)
        for (auto& effects : program->effects)
            effects.clear();
}
