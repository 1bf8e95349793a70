#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>
#include <memory>

class MirvoTQParameter;
class MirvoTqAudioProcessorEditor;

/** The editor's side of the processor: its windows, what it touched last, the skin-editing
    switches and the hand-off's host text. */
struct MEditorState
{
    MirvoTqAudioProcessorEditor* editor = nullptr;
    /** The one waveform selector window, while a waveform knob has opened it. */
    std::unique_ptr<juce::Component> waveformWindow;
    /** Set (from any thread) when a knob's parameter changed; the editor's timer clears it and repaints the
        knobs that flagged themselves. */
    std::atomic<bool> knobValuesChanged { false };
    /** The parameter the user touched last, written by the knobs on the message thread and stepped by the
        MIDI data controllers on the audio thread. */
    std::atomic<MirvoTQParameter*> lastTouchedParameter { nullptr };
    bool editSkinEnabled = false;
    bool editSkinDrawTextRectangles = false;
    juce::String hostInfo;
    bool isStandalone = false;
};
