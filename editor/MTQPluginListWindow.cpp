#include "MTQPluginListWindow.h"
#include "MirvoTqAudioProcessorEditor.h"
#include "engine/datafiles/MEnginePlugins.h"
#include "plugins/table/MPluginListComponent.h"

MTQPluginListWindow::MTQPluginListWindow (MirvoTqAudioProcessorEditor& e, MEditorDataFolder dataFolder)
    : juce::DocumentWindow ("List Of Plugins", juce::Colours::white, juce::DocumentWindow::closeButton, true),
      editor (e), folder (dataFolder), plugins (*folder.getPlugins())
{
    setUsingNativeTitleBar (true);

    // The path ends with its separator. Making the table applies the crash file to the blacklist.
    const auto sharedFolder = folder.getDataFolderPath() + "Shared/";
    auto table = std::make_unique<MPluginListComponent> (*plugins.formatManager, *plugins.knownPlugins,
                                                         juce::File (sharedFolder + "Recently Crashed Plugins"),
                                                         plugins.pluginListFile.get(), sharedFolder,
                                                         true, false, false, true, false);
    table->nameTextColour = juce::Colour (0xd1000000);        // black, alpha 0.82
    table->rowBackgroundColour = juce::Colour (0xb8ffffff);   // white, alpha 0.72
    table->rowBackgroundColourFlag = true;

    setContentOwned (table.release(), true);
    setResizable (true, false);
    setResizeLimits (minimumSize, minimumSize, maximumSize, maximumSize);
    setTopLeftPosition (60, 60);
    const auto* settings = folder.getMainSettings();
    // JUCE's restore reads through a null display when the place lies on no monitor and the X server
    // reports none (seen for a moment on a busy virtual display): the window keeps its place then.
    if (! juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        restoreWindowStateFromString (settings != nullptr ? settings->getValue (positionKey, defaultPosition)
                                                          : juce::String (defaultPosition));
    setVisible (true);
}

MTQPluginListWindow::~MTQPluginListWindow()
{
    if (auto* settings = folder.getMainSettings())
        settings->setValue (positionKey, getWindowStateAsString());
    clearContentComponent();
}

MPluginListComponent& MTQPluginListWindow::getTable() const
{
    return *static_cast<MPluginListComponent*> (getContentComponent());
}

void MTQPluginListWindow::closeButtonPressed()
{
    plugins.rebuildPluginMenu();
    // Nothing suspended processing for this window, so closing it resumes nothing. The window goes last:
    // JUCE touches nothing of it after this call returns.
    editor.pluginListWindow.reset();
}
