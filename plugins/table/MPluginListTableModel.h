#pragma once

#include "MPluginListComponent.h"

/** The plug-in table's rows: the list's descriptions in list order, then its blacklist entries. */
class MPluginListComponent::TableModel : public juce::TableListBoxModel
{
public:
    enum ColumnId
    {
        nameCol = 1,
        customCol = 3,
        shortCol = 4,
        bridgedCol = 5,
        formatCol = 6,
        bitsCol = 7,
        typeCol = 8,
        manufacturerCol = 9,
        programsCol = 10,
        parametersCol = 11,
        midiCol = 12,
        descriptionCol = 13
    };

    TableModel (MPluginListComponent& owner, MKnownPluginList& list);

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool rowIsSelected) override;
    void cellClicked (int row, int columnId, const juce::MouseEvent&) override;
    void sortOrderChanged (int newSortColumnId, bool isForwards) override;
    void deleteKeyPressed (int lastRowSelected) override;
    void returnKeyPressed (int lastRowSelected) override;

    /** What a cell of a description row shows. */
    static juce::String cellText (const mirvo::PluginDescription& description, int columnId);

    /** What a cell of a blacklisted row shows. */
    static juce::String blacklistedCellText (const juce::String& entry, int columnId);

    /** The text of any cell of the table. */
    juce::String textAt (int row, int columnId) const;

    /** The colour a cell's text is drawn in. */
    juce::Colour textColourAt (int row, int columnId) const;

    /** The list order a click on that column header sorts by; defaultOrder leaves the order alone. */
    static MKnownPluginList::SortMethod sortMethodFor (int columnId) noexcept;

    static bool failedToScan (const mirvo::PluginDescription& description);

    MPluginListComponent& owner;
    MKnownPluginList& list;

private:
    JUCE_DECLARE_NON_COPYABLE (TableModel)
};
