// The editor's zone panels: per zone the zone knobs, the envelope group and the scrolling strip list.
#include "MirvoTqAudioProcessorEditor.h"
#include "MEditorHost.h"
#include "MImageButton.h"
#include "MPanelKnobs.h"
#include "MStripBuilder.h"
#include "MirvoKnob.h"
#include "engine/processor/MEditorModel.h"
#include "engine/model/ProgramRecord.h"

namespace
{
    using Skin = MSkinDescription;

    /** A zone panel owns its viewport; the knobs on it belong to the editor's knob arrays. */
    struct ZonePanel : public juce::Component
    {
        // The panel's name doubles as its component ID; timerCallback passes the same "Zone n"
        // text, counted from 1, to the host's replayInput, so the two spellings must stay equal.
        explicit ZonePanel (const juce::String& name) : juce::Component (name) { setComponentID (name); }
        std::unique_ptr<juce::Viewport> viewport;
    };

    /** The strip list of a zone: owns the strips and bars placed in it. */
    struct StripList : public juce::Component
    {
        StripList() : juce::Component ("Viewport Component") { setComponentID ("Viewport Component"); }
        // Strips reach the list as released raw pointers, so this is where they are deleted.
        // Resetting a zone's viewportContents therefore invalidates every pointer to a strip in
        // it.
        ~StripList() override { deleteAllChildren(); }
    };

    void resetRemoteInput()
    {
        if (auto* host = MEditorHost::getCurrent())
            host->resetInput();
    }

    /** In every zone panel only the envelope knobs of the page (amplitude, filter, pitch) are visible. */
    void showEnvelopeGroup (juce::OwnedArray<MirvoKnob> (&knobs)[MirvoTqAudioProcessorEditor::numZones], int page)
    {
        // The knobs stand in the order of MPanelKnobs::envelopeRows(), so the integer division
        // turns an index into its page: page 1 shows indices envelopeGroupSize up to 2 *
        // envelopeGroupSize - 1.
        for (auto& zone : knobs)
            for (int i = 0; i < zone.size(); ++i)
                zone.getUnchecked (i)->setVisible (i / MPanelKnobs::envelopeGroupSize == page);
    }

    /** Places strips left to right from (0, top), starting a new row after every third; the bottom of the
        last one placed, or top when there is none. */
    int placeInRows (juce::Component& list, const juce::Array<juce::Component*>& strips, bool shown, int top)
    {
        // Five shown strips of 100 x 50 with top 20 sit at x 0, 100 and 200 on y 20, then at x 0
        // and 100 on y 70, and the result is 120. A row advances by the height of its third strip.
        constexpr int perRow = 3;
        int x = 0, y = top, bottom = top;
        for (int i = 0; i < strips.size(); ++i)
        {
            auto* strip = strips.getUnchecked (i);
            if (! shown)
            {
                // A hidden strip still becomes a child, so that the list deletes it. It gets no
                // position and leaves bottom alone, so a hidden section takes no height.
                list.addChildComponent (strip);
                continue;
            }
            strip->setTopLeftPosition (x, y);
            list.addAndMakeVisible (strip);
            bottom = strip->getBottom();
            x += strip->getWidth();
            if ((i + 1) % perRow == 0)
            {
                x = 0;
                y += strip->getHeight();
            }
        }
        return bottom;
    }

    /** Places strips in two columns from top, alternating; the lower column bottom. */
    int placeInColumns (juce::Component& list, const juce::Array<juce::Component*>& strips, bool shown, int top)
    {
        // Each column keeps its own running bottom. Heights 100, 60 and 80 from top 10 put the
        // third strip at y 110 in the left column; the columns end at 190 and 70, and 190 is
        // returned.
        int columnY[2] { top, top };
        int secondColumnX = 0;
        for (int i = 0; i < strips.size(); ++i)
        {
            auto* strip = strips.getUnchecked (i);
            if (! shown)
            {
                list.addChildComponent (strip);
                continue;
            }
            const int column = i % 2;
            // The right column starts where the left strip just placed ends, so the left strip of
            // a pair has to come first.
            if (column == 0)
                secondColumnX = strip->getWidth();
            strip->setTopLeftPosition (column == 0 ? 0 : secondColumnX, columnY[column]);
            list.addAndMakeVisible (strip);
            columnY[column] += strip->getHeight();
        }
        return juce::jmax (columnY[0], columnY[1]);
    }

    /** The bar that adds to a section and, on top of it, the button that shows or hides it, at y. */
    void addSectionBar (MEditorModel model, juce::Component& list, int zone, int addKind, int y)
    {
        // This relies on the numbering in MImageButton: each show/hide kind is three above its add
        // kind. The one added second lies in front, and the list owns both.
        for (int kind : { addKind, addKind + 3 })
        {
            auto* button = new MImageButton (model, kind, zone);
            button->setTopLeftPosition (0, y);
            list.addAndMakeVisible (button);
        }
    }
}

//==============================================================================
void MirvoTqAudioProcessorEditor::buildZonePanels()
{
    // While busy is set, timerCallback neither replays input nor repaints knobs, so no event
    // reaches a half-built panel.
    busy = true;
    if (isErrorState())
    {
        busy = false;   // nothing to build: the editor shows only the problem
        return;
    }
    const auto& skin = folder.getSkin();
    auto* program = model.getCurrentProgramRecord();

    // Pointers of an earlier build may point into a list that is replaced below.
    firstStaticStrip = nullptr;
    firstSequencedStrip = nullptr;

    for (int z = 0; z < numZones; ++z)
    {
        // Panel, knobs and viewport are made once and survive later builds; only the strip list is
        // replaced each time.
        if (zonePanels[z] == nullptr)
        {
            if (z == 0)
            {
                valueLabel = std::make_unique<MValueLabel>();
                addChildComponent (*valueLabel);
            }

            auto panel = std::make_unique<ZonePanel> ("Zone " + juce::String (z + 1));
            panel->setBounds (getLocalBounds());
            // The panel covers the whole editor. Clicks that miss its children must fall through
            // to the editor's mouseDown, which handles the selectors and the preset name.
            panel->setInterceptsMouseClicks (false, true);
            addAndMakeVisible (*panel);

            // The OwnedArray takes the released knob and hands back the pointer, so the panel only
            // displays it.
            for (const auto& row : MPanelKnobs::zoneRows())
                panel->addAndMakeVisible (zoneKnobs[z].add (MPanelKnobs::createKnob (
                    model, row, z, model.getZoneFirstParameter (z) + row.offset, 0, {}).release()));
            for (const auto& row : MPanelKnobs::envelopeRows())
                panel->addAndMakeVisible (envelopeKnobs[z].add (MPanelKnobs::createKnob (
                    model, row, z, model.getZoneFirstParameter (z) + row.offset, 0, {}).release()));

            panel->viewport = std::make_unique<juce::Viewport> ("Viewport Master");
            auto& viewport = *panel->viewport;
            viewport.setComponentID ("Viewport Master");
            viewport.setBounds (getScrollArea());
            viewport.setScrollBarThickness ((int) skin.scrollThickness);
            getLookAndFeel().setColour (juce::ScrollBar::thumbColourId, skin.scrollColour);
            viewport.setScrollBarsShown (true, false, true, false);
            panel->addAndMakeVisible (viewport);

            layerViewports[z] = &viewport;
            zonePanels[z] = std::move (panel);
        }

        // The first pass shows the current zone if its panel exists, the later ones hide all
        // panels, including those just made visible. The call after the loop shows the right one.
        // Passing false keeps busy set throughout.
        showZone (z != 0, false);

        auto& viewport = *layerViewports[z];
        // The viewport lets go of the old list before the assignment below deletes it. It never
        // owns the list: viewportContents does.
        viewport.setViewedComponent (nullptr, false);
        viewportContents[z] = std::make_unique<StripList>();
        auto& list = *viewportContents[z];
        // The height is provisional; it is cut to the real content once the strips are placed.
        list.setBounds (0, 0, viewport.getWidth(), 9999);
        viewport.setViewedComponent (&list, false);

        if (program == nullptr)
            continue;

        // Only what the parameter list can address gets a strip: a state with more layers or effect slots
        // than that shows the first ones.
        const MStripBuilder builder (model, z);
        juce::Array<juce::Component*> statics, sequenced, effects;
        const auto& layers = program->layers[z];
        for (int j = 0; j < juce::jmin (layers.size(), MImageButton::maxLayers); ++j)
        {
            // j stays the layer's index in the record although the strips are split in two groups:
            // kind flags 1, 0, 1 give static strips for layers 0 and 2 and a sequenced one for
            // layer 1.
            if (layers.getUnchecked (j)->kindFlag == 1)
                statics.add (builder.staticStrip (j).release());
            else
                sequenced.add (builder.sequencedStrip (j).release());
        }
        for (int e = 0; e < juce::jmin (program->effects[z].size(), MImageButton::maxEffects); ++e)
            if (auto strip = builder.effectStrip (e))
                effects.add (strip.release());

        // getFirst() gives null for an empty array, so the first zone that has such a strip
        // supplies it. saveSkinLayout gathers its knobs from these two strips.
        if (firstStaticStrip == nullptr)
            firstStaticStrip = statics.getFirst();
        if (firstSequencedStrip == nullptr)
            firstSequencedStrip = sequenced.getFirst();

        const auto* switches = program->zoneSwitches[z];
        addSectionBar (model, list, z, MImageButton::addStatic, 0);
        // Each section starts at the end of the one before. With a bar 30 high and strips ending
        // at 130, the next bar goes to y 130; with the strips switched off it moves up to y 30.
        const int staticEnd = placeInRows (list, statics, switches[0], skin.images[Skin::staticLayersBar].getHeight());

        addSectionBar (model, list, z, MImageButton::addSequenced, staticEnd);
        const int sequencedEnd = placeInColumns (list, sequenced, switches[1],
                                                 staticEnd + skin.images[Skin::sequencedLayersBar].getHeight());

        addSectionBar (model, list, z, MImageButton::addEffect, sequencedEnd);
        const int effectsEnd = placeInRows (list, effects, switches[2],
                                            sequencedEnd + skin.images[Skin::effectsBar].getHeight());
        list.setSize (list.getWidth(), effectsEnd);
    }

    waitForFrameEnd();
    showEnvelopeGroup (envelopeKnobs, model.getEditorPage());
    repaint();
    resetRemoteInput();
    showZone (false, false);

    model.setLastTouchedParameter (nullptr);
    model.requestHostDisplayUpdate();
    model.markChanged();
    resetRemoteInput();
    // New panels are added in front of the resizer and would cover it.
    if (cornerResizer != nullptr)
        cornerResizer->toFront (false);
    busy = false;
}

void MirvoTqAudioProcessorEditor::clearZonePanel (int zone)
{
    waitForFrameEnd();
    // Only a call for zone 0 leaves the current panel visible. clearPanels goes through all zones
    // in turn, so every panel ends up hidden until the rebuild.
    for (int i = 0; i < numZones; ++i)
        if (zonePanels[i] != nullptr)
            zonePanels[i]->setVisible (zone == 0 && i == model.getCurrentZone());
    repaint();
    resetRemoteInput();

    if (juce::isPositiveAndBelow (zone, numZones))
    {
        if (layerViewports[zone] != nullptr)
            layerViewports[zone]->setViewedComponent (nullptr, false);
        // Deletes the zone's strips. Where clearPanels has already moved the list to
        // retiredContents, the pointer is null and this does nothing.
        viewportContents[zone].reset();
    }
    // Either pointer may refer to a strip of any zone, so both are dropped whichever zone is
    // cleared.
    firstStaticStrip = nullptr;
    firstSequencedStrip = nullptr;
}

void MirvoTqAudioProcessorEditor::showEditorPage (bool setBusy)
{
    if (setBusy)
        busy = true;
    waitForFrameEnd();
    showEnvelopeGroup (envelopeKnobs, model.getEditorPage());
    repaint();
    resetRemoteInput();
    if (setBusy)
        busy = false;
}

void MirvoTqAudioProcessorEditor::showZone (bool hideAll, bool setBusy)
{
    // The flag is cleared at the end, not restored, so a caller that holds busy itself must pass
    // false.
    if (setBusy)
        busy = true;
    waitForFrameEnd();
    for (int i = 0; i < numZones; ++i)
        if (zonePanels[i] != nullptr)
            zonePanels[i]->setVisible (! hideAll && i == model.getCurrentZone());
    repaint();
    resetRemoteInput();
    if (setBusy)
        busy = false;
}

void MirvoTqAudioProcessorEditor::tearDownPanels()
{
    waitForFrameEnd();
    for (auto& panel : zonePanels)
        if (panel != nullptr)
            panel->setVisible (false);
    repaint();
    resetRemoteInput();

    model.setLastTouchedParameter (nullptr);
    // Parameters let go of their knobs before the knobs are deleted below, so none keeps a pointer
    // to a deleted one.
    for (int i = 0; i < model.getNumParameters(); ++i)
        if (auto* parameter = model.getParameter (i))
            parameter->attachKnob (nullptr);
    for (int z = 0; z < numZones; ++z)
    {
        zoneKnobs[z].clear();
        envelopeKnobs[z].clear();
        if (layerViewports[z] != nullptr)
            layerViewports[z]->setViewedComponent (nullptr, false);
        viewportContents[z].reset();
    }
    firstStaticStrip = nullptr;
    firstSequencedStrip = nullptr;
}
