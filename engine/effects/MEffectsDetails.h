#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>

/** One effect slot of a zone ("Details" kept from the original naming of the slot record): what is saved
    with the program (identifier, name, state, on, dryMix, program, type) and the operations the processor,
    the parameter set and the renderer call. The base does nothing; MEffectVST hosts a plug-in from the
    known-plug-in list, MEffectVSTdual is the built-in stereo reverb on two plug-in instances.

    prepare, unload, setState and getState run on the structural worker or the message thread while
    processing is suspended; process and the parameter operations run on the audio thread. */
class MEffectsDetails
{
public:
    static constexpr const char* typePlugin = "PLUGIN";
    static constexpr const char* typeInternal = "INTERNAL";

    /** Slots and limiters are never prepared for blocks shorter than this. */
    static constexpr int minimumBlockSize = 4;

    virtual ~MEffectsDetails() = default;

    virtual int getCurrentProgram()                         { return 0; }
    virtual void setCurrentProgram (int /*index*/)          {}
    virtual juce::String getProgramName (int /*index*/)     { return {}; }
    virtual int getNumParameters()                          { return 0; }
    virtual int getNumPrograms()                            { return 0; }
    virtual float getParameter (int /*index*/)              { return 0.0f; }
    virtual void setParameter (int /*index*/, float /*value*/) {}
    virtual juce::String getParameterName (int /*index*/)   { return {}; }
    virtual juce::String getParameterLabel (int /*index*/)  { return {}; }
    virtual juce::String getParameterText (int /*index*/)   { return {}; }
    /** In place on a buffer of at least two channels. */
    virtual void process (juce::AudioBuffer<float>& /*buffer*/) {}
    virtual void setState (const void* /*data*/, int /*size*/) {}
    virtual void getState (juce::MemoryBlock& /*destination*/) {}
    virtual void unload() {}
    virtual bool isLoaded()                                 { return false; }
    /** Loads the plug-in when needed and prepares it for the rate and for blocks of up to maximumBlockSize
        samples (at least minimumBlockSize); an instance loaded earlier is prepared again when either
        changed. */
    virtual void prepare (int /*sampleRate*/, int /*maximumBlockSize*/, juce::AudioPlayHead* /*playHead*/) {}

    juce::String identifier;
    juce::String name;
    juce::MemoryBlock state;
    float on = 1.0f;        // processes only while exactly 1.0
    float dryMix = 0.5f;    // 0: only the effect's output, 1: only the dry input
    int program = 0;
    /** Its state changed since it was last saved: set by parameter changes (the audio thread among them),
        cleared where the state is captured. */
    std::atomic<bool> dirty { false };
    juce::String type;

protected:
    MEffectsDetails (const juce::String& slotType) : type (slotType) {}

    /** The block size an instance is prepared with. */
    static int blockSizeFor (int maximumBlockSize) noexcept
    {
        return juce::jmax (minimumBlockSize, maximumBlockSize);
    }

    /** Remembers what the slot's instances are now prepared for; true when that differs from before. */
    bool preparationChanges (int sampleRate, int blockSize) noexcept
    {
        const bool changed = sampleRate != preparedRate || blockSize != preparedBlockSize;
        preparedRate = sampleRate;
        preparedBlockSize = blockSize;
        return changed;
    }
    void forgetPreparation() noexcept { preparedRate = preparedBlockSize = 0; }

private:
    int preparedRate = 0, preparedBlockSize = 0;

    JUCE_DECLARE_NON_COPYABLE (MEffectsDetails)
};
