// MPluginWindow: the engine's hidden window that holds the synthesizer's editor.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class RemoteEditorHost;

/** The window the editor lives in. It never appears on the screen and has no peer: the editor host paints it
    into an image and replays input on it. Built and deleted on the message thread. */
class MPluginWindow : public juce::DocumentWindow
{
public:
    static constexpr int initialSize = 200;

    /** Asks the processor for its editor and, when it gives one, holds it and attaches it to host.
        initScreen is the start-up picture that goes once the user has resized the editor. */
    MPluginWindow (juce::AudioProcessor& processor, RemoteEditorHost& host, const juce::File& initScreen);
    ~MPluginWindow() override;

    bool holdsEditor() const noexcept   { return hasEditor; }

    /** The file of the start-up picture beside the engine program. */
    static juce::File initScreenBeside (const juce::File& engineProgram);

    /** How long the window waits, once the editor is detached, before it deletes it. */
    static constexpr int editorDeleteDelayMs = 100;

private:
    juce::AudioProcessor& processor;
    RemoteEditorHost& host;
    bool hasEditor = false;
};
