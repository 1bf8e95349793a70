#pragma once

#include <juce_core/juce_core.h>
#include <atomic>

class MirvoTQParameter;

/** What the processor keeps for its editors, which come and go while it stays: the page shown (saved with
    the state), what changed and was touched last (the audio thread reads and writes them), the skin-editing
    switches and the hand-off's host text. The editor's windows are its own. */
struct MEditorState
{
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
