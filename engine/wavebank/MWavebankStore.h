#pragma once

#include "engine/dsp/SynthCore.h"
#include "engine/dsp/WaveformRecord.h"

#include <juce_graphics/juce_graphics.h>
#include <functional>
#include <memory>

class MirvoDataFiles;

/** What loading a wavebank needs of the synthesizer: the data folder, the current zone, the current
    program's wavebank names and a way to show the editor what changed. */
class MWavebankOwner
{
public:
    virtual ~MWavebankOwner() = default;

    virtual MirvoDataFiles* getDataFiles() = 0;
    virtual int getCurrentZone() = 0;
    /** The current program's four wavebank names of the zone. */
    virtual juce::String* getProgramWavebankNames (int zone) = 0;
    /** A slot got new waveforms: repaint the editor and the waveform selector when they are open. */
    virtual void wavebanksChanged() {}
};

/** The waveforms of every zone: four wavebank slots of twelve waveforms each, filled from wavebank files,
    with the name of the bank each slot loaded last and a preview picture of every waveform.

    Previews are drawn when first asked for (the editor), not when a bank loads: twelve 600 x 600 pictures
    per slot would otherwise cost every engine process about 276 MB whether its editor ever opens or not. */
class MWavebankStore
{
public:
    static constexpr int numZones = SynthCore::numZones;
    static constexpr int slotsPerZone = 4;
    static constexpr int recordsPerSlot = 12;
    static constexpr int previewSize = 600;
    static constexpr int allSlots = 'c';   // loadWavebank's slot value for all sixteen banks of the program

    static constexpr const char* missingFileTitle = "Missing Wavebank File!";
    static constexpr const char* loadErrorTitle = "Error Loading Wavebank!";

    MWavebankStore();
    ~MWavebankStore();

    /** Loads the named bank into a slot (0 to 3) of the zone (-1: the current zone), or, with slot 'c', the
        current program's sixteen banks. The name is recorded first, so asking again for the same name does
        nothing, even after a failure. A bank that cannot be read leaves the slot as it was and shows a
        message naming the file and why, one per file however many slots asked for it (and logs it). Does
        nothing while the data folder is unusable. */
    void loadWavebank (MWavebankOwner& owner, int slot, const juce::String& name, int zone);

    WaveformRecord& getWaveform (int zone, int slot, int index) noexcept   { return waveforms[zone][slot][index]; }
    const juce::String& getLastLoadedName (int zone, int slot) const noexcept { return lastLoaded[zone][slot]; }

    /** The preview of one waveform, drawn on first use after its slot last loaded; empty before any load. */
    juce::Image getPreview (int zone, int slot, int index);
    /** Drops every preview drawn so far (they are drawn again when asked for). */
    void releasePreviews();

    /** Draws a preview: for x from 0 to 599 a line from (x, 300) to (x, 300 - t) in the colour, with
        t = samples[2x] x 300 cut towards zero. */
    static juce::Image drawPreview (const WaveformRecord& record, juce::Colour colour);

    /** Whether a name names a file inside the wavebank folder (no path separator, no ".."). */
    static bool isSafeName (const juce::String& name);

private:
    /** Takes a message's title and text; loadWavebank shows each different one once. */
    using Failure = std::function<void (const juce::String& title, const juce::String& text)>;
    void loadSlot (MWavebankOwner& owner, MirvoDataFiles& dataFiles, int zone, int slot, const juce::String& name,
                   const Failure& tell);

    WaveformRecord waveforms[numZones][slotsPerZone][recordsPerSlot];
    juce::String lastLoaded[numZones][slotsPerZone];

    struct SlotPreviews
    {
        bool loaded = false;
        juce::Colour colour;
        juce::Image images[recordsPerSlot];
    };
    SlotPreviews previews[numZones][slotsPerZone];
    juce::CriticalSection previewLock;

    JUCE_DECLARE_NON_COPYABLE (MWavebankStore)
};
