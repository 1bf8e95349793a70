#pragma once

#include "engine/processor/MEditorModel.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>

class MirvoKnob;

/** Which knobs the zone panels and strips show: per place a table of parameter offsets with the skin image
    and the defaults a skin without an entry for the knob falls back to. */
namespace MPanelKnobs
{
    /** Image values besides a knob film strip number 0..11. */
    enum Image { text = -1, waveform1 = -2, waveform2 = -3 };

    struct Row
    {
        int offset;        // from the first parameter of the zone, layer, step or effect
        int image;         // knob image number, or one of Image
        int defaultX = 0;
        int frameHeight = 0;
        int frames = 0;
    };

    constexpr int envelopeGroupSize = 8;
    constexpr int stripDefaultPosition = 10;

    /** The zone knobs outside the envelope group. */
    const std::vector<Row>& zoneRows();
    /** The envelope group: amplitude, filter and pitch, eight knobs each. */
    const std::vector<Row>& envelopeRows();
    const std::vector<Row>& staticLayerRows();
    const std::vector<Row>& sequencedLayerRows();
    const std::vector<Row>& stepRows();
    const std::vector<Row>& effectStripRows();   // ON and WetDry
    const Row& effectParameterRow();             // every forwarded effect parameter

    /** The knob of a row bound to parameterIndex (row.offset already added). Strip knobs pass their default
        position as y; the zone panel's are at y 0. */
    std::unique_ptr<MirvoKnob> createKnob (MEditorModel model, const Row& row, int zone,
                                           int parameterIndex, int defaultY, const juce::String& keyPrefix,
                                           int layerIndex = 0, int stepNumber = -1);
}
