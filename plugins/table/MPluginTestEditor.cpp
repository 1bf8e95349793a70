/*
 * Keeps at most one plug-in open for testing. open() builds the instance, the editor and the
 * window, each needing the one before it, and close() takes them down again. If loading stops at
 * either of the first two steps, all three pointers end up null, so isOpen() stays false.
 */
#include "MPluginTestEditor.h"
#include "MPluginListDialogs.h"

void MPluginTestEditor::open (const mirvo::PluginDescription& description,
                              juce::AudioPluginFormatManager& formatManager, const MPluginListDialogs& dialogs)
{
    close();

    juce::String error;
    instance = formatManager.createPluginInstance (description.toJuce(), sampleRate, blockSize, error);

    if (instance == nullptr)
    {
        dialogs.showMessage (juce::MessageBoxIconType::NoIcon, "Error Opening Plugin", error, {});
        return;
    }

    editor.reset (instance->hasEditor() ? instance->createEditorIfNeeded() : nullptr);

    if (editor == nullptr)
    {
        instance.reset();
        dialogs.showMessage (juce::MessageBoxIconType::NoIcon, "Can't open the editor!",
                             "The selected plugin has no Editor.", {});
        return;
    }

    // The callback captures this, so this object must outlive the window; the destructor's close()
    // sees to that.
    window = std::make_unique<PluginEditorWindowTable> (description.customName, *editor, [this] { close(); });
}

void MPluginTestEditor::close()
{
    if (window != nullptr)
    {
        window->setVisible (false);
        // Detaches the editor while it still exists, because the window is deleted after it.
        window->clearContentComponent();
    }

    editor.reset();
    instance.reset();

    // Deleting the window from its own close button is safe: JUCE's button stops touching itself when its
    // component is gone.
    window.reset();
}
