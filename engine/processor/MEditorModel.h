#pragma once

#include "MEditorState.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

class MirvoDataFiles;
class MirvoTQParameter;
class MirvoTqAudioProcessor;
class MStructuralEditorHooks;
struct ProgramRecord;

/** What the synthesizer's editor and its pieces may read and change of the processor: the selection and the
    programs, the parameters with their binding tables and remote learn, the data folder and the waveforms,
    the changes it marks, the structural jobs and the state it hands over, its own state and what it asks of
    the shell. A handle: copies share the one processor, which outlives every editor piece. */
class MEditorModel
{
public:
    explicit MEditorModel (MirvoTqAudioProcessor& p) noexcept : processor (p) {}

    bool isInert() const noexcept;

    //==============================================================================
    int getNumPrograms() const noexcept;
    int getCurrentProgram() const noexcept;
    /** Queued: the program changes when the job runs. */
    void setCurrentProgram (int index);
    /** The current program's record, or null while there are no programs. */
    ProgramRecord* getCurrentProgramRecord() const noexcept;
    juce::String getProgramName (int index) const;
    void changeProgramName (int index, const juce::String& newName);

    int getCurrentZone() const noexcept;
    void setCurrentZone (int zone) noexcept;
    const juce::String& getBankName() const noexcept;
    /** Under the structure lock (the state poll reads the name with the programs); marks the state changed. */
    void setBankName (const juce::String& name);
    float getAFrequency() const noexcept;
    void setAFrequency (float frequency) noexcept;
    /** The envelope page shown (0 to 2); a bank state keeps it. */
    int getEditorPage() const noexcept;
    void setEditorPage (int page) noexcept;

    //==============================================================================
    int getNumParameters() const noexcept;
    MirvoTQParameter* getParameter (int index) const noexcept;
    /** A knob's change, which the engine program's listener sends on to the shell; and its gestures. */
    void setParameterNotifyingHost (int index, float value);
    void beginParameterGesture (int index);
    void endParameterGesture (int index);
    int getZoneFirstParameter (int zone) const noexcept;
    int getLayerFirstParameter (int zone, int layer) const noexcept;
    int getEffectFirstParameter (int zone, int slot) const noexcept;

    /** -1, or the parameter the next remote event is learnt for. */
    int getLearnParameter() const noexcept;
    void setLearnParameter (int index) noexcept;
    void setLastTouchedParameter (MirvoTQParameter* parameter) noexcept;
    void rebuildMidiRemoteMap();

    //==============================================================================
    /** With the skin's pictures read (the first call reads them): what the editor's view of the data folder
        (MEditorDataFolder) stands on, which draws with them. */
    MirvoDataFiles* getDataFiles() const;
    juce::Image getWaveformPreview (int zone, int slot, int index) const;
    void loadWavebank (int slot, const juce::String& name, int zone);

    //==============================================================================
    void markChanged() noexcept;
    void queueProcessingJob (int code, int argument1 = 0, int argument2 = 0);
    /** What the next add-effect job adds. */
    void setPendingEffect (const juce::String& identifier, const juce::String& name, const juce::String& type);
    /** What the next load-state job loads, and the file it was read from; queueing the job takes it out under
        structureLock and reads it. */
    void swapPendingState (juce::MemoryBlock& state, const juce::File& sourceFile = {});
    /** The bank file the next load-state job loads: its programs then take this name. */
    void setPendingBankName (const juce::String& name);
    juce::CriticalSection& structureLock() const noexcept;
    void getStateInformation (juce::MemoryBlock& destination);
    void getCurrentProgramStateInformation (juce::MemoryBlock& destination);
    /** The processor's setStateInformation; a source file is named if the bytes do not load. */
    void setStateInformation (const void* data, int sizeInBytes, const juce::File& sourceFile = {});
    void silenceVoices();

    //==============================================================================
    MEditorState& getEditorState() const noexcept;
    void setEditorHooks (MStructuralEditorHooks* hooks) noexcept;
    MStructuralEditorHooks* getEditorHooks() const noexcept;
    /** The shell shows its audio settings (standalone only) or tells its host the names and values changed,
        with the next block reply. */
    void requestAudioSettings() noexcept;
    void requestHostDisplayUpdate() noexcept;

private:
    MirvoTqAudioProcessor& processor;
};
