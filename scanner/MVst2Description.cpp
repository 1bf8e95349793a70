#include "MVst2Description.h"

// The effect record's layout; in a namespace of its own, apart from JUCE's declarations of the same names.
namespace fst
{
#include <pluginterfaces/fst/fst.h>
}

namespace
{
    // VST 2.4 dispatcher opcodes and flags read here.
    constexpr int opGetPlugCategory = 35;
    constexpr int opGetEffectName = 45;
    constexpr int opGetVendorString = 47;
    constexpr int opCanDo = 51;
    constexpr int flagIsSynth = 0x100;

    juce::String askText (juce::AudioPluginInstance& instance, int opcode)
    {
        char buffer[512] = {};
        juce::VSTPluginFormat::dispatcher (&instance, opcode, 0, 0, buffer, 0.0f);
        buffer[sizeof (buffer) - 1] = 0;
        return juce::String::fromUTF8 (buffer).trim();
    }

    fst::AEffect* effectOf (juce::AudioPluginInstance& instance)
    {
        struct Visitor : juce::ExtensionsVisitor
        {
            void visitVSTClient (const VSTClient& client) override { effect = reinterpret_cast<fst::AEffect*> (client.getAEffectPtr()); }
            fst::AEffect* effect = nullptr;
        } visitor;

        instance.getExtensions (visitor);
        return visitor.effect;
    }

    juce::String categoryName (juce::pointer_sized_int category)
    {
        switch (category)
        {
            case 1:  return "Effect";
            case 2:  return "Synth";
            case 3:  return "Analysis";
            case 4:  return "Mastering";
            case 5:  return "Spacial";
            case 6:  return "Reverb";
            case 7:  return "Surround";
            case 8:  return "Restoration";
            case 11: return "Tone generation";
            default: return {};
        }
    }
}

mirvo::PluginDescription describeVst2Instance (juce::AudioPluginInstance& instance,
                                               const juce::PluginDescription& juceDescription)
{
    auto* effect = effectOf (instance);
    const juce::File module (juceDescription.fileOrIdentifier);

    mirvo::PluginDescription d;
    d.name = instance.getName();
    d.descriptiveName = askText (instance, opGetEffectName);

    if (d.descriptiveName.isEmpty())
        d.descriptiveName = d.name;

    d.fileOrIdentifier = module.getFullPathName();
    d.uid = effect != nullptr ? (int) effect->uniqueID : 0;

    if (d.uid == 0)
        d.uid = (int) mirvo::PluginDescription::textHash (d.fileOrIdentifier);

    d.lastFileModTime = module.getLastModificationTime();
    d.lastInfoUpdateTime = juce::Time::getCurrentTime();
    d.pluginFormatName = "VST";
    d.category = categoryName (juce::VSTPluginFormat::dispatcher (&instance, opGetPlugCategory, 0, 0, nullptr, 0.0f));
    d.manufacturerName = askText (instance, opGetVendorString);
    d.version = juceDescription.version;
    d.numInputChannels = instance.getTotalNumInputChannels();
    d.numOutputChannels = instance.getTotalNumOutputChannels();
    d.isInstrument = effect != nullptr && (effect->flags & flagIsSynth) != 0;
    d.hasSharedContainer = juceDescription.hasSharedContainer;
    d.midiIN = instance.acceptsMidi();

    char canDo[] = "sendVstMidiEvent";
    d.midiOUT = juce::VSTPluginFormat::dispatcher (&instance, opCanDo, 0, 0, canDo, 0.0f) > 0;

    if (effect != nullptr)
    {
        d.numParameters = effect->numParams;
        d.numPrograms = effect->numPrograms;
    }

    return d;
}
