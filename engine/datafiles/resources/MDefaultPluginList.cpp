/*
 * Holds a fixed table of plug-in descriptions and turns it into an XML document for either engine
 * width. Small helpers fill in the values that entries of one kind share, getEntries() builds the
 * table with them once, and createDocument() walks it in order and writes one PLUGIN element per
 * entry. The table is the same for both widths: only the plug-in folder and the is32Bits attribute
 * differ. Entries hold bare character pointers, so the text given to them has to outlive the
 * table, as string literals do.
 */
#include "MDefaultPluginList.h"

namespace MDefaultPluginList
{
namespace
{
    // The braces fill Entry by position, here and in the helpers below, so a field added to or
    // moved in the struct has to be matched in each of them.
    Entry mda (const char* name, const char* descriptive, const char* uid)
    {
        return { name, descriptive, uid, "mda", "", "V1.0.0.0", 2, false };
    }

    // Synthesizers take no audio, hence 0 inputs, and they set the flag that becomes isInstrument
    // "1" in the document.
    Entry mdaInstrument (const char* name, const char* descriptive, const char* uid)
    {
        return { name, descriptive, uid, "mda", "Synth", "V1", 0, true };
    }

    Entry ownReverb (const char* name, const char* descriptive, const char* uid)
    {
        return { name, descriptive, uid, "Mirvo Labs Co", "", "V1.0.0.0", 2, false };
    }
}

const juce::Array<Entry>& getEntries()
{
    // The lambda runs on the first call only, and the language makes that initialisation
    // thread-safe. Later calls return the same array, so the reference stays valid until static
    // objects are destroyed at exit.
    static const juce::Array<Entry> entries = [] {
        juce::Array<Entry> e;
        e.add (mda ("mdaAmbience", "Ambience", "6d646141"));
        e.add (mda ("mdaBandisto", "Bandisto", "6d646144"));
        e.add (mda ("mdaBeatBox", "BeatBox", "6d646147"));
        e.add (mda ("mdaCombo", "Combo", "6d646158"));
        e.add (mda ("mdaDe-ess", "De-ess", "6d646173"));
        e.add (mda ("mdaDegrade", "Degrade", "6d646143"));
        e.add (mda ("mdaDelay", "Delay", "6d646179"));
        e.add (mda ("mdaDetune", "Detune", "6d646174"));
        e.add (mda ("mdaDither", "Dither", "6d646164"));
        e.add (mda ("mdaDubDelay", "DubDelay", "6d646162"));
        e.add (mdaInstrument ("mdaDX10", "DX10", "4d444178"));
        e.add (mda ("mdaDynamics", "Dynamics", "6d64614e"));
        e.add (mda ("mdaEnvelope", "Envelope", "6d646165"));
        e.add (mdaInstrument ("mdaEPiano", "ePiano", "4d444165"));
        e.add (mda ("mdaImage", "Image", "6d646149"));
        e.add (mdaInstrument ("mdaJX10", "JX10", "4d44416a"));
        e.add (mda ("mdaLeslie", "Leslie", "6d646148"));
        e.add (mda ("mdaLimiter", "Limiter", "6d64614c"));
        // This effect's version differs from the one mda() fills in. add() stores a copy, so the
        // version has to be changed before the call.
        auto looplex = mda ("mdaLooplex", "Looplex", "4d44417e");
        looplex.version = "V1";
        e.add (looplex);
        e.add (mda ("mdaLoudness", "Loudness", "6d64616c"));
        e.add (mda ("mdaMultiBand", "MultiBand", "6d64614d"));
        e.add (mda ("mdaOverdrive", "Overdrive", "6d64614f"));
        e.add (mdaInstrument ("mdaPiano", "Piano", "4d444170"));
        e.add (mda ("mdaRePsycho!", "RePsycho!", "6d646159"));
        e.add (mda ("mdaRezFilter", "RezFilter", "6d646146"));
        e.add (mda ("mdaRingMod", "RingMod", "6d646152"));
        e.add (mda ("mdaRoundPan", "RoundPan", "6d646150"));
        e.add (mda ("mdaShepard", "Shepard", "6d646168"));
        e.add (mda ("mdaSplitter", "Splitter", "6d646137"));
        e.add (mda ("mdaStereo", "Stereo", "6d646153"));
        e.add (mda ("mdaSubSynth", "SubSynth", "6d646142"));
        e.add (mda ("mdaTalkBox", "TalkBox", "6d646126"));
        e.add (mda ("mdaTestTone", "TestTone", "6d646154"));
        e.add (mda ("mdaThruZero", "ThruZero", "6d64615a"));
        e.add (mda ("mdaTracker", "Tracker", "6d64614a"));
        e.add (mda ("mdaTransient", "Transient", "6d64614b"));
        e.add (mda ("mdaVocInput", "VocInput", "6d646133"));
        e.add (mda ("mdaVocoder", "Vocoder", "6d646176"));
        // The stand-in for the outside reverb is our own build, so it carries our name as its maker.
        e.add ({ "Reverb DX Light", "DX Reverb Light", "6478726c", "Mirvo Labs Co", "Effect", "V3.0.0", 2, false });
        e.add (ownReverb ("Aero Hall Echo", "Orvel Echo", "4d235234"));
        e.add (ownReverb ("Aero Hall Lite", "Orvel Lite", "4d235232"));
        e.add (ownReverb ("Aero Hall Quad", "Orvel Quad", "4d235233"));
        return e;
    }();
    return entries;
}

juce::String createDocument (bool for32BitEngine)
{
    const juce::String pluginFolder = for32BitEngine ? "Shared/VST Plugins 32/" : "Shared/VST Plugins 64/";

    juce::XmlElement known ("KNOWNPLUGINS");
    for (const auto& entry : getEntries())
    {
        // The parent element owns the new child; p is only borrowed to set the attributes.
        auto* p = known.createNewChildElement ("PLUGIN");
        p->setAttribute ("name", entry.name);
        p->setAttribute ("descriptiveName", entry.descriptiveName);
        p->setAttribute ("active", "1");
        p->setAttribute ("top", "0");
        p->setAttribute ("customName", entry.name);
        p->setAttribute ("format", "VST");
        p->setAttribute ("category", entry.category);
        p->setAttribute ("manufacturer", entry.manufacturer);
        p->setAttribute ("version", entry.version);
        // The file name is the entry's name, not its descriptive name, so "mdaDelay" for the
        // 64-bit engine gives "{ENGINEPATH}Shared/VST Plugins 64/mdaDelay.so". No slash stands
        // between the placeholder and "Shared".
        p->setAttribute ("file", "{ENGINEPATH}" + pluginFolder + entry.name + ".so");
        p->setAttribute ("uid", entry.uid);
        p->setAttribute ("isInstrument", entry.isInstrument ? "1" : "0");
        p->setAttribute ("fileTime", "0");
        p->setAttribute ("infoUpdateTime", "0");
        p->setAttribute ("numInputs", juce::String (entry.numInputs));
        p->setAttribute ("numOutputs", "2");
        p->setAttribute ("isShell", "0");
        p->setAttribute ("is32Bits", for32BitEngine ? "1" : "0");
        p->setAttribute ("dontBridge", "1");
    }

    juce::XmlElement root ("PROPERTIES");
    auto* value = root.createNewChildElement ("VALUE");
    value->setAttribute ("name", "pluginList");
    // An element deletes its children, and known lives on the stack, so root is handed a deep copy
    // on the heap that it can own.
    value->addChildElement (new juce::XmlElement (known));

    juce::XmlElement::TextFormat format;
    format.newLineChars = "\r\n";
    format.lineWrapLength = 0x7fffffff;   // one PLUGIN element per line
    return root.toString (format);
}
}
