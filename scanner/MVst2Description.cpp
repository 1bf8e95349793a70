/*
 * Loads a VST2 library through JUCE and asks the live instance for its category, MIDI abilities
 * and counts. findVst2Types() branches on the first instance's category: an ordinary plug-in gives
 * one description, while a shell is asked for member ids in a loop. create() fills in the
 * juce::PluginDescription that describe() then converts, so they must run in that order.
 */
#include "MVst2Description.h"

// The effect record's layout; in a namespace of its own, apart from JUCE's declarations of the same names.
namespace fst
{
#include <pluginterfaces/fst/fst.h>
}

namespace
{
    // VST 2.4 dispatcher opcodes, flags and values read here.
    constexpr int opGetPlugCategory = 35;
    constexpr int opCanDo = 51;
    constexpr int opShellGetNextPlugin = 70;
    constexpr int categoryShell = 10;

    // What JUCE's own scan creates instances with.
    constexpr double scanSampleRate = 44100.0;
    constexpr int scanBlockSize = 512;

    juce::pointer_sized_int dispatch (juce::AudioPluginInstance& instance, int opcode, void* ptr = nullptr)
    {
        return juce::VSTPluginFormat::dispatcher (&instance, opcode, 0, 0, ptr, 0.0f);
    }

    // getExtensions() calls the visitor before it returns. The result stays null if the instance
    // reports no VST client, which describe() checks for.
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

    // The category texts the list knows; JUCE's own texts for other values ("Shell", "Unknown", ...) are not
    // among them.
    juce::String categoryName (juce::pointer_sized_int category)
    {
        // Values 0, 9 and 10 reach the default, so a shell's own category gives an empty text.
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

    std::unique_ptr<juce::AudioPluginInstance> create (juce::VSTPluginFormat& format, juce::PluginDescription& desc)
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (desc, scanSampleRate, scanBlockSize, error);

        // The fill-in can overwrite what the caller put in desc, the name included. When creation
        // fails, this step is skipped.
        if (instance != nullptr)
            instance->fillInPluginDescription (desc);

        return instance;
    }

    mirvo::PluginDescription describe (juce::AudioPluginInstance& instance, const juce::PluginDescription& filledIn)
    {
        auto d = mirvo::PluginDescription::fromJuce (filledIn);
        d.category = categoryName (dispatch (instance, opGetPlugCategory));
        d.midiIN = instance.acceptsMidi();

        // A writable array, because dispatch() takes a non-const pointer. Only a positive answer
        // counts as yes; 0 means the plug-in doesn't know.
        char canDo[] = "sendVstMidiEvent";
        d.midiOUT = dispatch (instance, opCanDo, canDo) > 0;

        // Without an effect record, both counts keep what fromJuce() gave them.
        if (auto* effect = effectOf (instance))
        {
            d.numParameters = effect->numParams;
            d.numPrograms = effect->numPrograms;
        }

        return d;
    }

    bool listed (const juce::OwnedArray<mirvo::PluginDescription>& found, const juce::PluginDescription& desc)
    {
        for (auto* d : found)
            if (d->fileOrIdentifier == desc.fileOrIdentifier && d->uid == desc.deprecatedUid)
                return true;

        return false;
    }
}

void findVst2Types (juce::VSTPluginFormat& format, const juce::String& fileOrIdentifier,
                    juce::OwnedArray<mirvo::PluginDescription>& found)
{
    juce::PluginDescription desc;
    desc.fileOrIdentifier = fileOrIdentifier;
    // Id 0 asks for the library itself instead of one member of a shell.
    desc.uniqueId = desc.deprecatedUid = 0;

    auto instance = create (format, desc);

    if (instance == nullptr)
        return;

    if (dispatch (*instance, opGetPlugCategory) != categoryShell)
    {
        found.add (new mirvo::PluginDescription (describe (*instance, desc)));
        return;
    }

    // A shell names its members one by one; each is made while the shell instance keeps the library loaded.
    juce::OwnedArray<mirvo::PluginDescription> members;

    for (;;)
    {
        char memberName[256] = {};
        // Each call moves the shell on to its next member, and id 0 ends the list.
        const auto uid = (int) dispatch (*instance, opShellGetNextPlugin, memberName);

        if (uid == 0)
            break;

        // Terminates the text even if the shell filled all 256 bytes.
        memberName[sizeof (memberName) - 1] = 0;
        // Set again on every turn, since create() reads the id from the desc it refilled for the
        // previous member.
        desc.uniqueId = desc.deprecatedUid = uid;
        desc.name = memberName;

        if (auto member = create (format, desc))
        {
            // These follow create() because its fill-in could replace them; the shell's name for
            // the member is the one kept.
            desc.hasSharedContainer = true;
            desc.name = memberName;

            // A shell that names the same id twice gets one entry. Only this shell's members are
            // compared, not the earlier contents of found.
            if (! listed (members, desc))
                members.add (new mirvo::PluginDescription (describe (*member, desc)));
        }
    }

    // Removing index 0 each time keeps the shell's order and passes ownership of each object to
    // found.
    while (! members.isEmpty())
        found.add (members.removeAndReturn (0));
}
