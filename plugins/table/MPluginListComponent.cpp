/*
 * Shows the known plug-in types and the blacklisted files as rows of one table, with an options
 * menu to hide, remove, bridge or scan for them. Types take the first rows and blacklist entries
 * follow, so a row number holds only until the list changes. Flag edits and row removals end in a
 * change message from the list, which this component answers by sorting again by the header's
 * column and refreshing the table. A scan lives in currentScanner, one at a time, until it reports
 * to scanFinished, is replaced by another or the component is destroyed.
 */
#include "MPluginListComponent.h"
#include "MPluginListScanner.h"
#include "MPluginListTableModel.h"
#include "plugins/list/MCrashFile.h"
#include "plugins/list/MPluginDirectoryScanner.h"
#include "plugins/list/MPluginListFile.h"

using mirvo::PluginDescription;
using Model = MPluginListComponent::TableModel;

namespace
{
    // A 32-bit engine has no "Bits" column and nothing to bridge by bitness.
    constexpr bool listIn32BitEngine = sizeof (void*) == 4;
}

// Columns are added before the model is attached. Registering as a listener does not announce what
// the list already holds, so updateList and sortByHeader are called directly for the first
// display.
MPluginListComponent::MPluginListComponent (juce::AudioPluginFormatManager& manager, MKnownPluginList& l,
                                            const juce::File& crash, juce::PropertiesFile* properties,
                                            const juce::String& baseFolder, bool async, bool shortNames,
                                            bool ownPluginFolder, bool firstOnListItem, bool ignoreWords)
    : showShortNames (shortNames), ignoreWording (ignoreWords), showFirstOnListItem (firstOnListItem),
      addOwnPluginFolder (ownPluginFolder), scannerBaseFolder (baseFolder), crashFile (crash), allowAsync (async),
      numThreads (async ? 1 : 0), formatManager (manager), list (l), propertiesToUse (properties)
{
    tableModel = std::make_unique<TableModel> (*this, list);
    addColumns();
    table.setHeaderHeight (22);
    table.setRowHeight (20);
    table.setMultipleSelectionEnabled (true);
    table.setModel (tableModel.get());
    addAndMakeVisible (table);

    addAndMakeVisible (optionsButton);
    optionsButton.addListener (this);
    // Makes the menu open on the press rather than on the release.
    optionsButton.setTriggeredOnMouseDown (true);

    setSize (400, 600);
    list.addChangeListener (this);
    updateList();
    sortByHeader();

    // Files named in the crash file are blacklisted, which puts them in the rows after the types.
    // The listener is registered by now, so a change message from these additions reaches the
    // table.
    for (auto& entry : MCrashFile (crashFile).takeAll())
        list.addToBlacklist (entry);
}

// The order matters: the component stops listening before its parts go, and the scanner, which was
// given a reference to this component, ends while the table and model still exist.
MPluginListComponent::~MPluginListComponent()
{
    MPluginListFile::saveValuesOf (propertiesToUse);
    testEditor.close();
    list.removeChangeListener (this);
    currentScanner.reset();
    // The table holds a plain pointer to the model, so it must let go before the model is deleted.
    table.setModel (nullptr);
    tableModel.reset();
}

// The columns' ids are what the table model is asked about and what the header reports as the sort
// column.
void MPluginListComponent::addColumns()
{
    using H = juce::TableHeaderComponent;
    auto& header = table.getHeader();
    // Each flag set adds one ability to the previous one. Columns given plain "resizable" cannot
    // be sorted by a click on the header, and those built from "base" alone keep a fixed width.
    const int base = H::visible | H::draggable | H::appearsOnColumnMenu;
    const int resizable = base | H::resizable;
    const int sortable = resizable | H::sortable;

    // sortedForwards makes this the sort column from the start, which is what the constructor's
    // sortByHeader call picks up.
    header.addColumn ("Name", Model::nameCol, 200, 100, 700, sortable | H::sortedForwards);
    header.addColumn ("Custom", Model::customCol, 120, 100, 700, resizable);

    // JUCE asserts a width above 0, so the short-name column without short names is 1 pixel wide and hidden.
    if (showShortNames)
        header.addColumn ("Short", Model::shortCol, 100, 100, 700, resizable);
    else
        header.addColumn ({}, Model::shortCol, 1, 0, 1, resizable & ~H::visible);

    header.addColumn ("Bridged", Model::bridgedCol, 72, 40, 120, resizable);
    header.addColumn ("Format", Model::formatCol, 50, 80, 80, base | H::sortable);

    if (! listIn32BitEngine)
        header.addColumn ("Bits", Model::bitsCol, 40, 80, 80, base | H::sortable);

    header.addColumn ("Type", Model::typeCol, 120, 100, 200, resizable);
    header.addColumn ("Manufacturer", Model::manufacturerCol, 180, 100, 300, sortable);
    header.addColumn ("Programs", Model::programsCol, 70, 20, 400, sortable);
    header.addColumn ("Parameters", Model::parametersCol, 70, 20, 400, sortable);
    header.addColumn ("MIDI", Model::midiCol, 50, 20, 400, sortable);
    header.addColumn ({}, Model::descriptionCol, 300, 100, 500, resizable);
}

// Space is cut from the bottom up. At 400 x 600 the border leaves 396 x 596; the button row takes
// 24 and the gap 3, so the table is 569 high.
void MPluginListComponent::resized()
{
    auto r = getLocalBounds().reduced (2);
    optionsButton.setBounds (r.removeFromBottom (24));
    // The line before gave the button the full row; this narrows it to its text and keeps the
    // height.
    optionsButton.changeWidthToFitText (24);
    r.removeFromBottom (3);
    table.setBounds (r);
}

// The header holds the sort column and direction; the model does the sorting.
void MPluginListComponent::sortByHeader()
{
    auto& header = table.getHeader();
    tableModel->sortOrderChanged (header.getSortColumnId(), header.isSortedForwards());
}

// Sorts before refreshing, so that the table is filled in the new order.
void MPluginListComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    sortByHeader();
    updateList();
}

// updateContent picks up a changed number of rows; the repaint also covers rows whose content
// changed while their number stayed the same.
void MPluginListComponent::updateList()
{
    table.updateContent();
    table.repaint();
}

// To be called after types were edited in place. The repaint shows the edit, and the change
// message reaches the list's listeners, this component among them, so a new sort follows.
void MPluginListComponent::listChanged()
{
    table.repaint();
    list.sendChangeMessage();
}

// Null for a negative row, such as "no row"; callers also test for null with rows past the types.
// The pointer leads into the list itself, so it should be used under the types lock and not kept.
PluginDescription* MPluginListComponent::descriptionAt (int row) const
{
    return row >= 0 ? list.getType (row) : nullptr;
}

// Turns a table row into a blacklist index: with 10 types, row 12 is entry 2, while row 9 gives -1
// and so an empty string.
juce::String MPluginListComponent::blacklistEntryAt (int row) const
{
    const int index = row - list.getNumTypes();
    return index >= 0 ? list.getBlacklistedFiles()[index] : juce::String();
}

// Each format has a key of its own, made from the common prefix and its name. The format's
// defaults apply only while nothing is stored; a stored empty path is returned as empty.
juce::FileSearchPath MPluginListComponent::getLastSearchPath (juce::PropertiesFile& properties,
                                                              juce::AudioPluginFormat& format)
{
    const auto defaults = format.getDefaultLocationsToSearch();
    return juce::FileSearchPath (properties.getValue (lastSearchPathKey + format.getName(), defaults.toString()));
}

// The key must be built exactly as in getLastSearchPath, or the saved path is not found again.
void MPluginListComponent::setLastSearchPath (juce::PropertiesFile& properties, juce::AudioPluginFormat& format,
                                              const juce::FileSearchPath& path)
{
    properties.setValue (lastSearchPathKey + format.getName(), path.toString());
}

//==============================================================================
void MPluginListComponent::removeSelectedPlugins()
{
    const auto selected = table.getSelectedRows();

    // Goes from the last row up, because a removal shifts the rows behind it. With rows 2 and 5
    // selected, removing 5 leaves 2 in place; the other way round, the old row 5 would have become
    // row 4. Blacklist rows therefore go before types, while the number of types still fits their
    // indices.
    for (int row = tableModel->getNumRows(); --row >= 0;)
        if (selected.contains (row))
            removePluginItem (row);

    table.deselectAllRows();
    table.repaint();
}

// Rows below the number of types are types; the rest are blacklist entries, which are removed by
// their text rather than by index.
void MPluginListComponent::removePluginItem (int row)
{
    if (row < list.getNumTypes())
        list.removeType (row);
    else
        list.removeFromBlacklist (blacklistEntryAt (row));

    list.sendChangeMessage();
}

// Looks at the first selected row alone. Blacklist rows have no description and give false, as do
// identifiers that are no absolute path. A plug-in that is a folder counts too, since exists()
// accepts both.
bool MPluginListComponent::canShowSelectedFolder() const
{
    const juce::ScopedLock sl (list.getTypesArrayLock());
    const auto selected = table.getSelectedRows();

    if (selected.isEmpty())
        return false;

    auto* d = descriptionAt (selected[0]);
    return d != nullptr && juce::File::isAbsolutePath (d->fileOrIdentifier)
        && juce::File (d->fileOrIdentifier).exists();
}

void MPluginListComponent::showSelectedFolder()
{
    // Checked again although the menu item was enabled by the same test: the file or the selection
    // may have changed while the menu was open.
    if (! canShowSelectedFolder())
        return;

    const juce::ScopedLock sl (list.getTypesArrayLock());
    dialogs.openInFileBrowser (juce::File (descriptionAt (table.getSelectedRows()[0])->fileOrIdentifier)
                                   .getParentDirectory());
}

void MPluginListComponent::removeMissingPlugins()
{
    // Counts down so that a removal does not move the types still to be checked. Blacklist entries
    // are not touched.
    for (int i = list.getNumTypes(); --i >= 0;)
        if (auto* d = list.getType (i); d != nullptr && ! formatManager.doesPluginStillExist (d->toJuce()))
            list.removeType (i);

    list.sendChangeMessage();
}

//==============================================================================
void MPluginListComponent::buttonClicked (juce::Button*)
{
    // The menu answers later, when the component may be gone, hence the SafePointer. The button
    // argument is ignored, as the constructor listens to optionsButton alone.
    dialogs.showMenu (createOptionsMenu(), &optionsButton,
                      [safe = SafePointer<MPluginListComponent> (this)] (int result)
                      {
                          if (safe != nullptr)
                              safe->optionsMenuCallback (result);
                      });
}

// The ids must agree with optionsMenuCallback. Items 2 and 3 are greyed out, not left out, when
// the selection does not suit them.
juce::PopupMenu MPluginListComponent::createOptionsMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (1, "Clear list");
    menu.addSeparator();
    menu.addItem (6, "Show All");
    menu.addItem (7, "Show Selected");
    menu.addItem (8, ignoreWording ? "Ignore All" : "Hide All");
    menu.addItem (9, ignoreWording ? "Ignore Selected" : "Hide Selected");
    menu.addSeparator();
    menu.addItem (2, "Remove selected plug-in from list", table.getNumSelectedRows() > 0);
    menu.addItem (3, "Show folder containing selected plug-in", canShowSelectedFolder());
    menu.addItem (4, "Remove any plug-ins whose files no longer exist");

    if (! listIn32BitEngine)
        menu.addItem (28, "Only Bridge 32 Bit Plugins");

    menu.addSeparator();

    // The id carries the format's index, which is kept even when formats that cannot scan are
    // skipped. Ids 10 to 27 cover indices 0 to 17; index 18 would meet the 28 used above.
    for (int i = 0; i < formatManager.getNumFormats(); ++i)
        if (auto* format = formatManager.getFormat (i); format->canScanForPlugins())
            menu.addItem (10 + i, "Scan for new or updated " + format->getName() + " plug-ins");

    return menu;
}

// A null set means every type. Rows and type indices are the same for types, so selected blacklist
// rows match nothing here. Telling the listeners is left to the caller.
void MPluginListComponent::setActive (const juce::SparseSet<int>* rows, bool active)
{
    const juce::ScopedLock sl (list.getTypesArrayLock());

    for (int i = 0; i < list.getNumTypes(); ++i)
        if (rows == nullptr || rows->contains (i))
            list.getType (i)->active = active;
}

// Cases that break have changed flags of types in place and share the listChanged call at the end;
// those that return skip it.
void MPluginListComponent::optionsMenuCallback (int result)
{
    switch (result)
    {
        case 0:  return;
        case 1:  list.clear(); list.clearBlacklistedFiles(); return;
        case 2:  removeSelectedPlugins(); return;
        case 3:  showSelectedFolder(); return;
        case 4:  removeMissingPlugins(); return;
        case 6:  setActive (nullptr, true); break;
        case 8:  setActive (nullptr, false); break;
        case 7:
        case 9:
        {
            const auto rows = table.getSelectedRows();
            // Show and hide differ in this value alone: 7 makes the selected types active, 9
            // inactive.
            setActive (&rows, result == 7);
            break;
        }
        case 28:
        {
            const juce::ScopedLock sl (list.getTypesArrayLock());
            // Overwrites each type's own choice: a 32-bit type gets dontBridge false and is
            // bridged, any other gets true.
            for (int i = 0; i < list.getNumTypes(); ++i)
                list.getType (i)->dontBridge = ! list.getType (i)->is32Bits;
            break;
        }
        default:
            // Undoes the 10 + i of the menu: result 11 is format 1. An index without a format
            // gives null and starts nothing.
            if (auto* format = formatManager.getFormat (result - 10))
                scanFor (*format);
            return;
    }

    listChanged();
}

//==============================================================================
void MPluginListComponent::scanFor (juce::AudioPluginFormat& format)
{
    // Ends a running scan first; assigning alone would construct the new scanner while the old one
    // still existed.
    currentScanner.reset();
    currentScanner = std::make_unique<Scanner> (
        *this, format, propertiesToUse, allowAsync, numThreads,
        "Scanning for plug-ins...", "Searching for all possible plug-in files...", scannerBaseFolder);
}

void MPluginListComponent::scanFinished (const juce::StringArray& failedFiles)
{
    // Called by the scanner itself, which may be deleted now: nothing of it is used after this line.
    currentScanner.reset();

    // A scan without failures ends silently.
    if (failedFiles.isEmpty())
        return;

    juce::StringArray names;
    for (auto& entry : failedFiles)
        names.add (juce::File::createFileWithoutCheckingPath (entry).getFileName());

    dialogs.showMessage (juce::MessageBoxIconType::InfoIcon, "Scan complete",
                         "Note that the following files appeared to be plugin files, but failed to load correctly"
                         ":\n\n" + names.joinIntoString (", "), {});
}
