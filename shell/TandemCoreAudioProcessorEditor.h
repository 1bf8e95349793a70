// TandemCoreAudioProcessorEditor: the plug-in shell's editor window (the name it has always had).
#pragma once

#include "engine/link/RemoteInputEvent.h"
#include "MNewResizer.h"
#include "PressedKeys.h"

#include <juce_audio_processors/juce_audio_processors.h>

class TandemCoreAudioProcessor;

/** Shows the engine's editor image, received row by row on the image pipe and scaled by the zoom, and sends
    every mouse and key event to the engine on the input pipe. Before an engine image exists it shows the kept
    picture dimmed with a loading text; when no engine can be started, the processor's status text, and a click
    then lets the user locate the data folder. */
class TandemCoreAudioProcessorEditor : public juce::AudioProcessorEditor,
                                       private juce::Timer,
                                       public juce::KeyListener,
                                       public juce::FileDragAndDropTarget,
                                       private MNewResizer::Target
{
public:
    explicit TandemCoreAudioProcessorEditor (TandemCoreAudioProcessor&);
    ~TandemCoreAudioProcessorEditor() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    bool keyStateChanged (bool isKeyDown) override;
    /** The editor's own key listener: every press goes to the engine, once per press (arrows repeat). */
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray&) override   { return false; }
    void fileDragEnter (const juce::StringArray&, int, int) override;
    void fileDragExit (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray& files, int, int) override;

    /** Sends one event on the input pipe, when the engine is linked and has shown an image. */
    void sendInputEvent (const RemoteInputEvent&);

    /** The processor's start thread: the link came up (frames polled again) or is going down. */
    void linkStarted();
    void linkStopped();

    float getZoom() const override         { return zoom; }
    void setZoom (float newZoom) override;
    bool canZoom() const override;

    const juce::Image& getEngineImage() const noexcept   { return engineImage; }

    static constexpr int defaultWidth = 800, defaultHeight = 400;
    static constexpr const char* zoomKey = "Zoom";
    static constexpr const char* lastWidthValue = "LastW";
    static constexpr const char* lastHeightValue = "LastH";
    static constexpr const char* registryKey = "Mirvo TQ";

private:
    void timerCallback() override;

    /** One pass of the frame loop; returns the delay before the next one. */
    int pollFrame();
    /** Drops what a frame that failed half-way left on the image pipe. */
    void discardImagePipe();
    bool engineLinked() const;
    bool engineShowsImage() const;
    void sendMouse (RemoteInputEvent::Type, const juce::MouseEvent&);
    void drawImage (juce::Graphics&, const juce::Image&);
    void paintPlaceholder (juce::Graphics&, const juce::Image&, const juce::String& text);
    void locateDataFolder();

    TandemCoreAudioProcessor& processor;
    bool editorOpenSent = false;
    bool resyncImagePipe = false;
    juce::Image engineImage;
    int loadingPercent = -1;
    bool dragHighlight = false;
    MNewResizer resizer { *this };
    float zoom = 1.0f;
    PressedKeys pressedKeys;
    std::unique_ptr<juce::FileChooser> folderChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TandemCoreAudioProcessorEditor)
};
