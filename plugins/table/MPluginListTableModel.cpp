/*
 * Shows the known plug-ins and the blacklisted files as the rows of one table. Nothing is cached:
 * each paint looks up the row's text and colour in the list again, under the list's lock. Clicks
 * and keys are turned into calls on the owner, which makes the edits, while a changed sort column
 * goes straight to the list.
 */
#include "MPluginListTableModel.h"

using mirvo::PluginDescription;

MPluginListComponent::TableModel::TableModel (MPluginListComponent& c, MKnownPluginList& l) : owner (c), list (l) {}

// 40 descriptions and 3 blacklisted files give 43 rows.
int MPluginListComponent::TableModel::getNumRows()
{
    return list.getNumTypes() + list.getBlacklistedFiles().size();
}

// A failed scan is recognised by a marker in the manufacturer's name, in any case and with any
// text around it. Bits and type of such an entry are shown as unknown.
bool MPluginListComponent::TableModel::failedToScan (const PluginDescription& d)
{
    return d.manufacturerName.containsIgnoreCase (MPluginListComponent::failedToScan);
}

juce::String MPluginListComponent::TableModel::cellText (const PluginDescription& d, int columnId)
{
    switch (columnId)
    {
        case nameCol:          return d.name;
        case customCol:        return d.customName;
        case shortCol:         return d.shortCustomName;
        // The flag is negative: the cell is filled when bridging is not switched off.
        case bridgedCol:       return d.dontBridge ? juce::String() : juce::String ("Bridged");
        case formatCol:        return d.pluginFormatName;
        case bitsCol:          return failedToScan (d) ? "??" : (d.is32Bits ? "32" : "64");
        case typeCol:          return failedToScan (d) ? "????" : (d.isInstrument ? "Instrument" : "Effect");
        case manufacturerCol:  return d.manufacturerName;
        case programsCol:      return juce::String (d.numPrograms);
        case parametersCol:    return juce::String (d.numParameters);
        // Gives "I", "O", "IO" or an empty cell.
        case midiCol:          return juce::String (d.midiIN ? "I" : "") + (d.midiOUT ? "O" : "");
        case descriptionCol:
        {
            // Leaves out a descriptive name that only repeats the name, and empty parts, so no
            // stray " - " appears. Name "Synth", descriptive name "Warm Synth" and version "1.2"
            // give "Warm Synth - 1.2"; with "Synth" for both names only "1.2" remains.
            juce::StringArray items;
            if (d.descriptiveName != d.name)
                items.add (d.descriptiveName);
            items.add (d.version);
            items.removeEmptyStrings();
            return items.joinIntoString (" - ");
        }
        default:               return {};
    }
}

juce::String MPluginListComponent::TableModel::blacklistedCellText (const juce::String& entry, int columnId)
{
    // An entry need not be an absolute path, so the file object is made without JUCE's check for
    // one. "/usr/lib/vst/Old.so" is shown as "Old.so" on Linux.
    if (columnId == nameCol)
        return juce::File::createFileWithoutCheckingPath (entry).getFileName();

    if (columnId == descriptionCol)
        return "Deactivated ! Bad Init";

    return {};
}

juce::String MPluginListComponent::TableModel::textAt (int row, int columnId) const
{
    // Held until the text has been copied out, because the description pointer refers into the
    // list.
    const juce::ScopedLock sl (list.getTypesArrayLock());

    if (auto* d = owner.descriptionAt (row))
        return cellText (*d, columnId);

    const auto entry = owner.blacklistEntryAt (row);
    return entry.isEmpty() ? juce::String() : blacklistedCellText (entry, columnId);
}

// The order of the tests sets the priority: a row without a description is coloured as
// blacklisted, and an inactive plug-in is greyed in all columns, its name included.
juce::Colour MPluginListComponent::TableModel::textColourAt (int row, int columnId) const
{
    const juce::ScopedLock sl (list.getTypesArrayLock());
    auto* d = owner.descriptionAt (row);

    if (d == nullptr)
        return owner.blacklistedTextColour;

    if (! d->active)
        return owner.inactiveTextColour;

    return columnId == nameCol ? owner.nameTextColour : owner.otherTextColour;
}

// Selection wins over the optional row colour. With neither, nothing is painted and the table's
// own background stays visible.
void MPluginListComponent::TableModel::paintRowBackground (juce::Graphics& g, int, int, int, bool rowIsSelected)
{
    if (rowIsSelected)
        g.fillAll (owner.selectedRowColour);
    else if (owner.rowBackgroundColourFlag)
        g.fillAll (owner.rowBackgroundColour);
}

void MPluginListComponent::TableModel::paintCell (juce::Graphics& g, int row, int columnId, int width, int height,
                                                  bool)
{
    const auto text = textAt (row, columnId);

    if (text.isEmpty())
        return;

    g.setColour (textColourAt (row, columnId));
    // A row 20 pixels high gets a 14 pixel font. In a column 100 wide the text runs from 4 to 98,
    // on one line, and may be squeezed to 90 percent of its width before it is shortened.
    g.setFont (juce::Font ((float) height * 0.7f, juce::Font::bold));
    g.drawFittedText (text, 4, 0, width - 6, height, juce::Justification::centredLeft, 1, 0.9f);
}

void MPluginListComponent::TableModel::cellClicked (int row, int, const juce::MouseEvent& e)
{
    // Blacklisted rows have no settings to edit, so clicks on them do nothing.
    if (owner.descriptionAt (row) == nullptr)
        return;

    // The first match wins: a right click edits the name whatever keys are held, and Shift with
    // Ctrl toggles the active flag. A plain click opens the menu, whose answer comes later, so the
    // owner is held by a pointer that turns null if it is deleted meanwhile.
    if (e.mods.isRightButtonDown())
        owner.editCustomName (row);
    else if (e.mods.isShiftDown() || e.mods.isMiddleButtonDown())
        owner.toggleActive (row);
    else if (e.mods.isCtrlDown())
        owner.toggleTopOfList (row);
    else
        owner.dialogs.showMenu (owner.createRowMenu (row), nullptr,
                                [safe = juce::Component::SafePointer<MPluginListComponent> (&owner), row] (int result)
                                {
                                    if (safe != nullptr)
                                        safe->rowMenuCallback (row, result);
                                });
}

// Columns without a sort method of their own, such as bits or version, fall back to the list's
// default order.
MKnownPluginList::SortMethod MPluginListComponent::TableModel::sortMethodFor (int columnId) noexcept
{
    switch (columnId)
    {
        case nameCol:          return MKnownPluginList::sortAlphabetically;
        case formatCol:        return MKnownPluginList::sortByFormat;
        case manufacturerCol:  return MKnownPluginList::sortByManufacturer;
        default:               return MKnownPluginList::defaultOrder;
    }
}

void MPluginListComponent::TableModel::sortOrderChanged (int newSortColumnId, bool isForwards)
{
    list.sort (sortMethodFor (newSortColumnId), isForwards);
}

// The row passed in is ignored, since removal concerns the whole selection.
void MPluginListComponent::TableModel::deleteKeyPressed (int)
{
    owner.askToRemoveSelected();
}

// Return does the same as a right click on the row, and likewise skips blacklisted rows.
void MPluginListComponent::TableModel::returnKeyPressed (int lastRowSelected)
{
    if (owner.descriptionAt (lastRowSelected) != nullptr)
        owner.editCustomName (lastRowSelected);
}
