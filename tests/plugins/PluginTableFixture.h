// PluginTableFixture: a plug-in table on a list of test types, whose dialogs the test answers.
#pragma once

#include "FakePluginFormat.h"
#include "plugins/table/MPluginListComponent.h"
#include "plugins/table/MPluginListTableModel.h"
#include "tests/support/TempFolder.h"
#include "TestTypes.h"
#include <gtest/gtest.h>
#include <optional>

class PluginTableFixture : public ::testing::Test
{
protected:
    using Model = MPluginListComponent::TableModel;

    void SetUp() override;
    void TearDown() override;

    /** Makes the component (once the list holds what the test needs). */
    void makeTable (bool showShortNames = false, bool ignoreWording = false);

    Model& model() { return *dynamic_cast<Model*> (table->getTable().getModel()); }
    mirvo::PluginDescription& type (int row) { return *list.getType (row); }
    void select (std::initializer_list<int> rows);

    /** A click on a cell with these modifiers. */
    void click (int row, juce::ModifierKeys mods);

    /** Runs the message loop until the change messages sent so far were delivered. */
    void deliver();

    struct MenuItem { int id; juce::String text; bool ticked, enabled; };
    static std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu);

    TempFolder temp;
    MKnownPluginList list;
    juce::AudioPluginFormatManager formats;
    FakePluginFormat* format = nullptr;   // owned by formats
    std::unique_ptr<MPluginListComponent> table;

    // What the dialogs were asked, and how the test answers them.
    juce::StringArray asked;                   // "kind|title" of every dialog shown
    juce::String lastMessage;
    juce::StringArray lastLabels, lastValues;
    std::optional<juce::PopupMenu> lastMenu;
    int menuAnswer = 0;
    bool okAnswer = true;
    std::optional<juce::StringArray> textsAnswer;
    std::optional<juce::FileSearchPath> foldersAnswer;
    juce::Array<juce::File> opened;
};
