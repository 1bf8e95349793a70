/*
 * Holds the fixed tables of which parameters get a knob in which place, and turns a table row into
 * a knob. A caller walks a table, adds each row's offset to the first parameter of its zone,
 * layer, step or effect, and passes the sum to createKnob, which picks the skin image and the
 * fallback size. The tables are built on first use and then shared, so the returned references
 * stay valid while the program runs.
 */
#include "MPanelKnobs.h"
#include "MEditorDataFolder.h"
#include "engine/processor/MEditorModel.h"
#include "MirvoKnob.h"

namespace MPanelKnobs
{
namespace
{
    constexpr int pos = stripDefaultPosition;
    // A text or waveform knob's default skin text gives it this width and height.
    constexpr int textKnobSize = 100;

    std::vector<Row> envelope (int first)
    {
        // Attack, decay, sustain, release, then the mode and the clip, velocity and curve texts.
        std::vector<Row> rows;
        const int xs[] = { 500, 590, 660, 720 };
        for (int i = 0; i < 4; ++i)
            rows.push_back ({ first + i, 3, xs[i], 128, 88 });
        // This is the order of the rows, not of the parameters: first = 12 gives 19, 17, 16 and
        // 18.
        for (int offset : { 7, 5, 4, 6 })
            rows.push_back ({ first + offset, text });
        return rows;
    }

    // The rows both layer kinds share. Offset 2 gets no knob, and offset 8 is added by the static
    // table alone.
    std::vector<Row> layerRows()
    {
        return { { 0, 9, pos, 22, 2 },   { 1, 6, pos, 22, 2 },   { 3, 1, pos, 64, 101 }, { 4, 1, pos, 64, 101 },
                 { 5, 1, pos, 64, 101 }, { 6, 1, pos, 64, 101 }, { 7, 10, pos, 22, 101 } };
    }
}

const std::vector<Row>& zoneRows()
{
    // Offsets 12 to 35 are missing here because envelopeRows covers them.
    static const std::vector<Row> rows {
        { 0, 2, 0, 74, 101 },   { 1, 2, 92, 74, 101 },  { 10, 1, 192, 64, 101 }, { 11, 1, 292, 64, 101 },
        { 37, 2, 0, 74, 101 },  { 38, 2, 92, 74, 101 },
        { 36, text }, { 39, text }, { 40, text }, { 41, text },
        { 42, 6, 92, 22, 2 },   { 43, 10, 92, 22, 101 }, { 44, 6, 92, 22, 2 },
        { 2, text }, { 8, text }, { 9, text }, { 7, text }, { 3, text }, { 4, text }
    };
    return rows;
}

const std::vector<Row>& envelopeRows()
{
    static const std::vector<Row> rows = [] {
        std::vector<Row> all;
        // The groups follow each other without a gap, envelopeGroupSize apart: 12 to 19, 20 to 27
        // and 28 to 35.
        for (int first : { 12, 20, 28 })
            for (const auto& row : envelope (first))
                all.push_back (row);
        return all;
    }();
    return rows;
}

const std::vector<Row>& staticLayerRows()
{
    static const std::vector<Row> rows = [] {
        auto r = layerRows();
        r.push_back ({ 8, waveform1, pos });
        return r;
    }();
    return rows;
}

const std::vector<Row>& sequencedLayerRows()
{
    static const std::vector<Row> rows = [] {
        auto r = layerRows();
        r.insert (r.end(), { { 9, 7, pos, 26, 2 }, { 10, 1, pos, 64, 101 }, { 11, 1, pos, 64, 101 },
                             { 12, 1, pos, 64, 101 }, { 13, text, pos } });
        return r;
    }();
    return rows;
}

const std::vector<Row>& stepRows()
{
    static const std::vector<Row> rows {
        { 0, 8, pos, 28, 101 }, { 1, 8, pos, 28, 101 },
        { 2, text, pos }, { 3, text, pos }, { 4, text, pos }, { 5, text, pos },
        { 6, waveform2, pos }, { 7, 8, pos, 28, 101 }
    };
    return rows;
}

const std::vector<Row>& effectStripRows()
{
    static const std::vector<Row> rows { { 0, 6, pos, 22, 2 }, { 1, 10, pos, 22, 101 } };
    return rows;
}

const Row& effectParameterRow()
{
    // Offsets 0 and 1 belong to effectStripRows, so the forwarded parameters start at 2.
    static const Row row { 2, 1, pos, 64, 101 };
    return row;
}

std::unique_ptr<MirvoKnob> createKnob (MEditorModel model, const Row& row, int zone, int parameterIndex,
                                       int defaultY, const juce::String& keyPrefix, int layerIndex, int stepNumber)
{
    juce::Image image;
    const auto& images = MEditorDataFolder (model).getSkin().images;
    // A text row matches no branch and keeps a null image.
    if (row.image == waveform1)
        image = images[MSkinDescription::waveform1];
    else if (row.image == waveform2)
        image = images[MSkinDescription::waveform2];
    else if (juce::isPositiveAndBelow (row.image, 12))
        image = images[MSkinDescription::knob0 + row.image];

    const bool isWaveform = row.image == waveform1 || row.image == waveform2;
    // Text and waveform rows have negative image numbers and no frame size of their own, so they
    // fall back to 100 by 100. A film strip takes its width from the image but its height from the
    // row, since the image holds all frames: image 3 in the envelope has 88 frames of height 128.
    const bool isStrip = row.image >= 0;
    return std::make_unique<MirvoKnob> (model, image, zone, parameterIndex, row.defaultX, defaultY,
                                        isStrip ? image.getWidth() : textKnobSize,
                                        isStrip ? row.frameHeight : textKnobSize, (float) row.frames,
                                        keyPrefix, isWaveform, layerIndex, stepNumber);
}
}
