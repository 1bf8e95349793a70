#pragma once

#include "MEffectsDetails.h"

#include <vector>

class MirvoDataFiles;

/** The built-in effect (type "INTERNAL"): "Zezazu DE Zodovo" runs two instances of the plug-in named by
    identifier ("Reverb DX Light") as a left and a right reverb. Its four own parameters feed the plug-ins'
    parameters 1 to 3 every block, the right one offset by half of "Deviate". */
class MEffectVSTdual : public MEffectsDetails
{
public:
    static constexpr const char* builtInName = "Zezazu DE Zodovo";
    static constexpr const char* pluginName = "Reverb DX Light";

    struct Parameter
    {
        juce::String name;
        float value;
    };
    enum ParameterIndex { preDelay, decay, cutOff, deviate };

    MEffectVSTdual (const juce::String& name, MirvoDataFiles* dataFiles, juce::AudioPluginFormatManager* formatManager);
    ~MEffectVSTdual() override;

    int getNumParameters() override;
    float getParameter (int index) override;
    void setParameter (int index, float value) override;
    juce::String getParameterName (int index) override;
    juce::String getParameterText (int index) override;
    void process (juce::AudioBuffer<float>& buffer) override;
    void setState (const void* data, int size) override;
    void getState (juce::MemoryBlock& destination) override;
    void unload() override;
    bool isLoaded() override;
    void prepare (int sampleRate, int maximumBlockSize, juce::AudioPlayHead* playHead) override;

    /** The value instance k (0 left, 1 right) gets for one of its parameters 1 to 3, limited to 0..1. */
    static float instanceValue (float base, float deviation, int k) noexcept;

    juce::MidiBuffer midiBuffer;
    std::unique_ptr<juce::AudioPluginInstance> instances[2];
    MirvoDataFiles* dataFiles;
    juce::AudioPluginFormatManager* formatManager;
    juce::AudioBuffer<float> leftInput { 2, 0 }, rightInput { 2, 0 }, dryCopy { 2, 0 };
    std::vector<Parameter> parameters;   // only for the built-in name

private:
    void setPluginParameter (int instance, int index, float value);
};
