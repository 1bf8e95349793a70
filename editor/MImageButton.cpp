#include "MImageButton.h"
#include "MEditorDataFolder.h"
#include "engine/datafiles/MEnginePlugins.h"
#include "engine/processor/MEditorModel.h"
#include "engine/processor/ProcessingJob.h"
#include "engine/model/ProgramRecord.h"
#include "MEditorDialogs.h"
#include "MirvoTqAudioProcessorEditor.h"

namespace
{
    using Skin = MSkinDescription;

    int sectionOf (int kind) noexcept   { return (kind - 1) % 3; }

    juce::Image imageFor (MEditorModel model, int kind, int zone)
    {
        const auto& images = MEditorDataFolder (model).getSkin().images;
        switch (kind)
        {
            case MImageButton::addStatic:      return images[Skin::staticLayersBar];
            case MImageButton::addSequenced:   return images[Skin::sequencedLayersBar];
            case MImageButton::addEffect:      return images[Skin::effectsBar];
            default: break;
        }
        const auto* program = model.getCurrentProgramRecord();
        const bool shown = program == nullptr || program->zoneSwitches[zone][sectionOf (kind)];
        return images[shown ? Skin::layersHide : Skin::layersShow];
    }

    int countOf (const ProgramRecord& program, int zone, int section)
    {
        if (section == 2)
            return program.effects[zone].size();
        int n = 0;
        for (auto* layer : program.layers[zone])
            n += (layer->kindFlag == 1) == (section == 0) ? 1 : 0;
        return n;
    }

    bool confirmed (MirvoTqAudioProcessorEditor* editor, const juce::String& title)
    {
        return editor == nullptr || editor->askConfirmation (title);
    }
}

MImageButton::MImageButton (MEditorModel owner, int buttonKind, int buttonZone)
    : juce::ImageButton ("Button " + juce::String (buttonKind)), kind (buttonKind), model (owner), zone (buttonZone)
{
    const auto image = imageFor (model, kind, zone);
    const bool isSwitch = kind >= switchStatic;
    const auto none = juce::Colours::transparentBlack;
    setImages (true, false, true,
               image, 1.0f, none,
               image, isSwitch ? 0.92f : 1.0f, juce::Colours::red.withAlpha (isSwitch ? 0.92f : 0.14f),
               image, 1.0f, none,
               0.0f);
}

void MImageButton::mouseUp (const juce::MouseEvent& e)
{
    juce::ImageButton::mouseUp (e);   // the button's look goes back to normal; no click listener is set

    // A queued job may rebuild the panels before it returns (no audio running yet), deleting this
    // button: nothing of it is used afterwards, its model neither (a copy is). The editor that asks for
    // confirmation is found before any box opens.
    auto m = model;
    const bool queued = kind >= switchStatic
                            ? toggleSection (m, m.getCurrentZone(), sectionOf (kind))
                            : addToSection (m, findParentComponentOfClass<MirvoTqAudioProcessorEditor>(),
                                            m.getCurrentZone(), kind);
    if (! queued)
        m.markChanged();
}

bool MImageButton::toggleSection (MEditorModel model, int zone, int section)
{
    auto* program = model.getCurrentProgramRecord();
    if (program == nullptr)
        return false;

    // A shown section with nothing in it stays shown: hidden, its bar would be all that says it exists.
    auto& shown = program->zoneSwitches[zone][section];
    if (! (shown && countOf (*program, zone, section) == 0))
        shown = ! shown;
    model.queueProcessingJob (ProcessingJob::refresh);
    return true;
}

bool MImageButton::addToSection (MEditorModel model, MirvoTqAudioProcessorEditor* editor, int zone, int kind)
{
    auto* program = model.getCurrentProgramRecord();
    if (program == nullptr)
        return false;

    if (program->layers[zone].size() >= maxLayers)
    {
        MEditorDialogs::showMessage ("Warning!", "Max number of " + juce::String (maxLayers) + " layers + effects reached!");
        return false;
    }

    switch (kind)
    {
        case addStatic:
            if (! confirmed (editor, "Add New Static Layer"))
                return false;
            model.queueProcessingJob (ProcessingJob::addLayer, 0);
            return true;

        case addSequenced:
            if (! confirmed (editor, "Add New Sequenced Layer"))
                return false;
            model.queueProcessingJob (ProcessingJob::addLayer, 1);
            return true;

        case addEffect:
            // The parameter list has room for this many slots per zone; a further one could not be shown
            // or automated.
            if (program->effects[zone].size() >= maxEffects)
            {
                MEditorDialogs::showMessage ("Warning!", "Max number of " + juce::String (maxEffects) + " effects reached!");
                return false;
            }
            return chooseEffect (model);

        default:
            return false;
    }
}

bool MImageButton::chooseEffect (MEditorModel model)
{
    const MEditorDataFolder folder (model);
    auto* plugins = folder.getPlugins();
    if (plugins == nullptr)
        return false;

    // One copy of the list serves the menu and the answer, so a list changed while the menu is open
    // cannot shift the positions.
    const auto entries = plugins->getPluginMenuEntries();
    const auto builtIn = folder.getInternalEffectNames();

    juce::PopupMenu menu;
    for (int i = 0; i < entries.size(); ++i)
    {
        const auto& d = entries.getReference (i);
        if (! d.isInstrument && ! d.is32Bits)
            menu.addItem (i + 1, d.customName.isNotEmpty() ? d.customName : d.name);
    }
    menu.addSeparator();
    for (int i = 0; i < builtIn.size(); ++i)
        menu.addItem (builtInIdBase + i, builtIn[i]);
    if (menu.getNumItems() == 0)
        return false;

    const int result = MEditorDialogs::showMenu (menu);
    if (result >= builtInIdBase && result - builtInIdBase < builtIn.size())
    {
        const auto& name = builtIn[result - builtInIdBase];
        model.setPendingEffect (name, name, MEffectsDetails::typeInternal);
    }
    else if (result > 0 && result <= entries.size())
    {
        const auto& d = entries.getReference (result - 1);
        model.setPendingEffect (d.createIdentifierString(), d.name, MEffectsDetails::typePlugin);
    }
    else
    {
        return false;
    }
    model.queueProcessingJob (ProcessingJob::addEffect);
    return true;
}
