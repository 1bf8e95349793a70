/*
 * Holds the processor's editor as owned content and lends it to the host between attach() and
 * detach(). The destructor takes this apart in order: shared editor pointer, host, editor, picture
 * file.
 */
#include "MPluginWindow.h"
#include "engine/processor/MEditorModel.h"
#include "engine/processor/MirvoTqAudioProcessor.h"
#include "RemoteEditorHost.h"

MPluginWindow::MPluginWindow (juce::AudioProcessor& p, RemoteEditorHost& editorHost, const juce::File& initScreen)
    : juce::DocumentWindow ("Mirvo TQ", juce::Colours::black, 0, false),
      processor (p), host (editorHost)
{
    setTitleBarHeight (0);
    setSize (initialSize, initialSize);

    if (auto* editor = processor.createEditorIfNeeded())
    {
        hasEditor = true;
        setContentOwned (editor, true);
        host.attach (*this, *editor, initScreen);
    }
}

MPluginWindow::~MPluginWindow()
{
    // Cleared first, so the shared editor state no longer points at an editor about to be deleted.
    if (auto* synth = dynamic_cast<MirvoTqAudioProcessor*> (&processor))
        MEditorModel (*synth).getEditorState().editor = nullptr;

    // Both values are read from the host before it is detached and used after the editor is gone.
    const bool removeInitScreen = hasEditor && host.hasSizeChanged();
    const auto initScreen = host.getInitScreen();

    if (hasEditor)
        host.detach();

    juce::Thread::sleep (editorDeleteDelayMs);
    clearContentComponent();

    if (removeInitScreen)
        initScreen.deleteFile();
}

juce::File MPluginWindow::initScreenBeside (const juce::File& engineProgram)
{
    return engineProgram.getParentDirectory().getChildFile ("InitScreen.png");
}
