/*
 * Fills the waveform slots of all zones from bank files and serves preview pictures of them.
 * loadWavebank chooses the slots and collects failures, and loadSlot does the work for one slot:
 * it records the name, reads the file into memory, parses it into a temporary bank and only then
 * overwrites the slot's waveforms. A successful load also drops the slot's pictures, which
 * getPreview redraws one at a time from the new waveforms. previewLock guards the pictures
 * together with their colour and loaded flag.
 */
#include "MWavebankStore.h"
#include "platform/MFileNames.h"
#include "platform/MFileReader.h"
#include "MWavebankReader.h"
#include "engine/datafiles/MirvoDataFiles.h"
#include "platform/MUserMessages.h"

#include <algorithm>
#include <utility>
#include <vector>

MWavebankStore::MWavebankStore() = default;
MWavebankStore::~MWavebankStore() = default;

bool MWavebankStore::isSafeName (const juce::String& name)
{
    return MFileNames::isPlainName (name);
}

void MWavebankStore::loadWavebank (MWavebankOwner& owner, int slot, const juce::String& name, int zone)
{
    auto* dataFiles = owner.getDataFiles();
    if (dataFiles == nullptr || dataFiles->folder.isRefused())
        return;

    // One message per file: a program names its banks in every zone, and a bad one would otherwise say the
    // same thing four times.
    std::vector<std::pair<juce::String, juce::String>> failures;
    // Title and text are compared as a pair, so two banks missing under different names still give
    // two messages.
    auto tell = [&failures] (const juce::String& title, const juce::String& text)
    {
        std::pair<juce::String, juce::String> failure { title, text };
        if (std::find (failures.begin(), failures.end(), failure) == failures.end())
            failures.push_back (std::move (failure));
    };

    // 'c' is 99, far beyond the slot numbers 0 to 3, so it cannot be mistaken for one. The name
    // and zone arguments are ignored on this path.
    if (slot == allSlots)
    {
        for (int z = 0; z < numZones; ++z)
            if (auto* names = owner.getProgramWavebankNames (z))
                for (int s = 0; s < slotsPerZone; ++s)
                    loadSlot (owner, *dataFiles, z, s, juce::String (names[s]), tell);   // a copy: loading stores it back
    }
    else
    {
        // Resolved before the range check, so the owner's answer is checked as well. loadSlot
        // indexes its arrays without a check of its own.
        if (zone == -1)
            zone = owner.getCurrentZone();
        if (juce::isPositiveAndBelow (zone, numZones) && juce::isPositiveAndBelow (slot, slotsPerZone))
            loadSlot (owner, *dataFiles, zone, slot, name, tell);
    }

    for (const auto& [title, text] : failures)
        MUserMessages::show (title, text);
}

void MWavebankStore::loadSlot (MWavebankOwner& owner, MirvoDataFiles& dataFiles, int zone, int slot,
                               const juce::String& name, const Failure& tell)
{
    // The name alone decides: a file changed on disk is not read again until the slot has been
    // given another name in between.
    if (lastLoaded[zone][slot] == name)
        return;
    if (auto* names = owner.getProgramWavebankNames (zone))
        names[slot] = name;
    lastLoaded[zone][slot] = name;

    const auto folder = dataFiles.getProductFolder().getChildFile ("Wavebanks");
    // A name that is not plain gives an empty File without a path, which is why the report below
    // falls back to the quoted name.
    const auto file = isSafeName (name) ? folder.getChildFile (name + ".MirvoWavebank") : juce::File();
    juce::MemoryBlock bytes;
    const auto read = MFileReader::read (file, { (size_t) MWavebankReader::maxFileSize, MFileReader::Links::follow }, bytes);
    if (read.isMissing() || file.isDirectory())
    {
        MFileReader::report ((file != juce::File() ? file.getFullPathName() : "wavebank " + name.quoted())
                             + (file.isDirectory() ? ": a folder, no wavebank file" : isSafeName (name) ? ": missing"
                                                                                     : ": not a name in the Wavebanks folder"));
        tell (missingFileTitle, isSafeName (name) ? file.getFileNameWithoutExtension() : name);
        return;
    }

    // A file that is no regular file of a wavebank's size (a FIFO, a device, a folder) cannot be a wavebank.
    auto bank = std::make_unique<MWavebankReader::Bank>();
    // Starts with the reader's own problem, and a parse failure replaces it below, so one test
    // covers both kinds.
    auto problem = read.problem;
    if (read.wasOk())
    {
        // The false makes the stream read from bytes without copying, so bytes must outlive it.
        juce::MemoryInputStream in (bytes, false);
        juce::String why;
        if (! MWavebankReader::read (in, *bank, &why))
            problem = file.getFullPathName() + ": " + why;
    }
    if (problem.isNotEmpty())
    {
        // The slot keeps what it had: the program's other banks and layers go on playing.
        MFileReader::report (problem);
        tell (loadErrorTitle, file.getFileNameWithoutExtension() + "\n" + problem);
        return;
    }

    // A bank with 5 records replaces waveforms 0 to 4 and leaves 5 to 11 as they were.
    for (int i = 0; i < bank->count; ++i)
        waveforms[zone][slot][i] = bank->records[(size_t) i];
    for (auto& record : waveforms[zone][slot])
        record.copyGuardSamples();

    {
        const juce::ScopedLock lock (previewLock);
        auto& slotPreviews = previews[zone][slot];
        slotPreviews.loaded = true;
        // The colour is kept from load time, so previews drawn later use the skin that was current
        // then.
        slotPreviews.colour = dataFiles.skin.waveformColour;
        for (auto& image : slotPreviews.images)
            image = {};
    }
    // Called after the lock is released, so a repaint on another thread can fetch previews at
    // once.
    owner.wavebanksChanged();
}

juce::Image MWavebankStore::getPreview (int zone, int slot, int index)
{
    if (! juce::isPositiveAndBelow (zone, numZones) || ! juce::isPositiveAndBelow (slot, slotsPerZone)
        || ! juce::isPositiveAndBelow (index, recordsPerSlot))
        return {};

    // Held while drawing too, so two callers cannot both draw the same picture. The returned
    // juce::Image shares its pixels with the stored one and stays valid after releasePreviews.
    const juce::ScopedLock lock (previewLock);
    auto& slotPreviews = previews[zone][slot];
    // Tells a slot that never loaded from one whose picture is merely not drawn yet.
    if (! slotPreviews.loaded)
        return {};
    auto& image = slotPreviews.images[index];
    if (image.isNull())
        image = drawPreview (waveforms[zone][slot][index], slotPreviews.colour);
    return image;
}

// The loaded flag and colour stay, which is what lets getPreview draw the pictures again.
void MWavebankStore::releasePreviews()
{
    const juce::ScopedLock lock (previewLock);
    for (auto& zonePreviews : previews)
        for (auto& slotPreviews : zonePreviews)
            for (auto& image : slotPreviews.images)
                image = {};
}

juce::Image MWavebankStore::drawPreview (const WaveformRecord& record, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, previewSize, previewSize, true);
    juce::Graphics g (image);
    g.setColour (colour);
    const int middle = previewSize / 2;
    for (int x = 0; x < previewSize; ++x)
    {
        // Lines beyond the picture are cut off anyway; the limit keeps the conversion to int defined.
        const float height = juce::jlimit (-2.0f * previewSize, 2.0f * previewSize, record.samples[2 * x] * (float) middle);
        // A sample of 0.5 gives 150, a line from y 300 up to 150; -0.25 gives -75, a line down to
        // 375.
        const int t = (int) height;
        g.drawLine ((float) x, (float) middle, (float) x, (float) (middle - t));
    }
    return image;
}
