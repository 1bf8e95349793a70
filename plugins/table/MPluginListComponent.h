#pragma once

#include "MPluginListDialogs.h"
#include "MPluginTestEditor.h"
#include "plugins/list/MKnownPluginList.h"

/** The plug-in list window's content: a table of every known plug-in and every blacklisted file, an
    "Options..." button with list-wide actions and per-format scans, a row menu and modifier clicks for each
    plug-in's settings, and a test window for a plug-in's editor.

    Our own component on MKnownPluginList: JUCE 7's PluginListComponent works on JUCE's KnownPluginList
    and descriptions, held by value, with other signatures. Every edit changes the list's descriptions in
    place and makes the list send a change message, which re-sorts and redraws the table (and makes the data
    folder save the list file). Whatever it asks the user goes through dialogs, which tests replace.
*/
class MPluginListComponent : public juce::Component,
                             public juce::ChangeListener,
                             public juce::Button::Listener
{
public:
    class TableModel;
    class Scanner;

    MPluginListComponent (juce::AudioPluginFormatManager& formatManager, MKnownPluginList& list,
                          const juce::File& crashFile, juce::PropertiesFile* propertiesToUse,
                          const juce::String& scannerBaseFolder, bool allowAsync, bool showShortNames = false,
                          bool addOwnPluginFolder = false, bool showFirstOnListItem = true,
                          bool ignoreWording = false);
    ~MPluginListComponent() override;

    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;

    void updateList();
    void scanFor (juce::AudioPluginFormat& format);
    void scanFinished (const juce::StringArray& failedFiles);
    bool isScanning() const noexcept { return currentScanner != nullptr; }

    void removeSelectedPlugins();
    void removePluginItem (int row);
    bool canShowSelectedFolder() const;
    void showSelectedFolder();
    void removeMissingPlugins();

    juce::PopupMenu createOptionsMenu() const;
    void optionsMenuCallback (int result);

    /** The row menu of a description row, and what its results do. */
    juce::PopupMenu createRowMenu (int row) const;
    void rowMenuCallback (int row, int result);

    /** Toggles a flag of a description row, then repaints and makes the list send a change message. */
    void toggleActive (int row);
    void toggleTopOfList (int row);

    void editCustomName (int row);
    void editExtraFolder (int row);
    void askToRemoveSelected();
    void openTestEditor (int row);

    /** Makes the list send a change message and repaints the table after its descriptions were changed. */
    void listChanged();

    void setNumberOfThreadsForScanning (int n) { numThreads = n; }

    static juce::FileSearchPath getLastSearchPath (juce::PropertiesFile& properties, juce::AudioPluginFormat& format);
    static void setLastSearchPath (juce::PropertiesFile& properties, juce::AudioPluginFormat& format,
                                   const juce::FileSearchPath& path);

    juce::TableListBox& getTable() noexcept { return table; }
    juce::TextButton& getOptionsButton() noexcept { return optionsButton; }
    MKnownPluginList& getList() noexcept { return list; }
    Scanner* getScanner() noexcept { return currentScanner.get(); }
    MPluginTestEditor& getTestEditor() noexcept { return testEditor; }

    /** The description shown in that row; null for a blacklisted row or a row out of range. */
    mirvo::PluginDescription* descriptionAt (int row) const;

    /** The blacklist entry shown in that row; empty for a description row. */
    juce::String blacklistEntryAt (int row) const;

    /** Everything this component asks the user. */
    MPluginListDialogs dialogs = MPluginListDialogs::standard();

    // Alpha fractions truncated to 8 bits (0.62, 0.18, 0.12 of black); JUCE's withAlpha would round 0.12 up.
    juce::Colour nameTextColour { 0xff000000 };
    juce::Colour otherTextColour { 0x9e000000 };
    juce::Colour blacklistedTextColour { 0xffff0000 };
    juce::Colour selectedRowColour { 0x2e000000 };
    juce::Colour inactiveTextColour { 0x1e000000 };
    juce::Colour rowBackgroundColour;
    bool rowBackgroundColourFlag = false;

    const bool showShortNames, ignoreWording, showFirstOnListItem, addOwnPluginFolder;
    const juce::String scannerBaseFolder;
    const juce::File crashFile;

    bool allowAsync;
    int numThreads;

    static constexpr const char* failedToScan = "Failed To Scan";
    static constexpr const char* lastSearchPathKey = "lastPluginScanPath_";

private:
    void addColumns();
    void sortByHeader();
    void setActive (const juce::SparseSet<int>* rows, bool active);

    juce::AudioPluginFormatManager& formatManager;
    MKnownPluginList& list;
    juce::PropertiesFile* propertiesToUse;

    juce::TableListBox table;
    juce::TextButton optionsButton { "Options..." };
    std::unique_ptr<TableModel> tableModel;
    std::unique_ptr<Scanner> currentScanner;
    MPluginTestEditor testEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MPluginListComponent)
};
