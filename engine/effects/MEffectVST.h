#pragma once

#include "MEffectsDetails.h"

class MirvoDataFiles;

/** An effect slot hosting one plug-in of the known-plug-in list (type "PLUGIN"), found by its identifier
    string or, when the file's hash changed, by the plug-in name inside it. Every operation forwards to the
    instance and behaves as the empty base while there is none. */
class MEffectVST : public MEffectsDetails
{
public:
    static constexpr int maxTextLength = 999;

    MEffectVST (MirvoDataFiles* dataFiles, juce::AudioPluginFormatManager* formatManager);
    ~MEffectVST() override;

    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    juce::String getProgramName (int index) override;
    int getNumParameters() override;
    int getNumPrograms() override;
    float getParameter (int index) override;
    void setParameter (int index, float value) override;
    juce::String getParameterName (int index) override;
    juce::String getParameterLabel (int index) override;
    juce::String getParameterText (int index) override;
    void process (juce::AudioBuffer<float>& buffer) override;
    void setState (const void* data, int size) override;
    void getState (juce::MemoryBlock& destination) override;
    void unload() override;
    bool isLoaded() override { return instance != nullptr; }
    void prepare (int sampleRate, int maximumBlockSize, juce::AudioPlayHead* playHead) override;

    juce::MidiBuffer midiBuffer;   // always empty: effects get no notes
    std::unique_ptr<juce::AudioPluginInstance> instance;
    MirvoDataFiles* dataFiles;
    juce::AudioPluginFormatManager* formatManager;
    juce::AudioBuffer<float> dryBuffer { 2, 0 };

private:
    juce::AudioProcessorParameter* parameterAt (int index) const;
};
