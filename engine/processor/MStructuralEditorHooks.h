#pragma once

/** What a structural job asks of the open editor, and the word that wavebanks loaded. The editor registers
    itself with the processor's job queue while it exists. jobQueued may come from any thread, the audio
    thread included, and must only set a flag; clearPanels and rebuildPanels run under the message manager
    lock, wavebanksChanged on the message thread. */
class MStructuralEditorHooks
{
public:
    virtual ~MStructuralEditorHooks() = default;

    /** A job was queued: the editor stops replaying input until its panels are rebuilt. */
    virtual void jobQueued() = 0;

    /** Before the change: close the waveform window, remember the current zone's scroll position and
        clear the four zone panels. */
    virtual void clearPanels() = 0;

    /** After the change and the re-binding: build the zone panels again and scroll back. */
    virtual void rebuildPanels() = 0;

    /** Waveforms were loaded: repaint what shows them and their bank names. */
    virtual void wavebanksChanged() {}
};
