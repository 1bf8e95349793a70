// The plug-in list window opened from the Options menu on the generated default data folder: its place and
// size limits, the crash file it applies and the effect menu it rebuilds when closed.
#include "KnobFixture.h"
#include "editor/MEditorMenus.h"
#include "editor/MTQPluginListWindow.h"
#include "editor/MirvoTqAudioProcessorEditor.h"
#include "plugins/list/MCrashFile.h"
#include "plugins/table/MPluginListComponent.h"

#include <gtest/gtest.h>

// Runs the plug-in manager command on a real editor and checks what it leaves in the editor, the
// settings and the list of known plug-ins. The tests prepare the shared `files` first, then call
// open(), since the window acts on that data as it opens and as it closes. The editor is built on
// the processor of the base fixture, so it is made after the base is set up and destroyed before
// the base is torn down.
class PluginListWindow : public KnobFixture
{
protected:
    void SetUp() override
    {
        KnobFixture::SetUp();
        // A stored place would override the default bounds that the first test expects.
        files->settings.mainSettings->removeValue (MTQPluginListWindow::positionKey);
        editor = std::make_unique<MirvoTqAudioProcessorEditor> (*processor);
    }

    void TearDown() override
    {
        editor.reset();
        KnobFixture::TearDown();
    }

    // Goes through the menu command and returns what the editor then holds. The cast passes a null
    // pointer on, so a command that opens nothing gives null here.
    MTQPluginListWindow* open()
    {
        MEditorMenus (*editor).performOption (MEditorMenus::pluginsManager);
        return dynamic_cast<MTQPluginListWindow*> (editor->pluginListWindow.get());
    }

    // Reads the entries of the built menu, not the list of known plug-ins, so a change to a
    // plug-in shows here only after the menu is rebuilt.
    juce::StringArray effectMenuNames() const
    {
        juce::StringArray names;
        for (const auto& d : files->plugins.getPluginMenuEntries())
            names.add (d.name);
        return names;
    }

    std::unique_ptr<MirvoTqAudioProcessorEditor> editor;
};

TEST_F (PluginListWindow, OpensAt80x80At1022x682AndComesBackWhereItWasLeft)
{
    auto* window = open();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "List Of Plugins");
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->isAlwaysOnTop());
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (80, 80, 1022, 682));

    // Resizing below 280 x 280 or above 1900 x 1900 is refused.
    window->setBoundsConstrained ({ 100, 90, 100, 3000 });
    // The place is kept and only the size is clamped: width 100 is raised to 280, height 3000 cut
    // to 1900.
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (100, 90, 280, 1900));
    window->setBoundsConstrained ({ 100, 90, 3000, 50 });
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (100, 90, 1900, 280));
    window->setBoundsConstrained ({ 120, 130, 700, 500 });

    // Choosing the item again makes a fresh window in the stored place.
    auto* again = open();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (again->getBounds(), juce::Rectangle<int> (120, 130, 700, 500));
    editor.reset();
    // The value holds x, y, width and height, in that order.
    EXPECT_EQ (files->settings.mainSettings->getValue (MTQPluginListWindow::positionKey), "120 130 700 500");
}

TEST_F (PluginListWindow, ACrashFileEntryIsOnTheBlacklistOnceTheWindowOpens)
{
    const auto crashFile = data.getChildFile ("Shared").getChildFile ("Recently Crashed Plugins");
    ASSERT_TRUE (MCrashFile (crashFile).replace ({ "/vst/Crashed.so" }));
    // Makes sure the entry is not there beforehand, so finding it later proves that opening the
    // window applied the file.
    ASSERT_FALSE (files->plugins.knownPlugins->getBlacklistedFiles().contains ("/vst/Crashed.so"));

    ASSERT_NE (open(), nullptr);
    EXPECT_TRUE (files->plugins.knownPlugins->getBlacklistedFiles().contains ("/vst/Crashed.so"));
    EXPECT_FALSE (crashFile.exists());
}

TEST_F (PluginListWindow, ClosingAfterHidingAPluginTakesItOffTheEffectMenu)
{
    mirvo::PluginDescription effect;
    effect.name = effect.descriptiveName = "Hidden Echo";
    effect.fileOrIdentifier = "/vst/HiddenEcho.so";
    effect.uid = 77;
    effect.pluginFormatName = "VST";
    ASSERT_TRUE (files->plugins.knownPlugins->addType (effect));
    // Adding a type to the list is followed by an explicit rebuild, which puts it on the menu.
    files->plugins.rebuildPluginMenu();
    ASSERT_TRUE (effectMenuNames().contains ("Hidden Echo"));

    auto* window = open();
    ASSERT_NE (window, nullptr);
    auto& list = *files->plugins.knownPlugins;
    for (int i = 0; i < list.getNumTypes(); ++i)
        if (list.getType (i)->name == "Hidden Echo")
            list.getType (i)->active = false;   // as the table's shift-click does, without its change message
    EXPECT_TRUE (effectMenuNames().contains ("Hidden Echo"));

    // The editor's pointer is null after this, so `window` must not be used any more.
    window->closeButtonPressed();
    EXPECT_EQ (editor->pluginListWindow, nullptr);
    EXPECT_FALSE (effectMenuNames().contains ("Hidden Echo"));
}

TEST_F (PluginListWindow, NoWindowWithoutAUsableDataFolder)
{
    files->folder.setErrorMessage ("broken");
    EXPECT_EQ (open(), nullptr);
    // The error message is taken back before TearDown runs.
    files->folder.setErrorMessage ({});
}
