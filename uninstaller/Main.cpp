// MirvoLoomInstallerApplication: the uninstaller's application object (the name is the product's own).
#include "MUninstallPlaces.h"
#include "MainWindow.h"

// Owns the single window from initialise to shutdown. The window gets its product name from the
// file name of the running executable, so renaming that file changes which product is looked up.
class MirvoLoomInstallerApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Mirvo Uninstaller"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        const auto self = juce::File (MUninstallPlaces::ownExecutablePath());
        mainWindow = std::make_unique<MainWindow> (MUninstallPlaces::productNameFromFileName (self.getFileName()));
    }

    // Destroys the window while the framework is still running, not later with the application
    // object.
    void shutdown() override { mainWindow = nullptr; }
    void systemRequestedQuit() override { quit(); }

private:
    std::unique_ptr<MainWindow> mainWindow;
};

START_JUCE_APPLICATION (MirvoLoomInstallerApplication)
