// RemoteEditorHost: shows the engine's hidden editor in the shell, as an image one way and input the other.
#pragma once

#include "RemoteInputRing.h"
#include "editor/MEditorHost.h"

class EditorDamage;

#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>
#include <functional>
#include <optional>

/** Renders the editor's window into frameImage for the image-pipe thread, and replays the shell's mouse and
    key input on the window's component tree with a hit test of its own (the window has no peer, so no event
    comes from the windowing system). A frame paints the areas repainted since the last one (EditorDamage), or
    the whole window after input, a rebuild, a resize and once a second.

    One host lives as long as the application: a window attaches its editor when it is built and detaches it
    when it goes, so the pipe threads never see the host itself replaced. It is the editor's MEditorHost, the
    current one while it lives (the first made).

    Threads: replayInput, attach, detach, resetInput and everything about components run on the message
    thread. The input-pipe thread only pushes into the ring; the image-pipe thread reads frameImage while
    frameReady is set and clears it, and the message thread renders only while it is clear. */
class RemoteEditorHost : public MEditorHost
{
public:
    static constexpr juce::uint32 tooltipDelayMs = 1000;
    /** Size changes this soon after the window is built are the editor settling, not the user resizing. */
    static constexpr juce::uint32 sizeWatchDelayMs = 6000;
    /** Between input, rebuilds and resizes a frame paints only what asked to be repainted; the whole window
        is painted again at least this often, for what changes without asking (a component moved in a window
        that is not showing repaints nothing). */
    static constexpr juce::uint32 wholeFrameEveryMs = 1000;

    RemoteEditorHost();
    ~RemoteEditorHost() override;

    //==============================================================================
    // The message thread.

    /** A new window with its editor: every replay and the frames use these from now on. */
    void attach (juce::Component& window, juce::Component& editor, const juce::File& initScreen);
    /** The window goes: nothing is replayed or rendered until the next attach. */
    void detach();

    /** Replays the queued input, shows a waiting tooltip and renders a frame when the last one was sent.
        The editor's timer calls it, with the shown zone panel's ID. */
    void replayInput();
    void replayInput (const juce::String& shownZonePanelId) override;

    /** Forgets the components of earlier events and drops the queued input (the editor's panels changed). */
    void resetInput() override;

    /** The pointer is no longer over the editor: the component it was over is left (mouseExit) and
        forgotten, so nothing keeps showing hover (a value label, a highlight) that the pointer no longer
        gives. A replayed mouse-exit does it (the shell's pointer left its window: the window moved, or a
        window covers it). */
    void endHover();

    /** A box or menu of the engine opens over the editor: the hover ends, and the frame shows it at once, as
        none is painted while the box waits for its answer. */
    void dialogOpens() override;

    /** Whether the editor paints through a cached image (while the shell's pointer is outside it). */
    void setCachedPainting (bool shouldCache);
    bool isPaintingCached() const noexcept   { return bufferedToImage; }

    /** Component ID of the current zone panel: a click on an empty part of it goes to the window. */
    juce::String zonePanelId;
    /** Text shown as a tooltip once the pointer has rested long enough. */
    juce::String tooltipText;
    void setTooltipText (const juce::String& text) override   { tooltipText = text; }

    /** Where the window that shows the editor (the shell's) is on the screen, asked at every replayed press,
        while the pointer is surely over it: the editor's boxes are centred on it. Empty (never asked) where
        there is no screen to ask. */
    std::function<std::optional<juce::Rectangle<int>>()> findShownWindow;
    /** What findShownWindow found at the last press it found a window at; none before. */
    std::optional<juce::Rectangle<int>> getShownWindowBounds() const noexcept override   { return shownWindow; }

    juce::File getInitScreen() const        { return initScreenPath; }
    bool hasSizeChanged() const noexcept    { return sizeChanged; }

    /** The clock of event times and delays, in milliseconds; tests replace it. */
    std::function<juce::uint32()> clock = [] { return juce::Time::getMillisecondCounter(); };

    //==============================================================================
    // Any thread.

    bool isActive() const noexcept   { return active.load(); }

    /** Whether the shell shows the frames: from its open command, or any frame request, to its close command.
        Only then, or while input waits, has the editor's timer work; otherwise it idles until the engine's
        watchdog starts it again. */
    void showFrames (bool shown) noexcept   { framesShown = shown; }
    bool wantsTicks() const noexcept override   { return framesShown.load() || ring.getNumWaiting() > 0; }

    /** The input-pipe thread: queues an event; false when the ring is full and it was dropped. */
    bool pushInput (const RemoteInputEvent& event) noexcept   { return ring.push (event); }
    /** The input-pipe thread at its start: the next replay drops what is queued. */
    void requestInputReset() noexcept   { resetRequested = true; }

    /** The image-pipe thread: the frame that waits to be sent, or nullptr. */
    const juce::Image* getReadyFrame() const noexcept   { return frameReady.load() ? &frameImage : nullptr; }
    /** The image-pipe thread, with a ready frame: the rows painted for it (the others are as in the frame
        before it); empty when nothing changed. */
    juce::Range<int> getReadyRows() const noexcept      { return readyRows; }
    /** The image-pipe thread: the frame was sent; the next replay may render another. */
    void frameSent() noexcept   { frameReady.exchange (false); }

    int getNumQueuedInputs() const noexcept   { return ring.getNumWaiting(); }

private:
    void replay (const RemoteInputEvent&);
    void replayKey (const RemoteInputEvent&);
    /** The hit test: delivers to the deepest visible component under (x, y), relative to c. */
    bool deliver (juce::Component& c, int x, int y, bool force);
    void deliverToWindow (int x, int y);
    void deliverTo (juce::Component& c, int x, int y);

    juce::MouseEvent makeEvent (juce::Point<int> position, juce::Point<int> downPosition, int clicks, bool dragged) const;
    juce::TooltipWindow* findTooltipWindow() const;
    void hideTooltip();
    void render();
    void watchSize();

    juce::Component::SafePointer<juce::Component> window, editor, mouseOverComponent, keyTarget;
    juce::File initScreenPath;
    std::optional<juce::Rectangle<int>> shownWindow;
    bool bufferedToImage = false;
    bool sizeChanged = false;

    juce::uint32 creationTime = 0, lastMoveTime = 0, eventTime = 0;
    int lastWidth = 0, lastHeight = 0;
    juce::Point<int> hitOffset, lastEventPosition, lastMousePosition, lastMouseDownPosition;
    bool mouseWasDragged = false;

    // The event being replayed.
    uint8_t eventType = 0;
    juce::ModifierKeys modifiers;

    EditorDamage* damage = nullptr;   // owned by the editor, as its cached image
    bool paintWhole = true;
    juce::uint32 lastWholeFrame = 0;
    juce::Range<int> readyRows;

    juce::Image frameImage;
    std::atomic<bool> frameReady { false }, active { false }, resetRequested { false }, framesShown { false };
    RemoteInputRing ring;
};
