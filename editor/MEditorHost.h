#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <optional>

/** What the editor asks of whatever shows it in the shell's window (the engine program's remote editor
    host): the shell's input replayed and a frame rendered on the editor's timer, the tooltip to show, the
    place its boxes open at, and a word when its panels change or a box opens. The editor works without one
    (its tests, a processor outside the engine): then nothing is replayed or shown.

    The message thread, but wantsTicks, which any thread may ask. */
class MEditorHost
{
public:
    /** The host made first of those alive, which the editor and its boxes reach; nullptr when none is. */
    static MEditorHost* getCurrent() noexcept;

    /** Whether the editor's timer has work: the shell shows the frames, or input waits. */
    virtual bool wantsTicks() const noexcept = 0;

    /** Replays the queued input and renders a frame when the last one was sent. zonePanelId is the
        component ID of the zone panel shown (empty without panels): a click on an empty part of it goes to
        the window. */
    virtual void replayInput (const juce::String& zonePanelId) = 0;

    /** Forgets the components of earlier events and drops the queued input (the editor's panels changed). */
    virtual void resetInput() = 0;

    /** A box or menu of the editor opens over it: the hover ends, and the frame shows the box at once. */
    virtual void dialogOpens() = 0;

    /** Shown as a tooltip once the pointer has rested long enough (the framework's tooltip window follows
        the real mouse, which the engine has not). */
    virtual void setTooltipText (const juce::String& text) = 0;

    /** Where the window that shows the editor (the shell's) was on the screen at the last press it was
        found at; none where nobody could tell. The editor's boxes are centred on it. */
    virtual std::optional<juce::Rectangle<int>> getShownWindowBounds() const noexcept = 0;

protected:
    /** Becomes the current host unless another one is. */
    MEditorHost() noexcept;
    /** Stops being the current host, if it is. */
    virtual ~MEditorHost();

private:
    JUCE_DECLARE_NON_COPYABLE (MEditorHost)
};
