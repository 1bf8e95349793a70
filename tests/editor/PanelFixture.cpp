/*
 * Runs the real editor over a program whose zones start without layers and effects, so that a
 * panel test sees just the layers it adds. A test changes the program with addLayer, calls rebuild
 * to have the panels follow, and then looks up strips or buttons in a zone's list. The lookups
 * return pointers and references to live components, which a later rebuild or click may delete, so
 * they should be fetched again afterwards. The helpers at the end turn knobs into parameter
 * indices that can be compared as plain lists.
 */
#include "PanelFixture.h"
#include "editor/MirvoKnob.h"
#include "engine/datafiles/MirvoDataFiles.h"

void PanelFixture::SetUp()
{
    KnobFixture::SetUp();
    // A failed ASSERT in the base leaves just the base's function, so it has to be checked here
    // before its objects are used.
    if (HasFatalFailure())
        return;
    // An empty value reads as false: no confirmation boxes.
    files->settings.mainSettings->setValue ("Ask Confirm Box", juce::String());
    for (int z = 0; z < ProgramRecord::numZones; ++z)
    {
        program().layers[z].clear();
        program().effects[z].clear();
    }
    // The records were just removed, so the parameters are bound again before the editor is built
    // on them.
    processor->bindParametersToSelection();

    editor = std::make_unique<MirvoTqAudioProcessorEditor> (*processor);
    model().setEditorHooks (editor.get());
}

void PanelFixture::TearDown()
{
    // The processor may be null if the base's SetUp failed. The model lets go of the editor before
    // it is deleted, and the editor goes before the processor it was built on.
    if (processor != nullptr)
        model().setEditorHooks (nullptr);
    editor.reset();
    KnobFixture::TearDown();
}

LayerRecord& PanelFixture::addLayer (int zone, bool sequenced, int steps)
{
    // The zone's array takes over the new record, so the reference ends when the layers are
    // cleared.
    auto* layer = program().layers[zone].add (new LayerRecord());
    layer->kindFlag = sequenced ? 0 : 1;
    layer->stepCount = steps;
    return *layer;
}

void PanelFixture::rebuild()
{
    processor->queueProcessingJob (ProcessingJob::refresh);
}

juce::Array<juce::Component*> PanelFixture::childrenWithId (juce::Component& parent, const juce::String& id)
{
    juce::Array<juce::Component*> found;
    for (auto* child : parent.getChildren())
        if (child->getComponentID() == id)
            found.add (child);
    return found;
}

juce::Array<MLayerComponent*> PanelFixture::strips (int zone, const juce::String& id)
{
    juce::Array<MLayerComponent*> found;
    // A child with this id but another type is added as nullptr, so it still counts in the size.
    for (auto* c : childrenWithId (list (zone), id))
        found.add (dynamic_cast<MLayerComponent*> (c));
    return found;
}

MImageButton& PanelFixture::button (int zone, int kind)
{
    for (auto* child : list (zone).getChildren())
        if (auto* b = dynamic_cast<MImageButton*> (child))
            if (b->kind == kind)
                return *b;
    // There is no button to return a reference to, so the failure is recorded and the exception
    // ends the test.
    ADD_FAILURE() << "no button of kind " << kind;
    throw std::runtime_error ("no button");
}

void PanelFixture::clickAt (juce::Component& c, juce::Point<int> p)
{
    const auto mods = juce::ModifierKeys::leftButtonModifier;
    const auto e = event (c, mods, p.x, p.y, p.x, p.y);
    // The press may rebuild the panels and delete c: nothing of it is touched afterwards.
    juce::Component::SafePointer<juce::Component> alive (&c);
    c.mouseDown (e);
    if (alive != nullptr)
        c.mouseUp (e);
}

//==============================================================================
namespace PanelHelpers
{
std::vector<int> indicesOf (const juce::OwnedArray<MirvoKnob>& knobs)
{
    std::vector<int> indices;
    for (auto* k : knobs)
        indices.push_back (k->parameterIndex);
    return indices;
}

std::vector<int> indicesOf (const juce::Array<juce::Component*>& components)
{
    std::vector<int> indices;
    // Other components are skipped, so the result can be shorter than the input.
    for (auto* c : components)
        if (auto* k = dynamic_cast<MirvoKnob*> (c))
            indices.push_back (k->parameterIndex);
    return indices;
}

// A first index of 40 with offsets 0, 2 and 5 gives 40, 42 and 45.
std::vector<int> offsetsFrom (int first, std::initializer_list<int> offsets)
{
    std::vector<int> indices;
    for (int o : offsets)
        indices.push_back (first + o);
    return indices;
}

LoadedSlot::LoadedSlot (const juce::String& slotName, int parameters, int programs)
    : MEffectsDetails (typeInternal), numParameters (parameters), numPrograms (programs)
{
    // The name belongs to the base class, so it can't be set in the initialiser list.
    name = slotName;
}
}
