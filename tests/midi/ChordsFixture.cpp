/*
 * Builds a chords state blob field by field and loads it into the processor under test, so a test
 * starts from chosen values and chords.
 */
#include "ChordsFixture.h"

#include "midi/StateBytes.h"

juce::MemoryBlock chordsBlob (const std::vector<std::pair<int, double>>& values,
                              const std::vector<std::vector<int>>& chords)
{
    // Ten doubles fill bytes 0 to 79 and the chord count bytes 80 to 83, so chords of 3 and 1
    // notes give 84 + 16 + 8 = 108 bytes.
    std::vector<uint8_t> bytes (84);
    for (auto& [index, value] : values)
        StateBytes::writeDouble (bytes.data() + 8 * index, value);
    StateBytes::writeInt32 (bytes.data() + 80, (int32_t) chords.size());
    for (auto& c : chords)
    {
        auto at = bytes.size();
        bytes.resize (at + 4 + 4 * c.size());
        StateBytes::writeInt32 (bytes.data() + at, (int32_t) c.size());
        for (size_t i = 0; i < c.size(); ++i)
            StateBytes::writeInt32 (bytes.data() + at + 4 + 4 * i, c[i]);
    }
    return { bytes.data(), bytes.size() };
}

void ChordsFixture::load (const std::vector<std::vector<int>>& c, const std::vector<std::pair<int, double>>& values)
{
    std::vector<std::pair<int, double>> all { { MMIDIProcessor_Chords::lowKey, 36 },
                                              { MMIDIProcessor_Chords::highKey, 48 },
                                              { MMIDIProcessor_Chords::rate, 1 } };
    // The caller's values go last, so an index given twice overwrites its default.
    all.insert (all.end(), values.begin(), values.end());
    auto blob = chordsBlob (all, c);
    chords.setState (blob.getData(), (int) blob.getSize());
    chords.setSampleRate (48000);
}

void ChordsFixture::set (int index, double value)
{
    // The new value must be in place before the processor is told of the change.
    chords.parameters[index]->value = value;
    chords.parameterChanged (index);
}
