#pragma once

#include "engine/dsp/SynthCore.h"
#include "engine/processor/MEditorModel.h"
#include "engine/processor/MStructuralEditorHooks.h"
#include "MEditorDataFolder.h"
#include "MValueLabel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class MirvoTqAudioProcessor;
class MirvoKnob;
class MLookAndFeel;
class MAboutBox;

/** The synthesizer's editor inside the engine program. The engine's hidden window holds it; the editor host
    (MEditorHost) replays the shell's input into it on this editor's timer and paints it into the frames the
    shell shows. It draws the skin and owns the four zone panels with their knobs and strips, the value label
    they share and the windows they open; while the data folder is unusable it shows only the problem and
    offers to locate the folder. Its pieces find it as the editor above them. */
class MirvoTqAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::Timer,
                                    public MStructuralEditorHooks
{
public:
    static constexpr int numZones = SynthCore::numZones;
    static constexpr int errorSize = 600;
    static constexpr int firstTickMs = 1200;
    static constexpr int tickMs = 25;

    explicit MirvoTqAudioProcessorEditor (MirvoTqAudioProcessor&);
    ~MirvoTqAudioProcessorEditor() override;

    /** Makes the processor's editors from now on (what its createEditor returns). */
    static void install();

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void timerCallback() override;

    /** Starts the timer again if it idles (it does while the shell shows no frames and no input waits: there
        is nothing to replay or render then), with the tooltip window that idling took away. The engine's
        watchdog calls it on the message thread. */
    void resumeTicks();

    /** Asks "Are You Sure?" unless the user chose "Always" before; true to go on. */
    bool askConfirmation (const juce::String& title);

    /** Returns once the timer is not in the middle of replaying input and painting a frame, so panels may
        change. At once on the message thread and under the message manager lock (the frame cannot be
        advancing then); elsewhere it waits, bounded. */
    void waitForFrameEnd() const;

    // The Options and Programs menus (MEditorMenus) and the panic, behind the skin's logo and preset name.
    virtual void showOptionsMenu();
    virtual void showProgramsMenu();
    virtual void panic();

    // Zone panels.
    void buildZonePanels();
    void clearZonePanel (int zone);
    void showEditorPage (bool setBusy);
    void showZone (bool hideAll, bool setBusy);
    void tearDownPanels();

    // The job queue's calls around a structural change, and the processor's when waveforms loaded.
    void jobQueued() override;
    void clearPanels() override;
    void rebuildPanels() override;
    void wavebanksChanged() override;

    //==============================================================================
    /** What the editor and its pieces read and change of the processor and of the data folder; each piece
        holds a copy of what it uses. */
    MEditorModel model;
    MEditorDataFolder folder;
    juce::OwnedArray<MirvoKnob> zoneKnobs[numZones];
    juce::OwnedArray<MirvoKnob> envelopeKnobs[numZones];
    std::unique_ptr<juce::Component> pluginListWindow;   // the plug-in list window, once opened
    /** The one waveform selector window, while a waveform knob has opened it: a knob's replaces another's. */
    std::unique_ptr<juce::Component> waveformWindow;
    std::unique_ptr<MLookAndFeel> lookAndFeel;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    juce::Viewport* layerViewports[numZones] {};
    std::unique_ptr<juce::Component> viewportContents[numZones];
    juce::Component* firstStaticStrip = nullptr;
    juce::Component* firstSequencedStrip = nullptr;
    std::unique_ptr<juce::Component> zonePanels[numZones];
    std::unique_ptr<MValueLabel> valueLabel;
    std::unique_ptr<juce::ResizableCornerComponent> cornerResizer;
    juce::ComponentBoundsConstrainer sizeLimits;
    std::atomic<bool> busy { true };
    std::unique_ptr<MAboutBox> aboutBox;

    /** Set while the timer replays input and paints a frame. */
    std::atomic<bool> inFrame { false };

private:
    bool isErrorState() const;
    /** The end of a tick: the next one, or idling when the remote host wants none. */
    void scheduleNextTick();
    /** Repaints the knobs whose values changed: every zone's own knobs and the shown zone's strips. */
    void repaintChangedKnobs();
    /** The remote host replays the queued input and renders a frame; zonePanelId names the shown zone
        panel (empty without panels). */
    void replayInputAndRender (const juce::String& zonePanelId);
    void mouseDownOnSkin (const juce::MouseEvent&);
    void showWavebankMenu (int slot);
    void locateDataFolder();
    void saveSkinLayout();
    juce::Rectangle<int> getScrollArea() const;

    /** The mouse position from the replayed events (the real mouse is elsewhere), or none. */
    std::optional<juce::Point<int>> hoverPosition;
    /** Strip lists a job took away while a frame was under way (a menu or box of one of their strips open
        in it): deleted once that frame has ended, so no component is deleted under its own event. */
    std::vector<std::unique_ptr<juce::Component>> retiredContents;
    /** Set for the whole of a tick: a menu or box that the replay runs has a message loop inside it, in
        which the watchdog must not start a second tick. */
    bool inTick = false;
    /** The current zone's scroll position saved by clearPanels for rebuildPanels. */
    juce::Point<int> savedScrollPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MirvoTqAudioProcessorEditor)
};
