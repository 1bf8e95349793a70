#pragma once

#include "MParameterLayout.h"
#include "ProgramRecord.h"

#include <array>

struct WaveformRecord;

/** The synthesizer's data: its 128 programs (per zone the values, switches, wavebank names, effect slots
    and layers), what is selected (the program played and shown, the zone the editor shows, the bank the
    programs came from), the tuning and the editor page a state keeps.

    The processor holds the one model. Its parameters read and write floats inside the current program's
    records, the state reader and writer fill and save it, and the editor shows it through its handle. The
    model locks nothing itself: the processor's structure lock guards its shape (programs, layers, slots),
    and a value is read and written in place. */
class MSynthModel
{
public:
    static constexpr int numPrograms = 128;
    static constexpr int numZones = MParameterLayout::numZones;
    /** The bank the engine loads when it starts. */
    static constexpr const char* defaultBankName = "Default";

    MSynthModel() = default;
    ~MSynthModel();

    /** The waveforms every layer of a zone plays (the zone's 48 slots, which outlive the model): a layer
        added to the zone or loaded into it points at them. */
    void setZoneWaveforms (int zone, const WaveformRecord* waveforms) noexcept;
    const WaveformRecord* getZoneWaveforms (int zone) const noexcept;

    //==============================================================================
    /** Programs "Init 1" to "Init 128", each with one layer in zone 0; none until then. */
    void createPrograms();
    /** Deletes every program (the parameters must point elsewhere by then). */
    void deletePrograms();

    int getNumPrograms() const noexcept                    { return programs.size(); }
    /** The program at an index, or null outside the programs. */
    ProgramRecord* getProgram (int index) const noexcept   { return programs[index]; }
    const juce::OwnedArray<ProgramRecord>& getPrograms() const noexcept   { return programs; }

    /** Puts parsed's content into the program at index: its name, wavebank names, switches, effect slots,
        layers (which then play the zone's waveforms) and the first valueCounts[z] values of each zone; the
        zone values past them stay as they were. What the program held goes into parsed, to be deleted with
        it. */
    void adoptProgram (int index, ProgramRecord& parsed, const std::array<int, numZones>& valueCounts);
    /** Deletes the effect slots of every program: a bank replaces them all. */
    void deleteAllEffects();

    //==============================================================================
    int getCurrentProgram() const noexcept                 { return currentProgram; }
    /** Only the selection: the caller binds the parameters to the program again. */
    void setCurrentProgram (int index) noexcept            { currentProgram = index; }
    /** The current program's record, or null while there are no programs. */
    ProgramRecord* getCurrentProgramRecord() const noexcept   { return programs[currentProgram]; }

    int getCurrentZone() const noexcept                    { return currentZone; }
    void setCurrentZone (int zone) noexcept                { currentZone = zone; }
    /** The current program's values of the current zone, or null while there are no programs. */
    float* getCurrentZoneValues() const noexcept;

    /** The bank whose programs are loaded. A bank state carries it, so a host project, and the state the
        shell uploads again to a restarted engine, bring back the name with the programs. Message thread or
        under the structure lock (the state poll reads it there). */
    const juce::String& getBankName() const noexcept       { return bankName; }
    void setBankName (const juce::String& name)            { bankName = name; }

    float getAFrequency() const noexcept                   { return aFrequency; }
    void setAFrequency (float frequency) noexcept          { aFrequency = frequency; }
    /** Where the tuning lives: the voice engine reads it at every note. */
    const float* getAFrequencyStorage() const noexcept     { return &aFrequency; }

    /** The envelope page the editor shows (0 to 2), which a bank state keeps. */
    int getEditorPage() const noexcept                     { return editorPage; }
    void setEditorPage (int page) noexcept                 { editorPage = page; }

private:
    juce::OwnedArray<ProgramRecord> programs;
    std::array<const WaveformRecord*, numZones> zoneWaveforms {};
    int currentProgram = 0;
    int currentZone = 0;
    juce::String bankName { defaultBankName };
    float aFrequency = 440.0f;
    int editorPage = 0;

    JUCE_DECLARE_NON_COPYABLE (MSynthModel)
};
