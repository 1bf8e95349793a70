#include "MImageButton.h"
#include "engine/datafiles/MirvoDataFiles.h"
#include "engine/processor/MirvoTqAudioProcessor.h"
#include "MEditorDialogs.h"
#include "MirvoTqAudioProcessorEditor.h"

namespace
{
    using Skin = MSkinDescription;

    int sectionOf (int kind) noexcept   { return (kind - 1) % 3; }

    juce::Image imageFor (const MirvoTqAudioProcessor& p, int kind, int zone)
    {
        if (p.dataFiles == nullptr)
            return {};
        const auto& images = p.dataFiles->skin.images;
        switch (kind)
        {
            case MImageButton::addStatic:      return images[Skin::staticLayersBar];
            case MImageButton::addSequenced:   return images[Skin::sequencedLayersBar];
            case MImageButton::addEffect:      return images[Skin::effectsBar];
            default: break;
        }
        const auto* program = p.programs[p.currentProgram];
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

    bool confirmed (MirvoTqAudioProcessor& p, const juce::String& title)
    {
        return p.editor == nullptr || p.editor->askConfirmation (title);
    }
}

MImageButton::MImageButton (MirvoTqAudioProcessor& p, int buttonKind, int buttonZone)
    : juce::ImageButton ("Button " + juce::String (buttonKind)), kind (buttonKind), processor (p), zone (buttonZone)
{
    const auto image = imageFor (p, kind, zone);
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
    // button: nothing of it is used afterwards.
    auto& p = processor;
    const bool queued = kind >= switchStatic ? toggleSection (p, p.currentZone, sectionOf (kind))
                                             : addToSection (p, p.currentZone, kind);
    if (! queued)
        p.markChanged();
}

bool MImageButton::toggleSection (MirvoTqAudioProcessor& p, int zone, int section)
{
    auto* program = p.programs[p.currentProgram];
    if (program == nullptr)
        return false;

    // A shown section with nothing in it stays shown: hidden, its bar would be all that says it exists.
    auto& shown = program->zoneSwitches[zone][section];
    if (! (shown && countOf (*program, zone, section) == 0))
        shown = ! shown;
    p.queueProcessingJob (ProcessingJob::refresh);
    return true;
}

bool MImageButton::addToSection (MirvoTqAudioProcessor& p, int zone, int kind)
{
    auto* program = p.programs[p.currentProgram];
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
            if (! confirmed (p, "Add New Static Layer"))
                return false;
            p.queueProcessingJob (ProcessingJob::addLayer, 0);
            return true;

        case addSequenced:
            if (! confirmed (p, "Add New Sequenced Layer"))
                return false;
            p.queueProcessingJob (ProcessingJob::addLayer, 1);
            return true;

        case addEffect:
            // The parameter list has room for this many slots per zone; a further one could not be shown
            // or automated.
            if (program->effects[zone].size() >= maxEffects)
            {
                MEditorDialogs::showMessage ("Warning!", "Max number of " + juce::String (maxEffects) + " effects reached!");
                return false;
            }
            return chooseEffect (p);

        default:
            return false;
    }
}

bool MImageButton::chooseEffect (MirvoTqAudioProcessor& p)
{
    if (p.dataFiles == nullptr)
        return false;

    // One copy of the list serves the menu and the answer, so a list changed while the menu is open
    // cannot shift the positions.
    const auto entries = p.dataFiles->plugins.getPluginMenuEntries();
    const auto builtIn = p.dataFiles->names.internalEffectNames;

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
        p.pendingEffectId = p.pendingEffectName = builtIn[result - builtInIdBase];
        p.pendingEffectType = MEffectsDetails::typeInternal;
    }
    else if (result > 0 && result <= entries.size())
    {
        const auto& d = entries.getReference (result - 1);
        p.pendingEffectId = d.createIdentifierString();
        p.pendingEffectName = d.name;
        p.pendingEffectType = MEffectsDetails::typePlugin;
    }
    else
    {
        return false;
    }
    p.queueProcessingJob (ProcessingJob::addEffect);
    return true;
}
