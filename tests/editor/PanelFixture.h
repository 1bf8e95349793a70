#pragma once

#include "BoxAnswerer.h"
#include "KnobFixture.h"
#include "editor/MImageButton.h"
#include "editor/MLayerComponent.h"
#include "editor/MirvoTqAudioProcessorEditor.h"

#include <vector>

/** An editor on the generated default skin whose zones start empty (no layers, no effects), without
    confirmation boxes, registered with the job queue so every job rebuilds its panels as the engine's do. */
class PanelFixture : public KnobFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    ProgramRecord& program()   { return *model().getCurrentProgramRecord(); }
    LayerRecord& addLayer (int zone, bool sequenced, int steps = 1);
    /** Runs a refresh job: the panels are cleared and built again. */
    void rebuild();

    juce::Component& list (int zone)   { return *editor->viewportContents[zone]; }
    /** The children of the zone's strip list with the component ID, in order. */
    juce::Array<juce::Component*> childrenWithId (juce::Component& parent, const juce::String& id);
    juce::Array<MLayerComponent*> strips (int zone, const juce::String& id);
    MImageButton& button (int zone, int kind);

    static void clickAt (juce::Component& c, juce::Point<int> p);

    std::unique_ptr<MirvoTqAudioProcessorEditor> editor;
};

/** Counts the gestures of every parameter of a processor. */
struct ProcessorGestureCounter : juce::AudioProcessorListener
{
    explicit ProcessorGestureCounter (juce::AudioProcessor& p) : processor (p)   { processor.addListener (this); }
    ~ProcessorGestureCounter() override                                        { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override   { ++begins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override     { ++ends; }

    juce::AudioProcessor& processor;
    int begins = 0, ends = 0;
};

namespace PanelHelpers
{
    /** The parameter indices of the knobs among the components, in order. */
    std::vector<int> indicesOf (const juce::OwnedArray<MirvoKnob>& knobs);
    std::vector<int> indicesOf (const juce::Array<juce::Component*>& components);
    std::vector<int> offsetsFrom (int first, std::initializer_list<int> offsets);

    /** A slot whose plug-in counts as loaded, with as many parameters ("P1", ...) and programs as asked. */
    struct LoadedSlot : MEffectsDetails
    {
        LoadedSlot (const juce::String& slotName, int parameters, int programs = 1);
        bool isLoaded() override                            { return true; }
        int getNumParameters() override                     { return numParameters; }
        juce::String getParameterName (int i) override      { return "P" + juce::String (i + 1); }
        int getNumPrograms() override                       { return numPrograms; }
        int getCurrentProgram() override                    { return current; }
        void setCurrentProgram (int i) override             { current = i; }
        juce::String getProgramName (int i) override        { return "Program " + juce::String (i); }

        int numParameters, numPrograms, current = 0;
    };

    /** A slot whose plug-in did not load. */
    struct UnloadedSlot : MEffectsDetails
    {
        UnloadedSlot() : MEffectsDetails (typePlugin) { name = "Missing"; }
    };
}
