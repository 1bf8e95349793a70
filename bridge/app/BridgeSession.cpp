/*
 * Supplies the default dialogs of a bridge session and the bank and program file commands built on
 * them. The dialogs open without blocking: each command returns at once, and its work continues in
 * a callback when the user has chosen. By then the plug-in may have changed or gone, so the
 * callbacks reach it through the host again and keep no pointer to it.
 */
#include "BridgeSession.h"
#include "BridgeFxFiles.h"
#include "platform/MUserMessages.h"
#include "MidiLearnFile.h"
#include "platform/MWindowFocus.h"

BridgeSession::BridgeSession()
{
    confirm = [] (const juce::String& title, const juce::String& message, std::function<void()> onOk)
    {
        juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::NoIcon, title, message, {}, {}, nullptr,
                                            juce::ModalCallbackFunction::create ([onOk] (int result)
                                            {
                                                // Cancel gives 0, so onOk runs only for the other
                                                // button.
                                                if (result != 0 && onOk)
                                                    onOk();
                                            }));
        MWindowFocus::takeForCurrentModal();
    };

    chooseFile = [this] (const juce::String& title, const juce::String& pattern, bool save,
                         std::function<void (const juce::File&)> onChosen)
    {
        // Shared with the callback below, because the chooser has to outlive this function until
        // the dialog closes. It opens at the last file used.
        auto chooser = std::make_shared<juce::FileChooser> (title, lastFxFile, pattern, true);
        const int flags = save ? (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting)
                               : juce::FileBrowserComponent::openMode;
        chooser->launchAsync (flags | juce::FileBrowserComponent::canSelectFiles, [chooser, onChosen] (const juce::FileChooser& fc)
        {
            const auto file = fc.getResult();
            // A cancelled dialog gives an empty File, which ends here.
            if (file != juce::File() && onChosen)
                onChosen (file);
        });
        MWindowFocus::takeForCurrentModal();
    };

    inform = [] (const juce::String& title, const juce::String& message)
    {
        MUserMessages::show (title, message);   // from any thread: the box comes on the message thread
    };
}

juce::File BridgeSession::learnDefaultsFile()
{
    juce::String name;
    host.withPlugin ([&] (juce::AudioPluginInstance& p) { name = p.getName(); });
    // A relative or empty folder gives an empty File, since juce::File expects an absolute path.
    if (! juce::File::isAbsolutePath (arguments.dataFolder))
        return {};
    return MidiLearnFile::locate (juce::File (arguments.dataFolder), name);
}

void BridgeSession::loadFxFile (bool bank)
{
    if (! host.isLoaded())
        return;

    // Here bank chooses only the title and the file filter; the loader gets just the plug-in and
    // the file.
    chooseFile (bank ? "Load FXB (Bank) File" : "Load FXP (Program) File", bank ? "*.fxb" : "*.fxp", false,
                [this] (const juce::File& file)
                {
                    lastFxFile = file;
                    host.withPlugin ([&] (juce::AudioPluginInstance& p) { BridgeFxFiles::load (p, file); });
                });
}

void BridgeSession::saveFxFile (bool bank)
{
    if (! host.isLoaded())
        return;

    chooseFile (bank ? "Save FXB (Bank) File" : "Save FXP (Program) File", bank ? "*.fxb" : "*.fxp", true,
                [this, bank] (const juce::File& file)
                {
                    lastFxFile = file;
                    // Does nothing if the plug-in was unloaded while the dialog was open. Unlike
                    // loading, saving passes bank on.
                    host.withPlugin ([&] (juce::AudioPluginInstance& p) { BridgeFxFiles::save (p, file, bank); });
                });
}
