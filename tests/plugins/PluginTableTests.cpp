// The plug-in table: cell texts and colours, sorting, clicks, row and Options menus, the name editor.
#include "plugins/list/MCrashFile.h"
#include "PluginTableFixture.h"

using mirvo::PluginDescription;

namespace
{
    // Starts from a complete VST type with uid 7 and lets the caller edit it before it is
    // returned, so each case names only the fields in which it differs.
    PluginDescription described (std::function<void (PluginDescription&)> change)
    {
        auto d = makeType ("Echo", "/vst/Echo.so", 7);
        d.descriptiveName = "Echo";
        change (d);
        return d;
    }
}

TEST (PluginTableCells, DescriptionRowsShowTheirFields)
{
    using Model = MPluginListComponent::TableModel;
    // The map holds only the columns a case cares about; a column left out is not compared. The
    // text in what goes into the failure message, because the cases share one EXPECT.
    struct Case { const char* what; PluginDescription d; std::map<int, juce::String> cells; };

    const Case cases[] = {
        { "defaults", described ([] (auto&) {}),
          { { Model::nameCol, "Echo" }, { Model::customCol, "" }, { Model::bridgedCol, "Bridged" },
            { Model::formatCol, "VST" }, { Model::bitsCol, "64" }, { Model::typeCol, "Effect" },
            { Model::programsCol, "1" }, { Model::parametersCol, "1" }, { Model::midiCol, "" },
            { Model::descriptionCol, "" } } },
        { "names and flags", described ([] (auto& d) {
              d.customName = "My Echo"; d.shortCustomName = "ME"; d.dontBridge = true; d.is32Bits = true;
              d.isInstrument = true; d.manufacturerName = "Acme"; d.numPrograms = 12; d.numParameters = 30;
              d.midiIN = true; d.midiOUT = true; d.descriptiveName = "Echo Deluxe"; d.version = "1.2"; }),
          { { Model::customCol, "My Echo" }, { Model::shortCol, "ME" }, { Model::bridgedCol, "" },
            { Model::bitsCol, "32" }, { Model::typeCol, "Instrument" }, { Model::manufacturerCol, "Acme" },
            { Model::programsCol, "12" }, { Model::parametersCol, "30" }, { Model::midiCol, "IO" },
            { Model::descriptionCol, "Echo Deluxe - 1.2" } } },
        { "MIDI out only, version only", described ([] (auto& d) { d.midiOUT = true; d.version = "3"; }),
          { { Model::midiCol, "O" }, { Model::descriptionCol, "3" } } },
        { "failed to scan", described ([] (auto& d) { d.manufacturerName = "(failed to scan)"; d.is32Bits = true; }),
          { { Model::bitsCol, "??" }, { Model::typeCol, "????" }, { Model::manufacturerCol, "(failed to scan)" } } },
    };

    for (auto& c : cases)
        for (auto& [column, text] : c.cells)
            EXPECT_EQ (Model::cellText (c.d, column), text) << c.what << ", column " << column;

    // A blacklisted entry is no more than a path, so the name column shows its file name, the
    // description a fixed text, and the format stays empty.
    EXPECT_EQ (Model::blacklistedCellText ("/vst/Bad One.so", Model::nameCol), "Bad One.so");
    EXPECT_EQ (Model::blacklistedCellText ("/vst/Bad One.so", Model::descriptionCol), "Deactivated ! Bad Init");
    EXPECT_EQ (Model::blacklistedCellText ("/vst/Bad One.so", Model::formatCol), "");
}

TEST_F (PluginTableFixture, RowsAreTheTypesThenTheBlacklist)
{
    // B goes in first to show that the rows follow the sort by name on opening, not the order of
    // adding. With two types the blacklist starts at row 2, and row 3, one past the end, must give
    // an empty text.
    list.addType (makeType ("B"));
    list.addType (makeType ("A"));
    list.addToBlacklist ("/vst/Crashy.so");
    makeTable();

    EXPECT_EQ (model().getNumRows(), 3);
    EXPECT_EQ (model().textAt (0, Model::nameCol), "A");
    EXPECT_EQ (model().textAt (2, Model::nameCol), "Crashy.so");
    EXPECT_EQ (model().textAt (2, Model::descriptionCol), "Deactivated ! Bad Init");
    EXPECT_EQ (model().textAt (3, Model::nameCol), "");
}

TEST_F (PluginTableFixture, ColumnsAsListedWithAHiddenShortColumn)
{
    makeTable();
    auto& header = table->getTable().getHeader();
    // Passing false counts hidden columns too, so the 12 include the short name column that is
    // invisible here.
    EXPECT_EQ (header.getNumColumns (false), 12);
    EXPECT_FALSE (header.isColumnVisible (Model::shortCol));
    EXPECT_EQ (header.getColumnName (Model::bitsCol), "Bits");
    EXPECT_EQ (header.getColumnWidth (Model::formatCol), 50);
    EXPECT_EQ (header.getSortColumnId(), Model::nameCol);

    table.reset();
    makeTable (true);
    EXPECT_TRUE (table->getTable().getHeader().isColumnVisible (Model::shortCol));
    EXPECT_EQ (table->getTable().getHeader().getColumnName (Model::shortCol), "Short");
}

TEST_F (PluginTableFixture, OpeningBlacklistsTheCrashFileAndDeletesIt)
{
    // The file has to be in place before the table is made, because opening is what moves its
    // paths to the blacklist and then deletes it.
    ASSERT_TRUE (MCrashFile (temp / "Recently Crashed Plugins").replace ({ "/vst/Crashed.so" }));
    makeTable();
    EXPECT_EQ (list.getBlacklistedFiles(), juce::StringArray ({ "/vst/Crashed.so" }));
    EXPECT_FALSE ((temp / "Recently Crashed Plugins").exists());
}

TEST_F (PluginTableFixture, CellColoursFollowTheRowKind)
{
    list.addType (makeType ("Inactive", 2));
    list.addType (makeType ("Active", 1));
    list.addToBlacklist ("/vst/Bad.so");
    makeTable();
    // Set after opening, because the index is that of the sorted list: Active is 0 and Inactive 1.
    // Before the sort, index 1 was Active, and the cases below would look at the wrong row.
    list.getType (1)->active = false;

    // The darkest (or reddest) pixel of a cell's text, painted on white: the text colour over white.
    auto paintedText = [this] (int row, int column)
    {
        juce::Image image (juce::Image::RGB, 200, 20, true);
        {
            // The graphics context lives in its own block so that it is gone, and its drawing has
            // reached the image, before the pixels are read.
            juce::Graphics g (image);
            g.fillAll (juce::Colours::white);
            model().paintCell (g, row, column, 200, 20, false);
        }
        juce::Colour darkest = juce::Colours::white;
        // Green stands for darkness here, as a red text keeps its red channel but loses green.
        // Pixels at the edge of a glyph are mixtures of text colour and white, so the one with the
        // least green is covered most. A cell without text gives white.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 200; ++x)
                if (auto p = image.getPixelAt (x, y); p.getGreen() < darkest.getGreen())
                    darkest = p;
        return darkest;
    };

    // Allows a difference of up to 23 in each channel, because thin glyphs may not cover even
    // their darkest pixel completely. Alpha is not compared, as the image is opaque.
    auto near = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) < 24 && std::abs (a.getGreen() - b.getGreen()) < 24
            && std::abs (a.getBlue() - b.getBlue()) < 24;
    };
    // The text colours are partly transparent, so they are blended with white before the
    // comparison. Black with an alpha of 30, for example, would become a grey of about 225, not
    // black.
    auto overWhite = [] (juce::Colour c) { return juce::Colours::white.overlaidWith (c); };

    struct Case { const char* what; int row, column; juce::Colour expected; };
    const Case cases[] = {
        { "name", 0, Model::nameCol, overWhite (table->nameTextColour) },
        { "other", 0, Model::formatCol, overWhite (table->otherTextColour) },
        { "inactive", 1, Model::nameCol, overWhite (table->inactiveTextColour) },
        { "blacklisted", 2, Model::nameCol, overWhite (table->blacklistedTextColour) },
    };

    for (auto& c : cases)
        EXPECT_TRUE (near (paintedText (c.row, c.column), c.expected))
            << c.what << ": " << paintedText (c.row, c.column).toString() << " vs " << c.expected.toString();

    // Alpha runs from 0 to 255, so these are about 62, 18 and 12 per cent.
    EXPECT_EQ (table->otherTextColour.getAlpha(), 158);
    EXPECT_EQ (table->selectedRowColour.getAlpha(), 46);
    EXPECT_EQ (table->inactiveTextColour.getAlpha(), 30);

    // Row backgrounds: selected rows always, others only with the flag.
    auto background = [this] (bool selected)
    {
        juce::Image image (juce::Image::RGB, 10, 10, true);
        {
            juce::Graphics g (image);
            // Grey lets both lighter and darker overlays show; the white background set further
            // down would leave no trace on a white image.
            g.fillAll (juce::Colours::grey);
            model().paintRowBackground (g, 0, 10, 10, selected);
        }
        return image.getPixelAt (5, 5);
    };

    // An exact comparison, since with the flag off an unselected row must not be painted at all.
    EXPECT_EQ (background (false), juce::Colours::grey);
    EXPECT_TRUE (near (background (true), juce::Colours::grey.overlaidWith (table->selectedRowColour)));
    // Both fields are changed on the open table and must take effect at the next paint, without
    // the table being made again.
    table->rowBackgroundColour = juce::Colours::white.withAlpha (0.72f);
    table->rowBackgroundColourFlag = true;
    EXPECT_TRUE (near (background (false), juce::Colours::grey.overlaidWith (table->rowBackgroundColour)));
}

TEST_F (PluginTableFixture, SortingByEachColumn)
{
    auto add = [this] (const char* name, const char* format, const char* maker)
    {
        // The types share uid 1, so the file built from the name is what keeps them apart.
        auto d = makeType (name, juce::String ("/vst/") + name + ".so", 1, format);
        d.manufacturerName = maker;
        list.addType (d);
    };
    // The makers are in a different alphabetical order from the names: Able, Baker, Charlie belong
    // to Bravo, Charlie, Alpha. A sort that used the wrong field would therefore show.
    add ("Bravo", "VST3", "Able");
    add ("Charlie", "VST", "Baker");
    add ("Alpha", "VST3", "Charlie");
    makeTable();
    EXPECT_EQ (namesOf (list), juce::StringArray ({ "Alpha", "Bravo", "Charlie" }));   // opening sorts by name

    struct Case { int column; bool forwards; juce::StringArray order; };
    // Each case starts from the order the one before it left, so their sequence matters. Sorting
    // by format puts Charlie's VST before the two VST3 types, and these come out as Alpha, Bravo
    // although the list held Bravo first, so the tie follows the name. Bits, programs and MIDI are
    // the same for all three types, and there the order must stay Charlie, Alpha, Bravo, even
    // backwards.
    const Case cases[] = {
        { Model::manufacturerCol, true, { "Bravo", "Charlie", "Alpha" } },
        { Model::nameCol, false, { "Charlie", "Bravo", "Alpha" } },
        { Model::formatCol, true, { "Charlie", "Alpha", "Bravo" } },
        { Model::bitsCol, true, { "Charlie", "Alpha", "Bravo" } },
        { Model::programsCol, false, { "Charlie", "Alpha", "Bravo" } },
        { Model::midiCol, true, { "Charlie", "Alpha", "Bravo" } },
        { Model::nameCol, true, { "Alpha", "Bravo", "Charlie" } },
    };

    for (auto& c : cases)
    {
        // The JUCE header reports a new sort column asynchronously, so the pending messages have
        // to run before the list is read.
        table->getTable().getHeader().setSortColumnId (c.column, c.forwards);
        deliver();
        EXPECT_EQ (namesOf (list), c.order) << "column " << c.column;
        EXPECT_EQ (table->getTable().getHeader().getSortColumnId(), c.column);
    }
}

TEST_F (PluginTableFixture, ModifierClicksToggleFlagsOrOpenEditors)
{
    list.addType (makeType ("Echo"));
    list.addToBlacklist ("/vst/Bad.so");
    makeTable();
    // No value stands for a cancelled text dialog, so the name editor opened below changes
    // nothing.
    textsAnswer = std::nullopt;

    // Shift with the left button and the middle button alone flip the same flag, so the second
    // click undoes the first. Ctrl flips topOfList instead. None of the three may ask the user
    // anything, which the empty list of questions confirms.
    click (0, juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier));
    EXPECT_FALSE (type (0).active);
    click (0, juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier));
    EXPECT_TRUE (type (0).active);
    click (0, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE (type (0).topOfList);
    EXPECT_TRUE (asked.isEmpty());

    // The order of the recorded questions tells the buttons apart: the right button comes first
    // and opens the name editor, the plain left button follows and opens the menu. Row 1 is the
    // blacklisted file and must not add a third entry.
    click (0, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    click (0, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    click (1, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));   // blacklisted rows do nothing
    EXPECT_EQ (asked, juce::StringArray ({ "texts|Edit Custom Name", "menu|" }));
}

TEST_F (PluginTableFixture, RowMenuItemsAndTicks)
{
    // The file really exists, so that revealing it can be offered for this row.
    const auto realFile = temp / "Real.so";
    ASSERT_TRUE (realFile.replaceWithText ("x"));
    auto failed = makeType ("Failed", "/vst/Failed.so", 3);
    failed.manufacturerName = "Failed To Scan";
    list.addType (failed);
    auto real = makeType ("Real", realFile.getFullPathName(), 2);
    real.isInstrument = true;
    real.active = false;
    list.addType (real);
    makeTable();   // sorted: Failed, Real

    using Items = std::vector<std::tuple<int, juce::String, bool>>;
    // Builds the menu without showing it and reduces each item to id, text and tick. The table is
    // looked up at each call, so the lambda still works after the table has been replaced.
    auto menuOf = [this] (int row)
    {
        Items items;
        for (auto& i : itemsOf (table->createRowMenu (row)))
            items.emplace_back (i.id, i.text, i.ticked);
        return items;
    };

    // Two ticks show the reverse of a stored flag: "Is Hidden" is ticked because active is false,
    // and "Bridged" because dontBridge is false.
    select ({ 1 });
    EXPECT_EQ (menuOf (1), (Items { { 1, "Edit Custom Name", false }, { 6, "Is Hidden", true }, { 60, "Bridged", true },
                                    { 4, "Set As Instrument", true }, { 12, "Show First On List", false },
                                    { 2, "Remove From List", false }, { 992, "Reveal File", false } }));

    // The row asked about is the failed type, and two rows are selected. The menu shrinks to four
    // items, and the text for removal now speaks of the selection.
    select ({ 0, 1 });
    EXPECT_EQ (menuOf (0), (Items { { 1, "Edit Custom Name", false }, { 6, "Is Hidden", false },
                                    { 12, "Show First On List", false }, { 2, "Remove Selected From List", false } }));

    table.reset();
    // The second argument changes only the wording looked at here: the item at index 1, id 6,
    // reads "Ignored" in place of "Is Hidden".
    makeTable (false, true);
    EXPECT_EQ (std::get<1> (menuOf (0)[1]), "Ignored");
}

TEST_F (PluginTableFixture, RowMenuResults)
{
    list.addType (makeType ("Shell B", "/vst/Shell.so", 2));
    list.addType (makeType ("Shell A", "/vst/Shell.so", 1));
    list.addType (makeType ("Other", "/vst/Other.so", 3));
    makeTable();   // Other, Shell A, Shell B

    // Bridging is set for a whole file: choosing it on Shell A also changes Shell B, which has
    // another uid but the same path. Other comes from a different file and keeps its value.
    table->rowMenuCallback (1, 60);
    EXPECT_TRUE (type (1).dontBridge);
    EXPECT_TRUE (type (2).dontBridge);
    EXPECT_FALSE (type (0).dontBridge);

    // Each result flips one flag from its default: isInstrument and topOfList become true, active
    // becomes false.
    table->rowMenuCallback (0, 4);
    table->rowMenuCallback (0, 6);
    table->rowMenuCallback (0, 12);
    EXPECT_TRUE (type (0).isInstrument);
    EXPECT_FALSE (type (0).active);
    EXPECT_TRUE (type (0).topOfList);

    // Removal works on the selection, not just on the row passed in. A refused question leaves all
    // three types; an accepted one removes rows 0 and 2 together, so only Shell A remains.
    select ({ 0, 2 });
    okAnswer = false;
    table->rowMenuCallback (0, 2);
    EXPECT_EQ (list.getNumTypes(), 3);
    okAnswer = true;
    table->rowMenuCallback (0, 2);
    EXPECT_EQ (namesOf (list), juce::StringArray ({ "Shell A" }));
    EXPECT_EQ (asked[0], "okcancel|Remove Plugin From List\n(this does not delete the actual file)");
    EXPECT_EQ (lastMessage, "Are you sure?");

    // Row 0 is now Shell A. What is opened is the folder that holds the file, not the file itself.
    table->rowMenuCallback (0, 992);
    EXPECT_EQ (opened, juce::Array<juce::File> ({ juce::File ("/vst") }));
}

TEST_F (PluginTableFixture, CustomNameAndExtraFolderEditors)
{
    auto d = makeType ("Echo");
    d.customName = "Old";
    d.shortCustomName = "O";
    list.addType (d);
    makeTable();

    struct Case { const char* what; std::optional<juce::StringArray> answer; juce::String custom; };
    // The cases run in order on the same type. Cancelling keeps "Old", while an accepted but empty
    // text falls back to the type's own name, so the two must not be confused.
    const Case cases[] = {
        { "cancel", std::nullopt, "Old" },
        { "new name", juce::StringArray { "New" }, "New" },
        { "empty gives the name", juce::StringArray { "" }, "Echo" },
    };

    for (auto& c : cases)
    {
        textsAnswer = c.answer;
        table->editCustomName (0);
        EXPECT_EQ (type (0).customName, c.custom) << c.what;
        EXPECT_EQ (type (0).shortCustomName, "O") << c.what;
    }

    // Without the short column the dialog has a single field, which is why the short name "O"
    // survived each case above.
    EXPECT_EQ (lastLabels, juce::StringArray ({ "Normal: " }));

    textsAnswer = juce::StringArray { "Reverbs/Halls" };
    table->rowMenuCallback (0, 66);
    EXPECT_EQ (type (0).extraFolder, "Reverbs/Halls");
    EXPECT_EQ (asked.strings.getLast(), "texts|Edit Extra Folder(s)");
    EXPECT_TRUE (lastMessage.contains ("\"\\\" or /"));

    table.reset();
    makeTable (true);
    // The answers follow the order of the labels, so the empty text belongs to the normal name and
    // "S" to the short one.
    textsAnswer = juce::StringArray { "", "S" };
    table->editCustomName (0);
    EXPECT_EQ (lastLabels, juce::StringArray ({ "Normal: ", "Short: " }));
    EXPECT_EQ (type (0).customName, "Echo");
    EXPECT_EQ (type (0).shortCustomName, "S");
}

TEST_F (PluginTableFixture, OptionsMenuEnabledStates)
{
    const auto realFile = temp / "Real.so";
    ASSERT_TRUE (realFile.replaceWithText ("x"));
    list.addType (makeType ("Real", realFile.getFullPathName(), 1));
    list.addType (makeType ("Gone", "/nowhere/Gone.so", 2));
    makeTable();   // Gone, Real

    // The enabled states are fixed when a menu is built, so a new one is made for each call to
    // pick up the current selection.
    auto enabled = [this]
    {
        std::map<int, bool> states;
        for (auto& i : itemsOf (table->createOptionsMenu()))
            states[i.id] = i.enabled;
        return states;
    };

    // Reading an id that is not in the map gives false, so the presence of item 10 is checked by
    // counting it.
    auto none = enabled();
    EXPECT_FALSE (none[2]);
    EXPECT_FALSE (none[3]);
    EXPECT_TRUE (none[1] && none[4] && none[6] && none[28]);
    EXPECT_TRUE (none.count (10) == 1);   // the fake format's scan

    // Row 0 is Gone, whose path does not exist: item 2 needs only a selection, but item 3 needs a
    // file on disk as well.
    select ({ 0 });
    EXPECT_TRUE (enabled()[2]);
    EXPECT_FALSE (enabled()[3]);   // the file does not exist
    select ({ 1 });
    EXPECT_TRUE (enabled()[3]);

    table->optionsMenuCallback (3);
    EXPECT_EQ (opened, juce::Array<juce::File> ({ temp.get() }));
}

TEST_F (PluginTableFixture, OptionsMenuResults)
{
    auto a = makeType ("A", 1);
    a.is32Bits = true;
    list.addType (a);
    list.addType (makeType ("B", 2));
    list.addType (makeType ("C", 3));
    makeTable();
    // The fake format now knows only B's file, which is what item 4 goes by further down.
    format->plugins = { "/plugins/B.so" };

    // Turns one flag of the types into a string with a digit for each row, so "101" means that
    // rows 0 and 2 have it set.
    auto flags = [this] (auto member)
    {
        juce::String s;
        for (int i = 0; i < list.getNumTypes(); ++i)
            s << (type (i).*member ? "1" : "0");
        return s;
    };

    // Item 8 needs no selection and clears active for the whole list, which gives item 7 a known
    // start: it sets the flag for the selected rows only.
    table->optionsMenuCallback (8);
    EXPECT_EQ (flags (&PluginDescription::active), "000");
    select ({ 0, 2 });
    table->optionsMenuCallback (7);
    EXPECT_EQ (flags (&PluginDescription::active), "101");
    // Item 6 comes first to extend the selection to all rows. Item 9 then turns 101 into 010;
    // flipping only rows 0 and 2 would have given 000.
    table->optionsMenuCallback (6);
    table->optionsMenuCallback (9);
    EXPECT_EQ (flags (&PluginDescription::active), "010");

    // A is the 32-bit type and stays bridged, while the two 64-bit types get dontBridge.
    table->optionsMenuCallback (28);
    EXPECT_EQ (flags (&PluginDescription::dontBridge), "011");
    EXPECT_EQ (model().textAt (0, Model::bridgedCol), "Bridged");
    EXPECT_EQ (model().textAt (1, Model::bridgedCol), "");

    table->optionsMenuCallback (4);   // only B still exists
    EXPECT_EQ (namesOf (list), juce::StringArray ({ "B" }));

    list.addToBlacklist ("/vst/Bad.so");
    // B is the only type left, so row 1 is the blacklisted file. Item 2 must take it off the
    // blacklist like any selected row.
    select ({ 1 });
    table->optionsMenuCallback (2);
    EXPECT_TRUE (list.getBlacklistedFiles().isEmpty());

    list.addToBlacklist ("/vst/Bad.so");
    // Item 1 empties the types and the blacklist together.
    table->optionsMenuCallback (1);
    EXPECT_EQ (list.getNumTypes(), 0);
    EXPECT_TRUE (list.getBlacklistedFiles().isEmpty());
}

TEST_F (PluginTableFixture, OptionsButtonShowsTheMenuAndItsResultRuns)
{
    list.addType (makeType ("A"));
    makeTable();
    menuAnswer = 8;
    // JUCE delivers a triggered click asynchronously, so nothing has been asked until the messages
    // have run. The prepared answer 8 then goes through the same callback that other tests call
    // directly.
    table->getOptionsButton().triggerClick();
    deliver();
    EXPECT_EQ (asked, juce::StringArray ({ "menu|" }));
    EXPECT_FALSE (type (0).active);
}

// No instance maker is given to the fake format here, so loading fails: the user gets a message
// and no window is left open.
TEST_F (PluginTableFixture, TheTestEditorReportsAPluginThatDoesNotLoad)
{
    list.addType (makeType ("A"));
    makeTable();
    table->rowMenuCallback (0, 8);
    EXPECT_EQ (asked, juce::StringArray ({ "message|Error Opening Plugin" }));
    EXPECT_FALSE (table->getTestEditor().isOpen());
}

TEST_F (PluginTableFixture, TheTestEditorWindowShowsTheEditorAndDeletesEditorInstanceWindowInOrder)
{
    juce::StringArray log;
    // The instance writes to the log when it is deleted, through a reference. The log must
    // therefore outlive it, which holds because the second round ends the table inside this test.
    format->makeInstance = [&log] { return std::make_unique<FakePluginInstance> (log, true); };
    auto d = makeType ("Echo");
    d.customName = "My Echo";
    list.addType (d);
    makeTable();

    struct WindowDeletion : juce::ComponentListener
    {
        explicit WindowDeletion (juce::StringArray& l) : log (l) {}
        // JUCE calls this from the destructor of the Component base, so "window" is logged only
        // while the window itself is going away.
        void componentBeingDeleted (juce::Component&) override { log.add ("window"); }
        juce::StringArray& log;
    } windowDeletion (log);

    for (int round = 0; round < 2; ++round)
    {
        log.clear();
        table->rowMenuCallback (0, 8);
        auto* window = table->getTestEditor().getWindow();
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getName(), "My Echo");
        EXPECT_TRUE (window->isVisible());
        EXPECT_TRUE (window->isAlwaysOnTop());
        EXPECT_EQ (window->getContentComponent()->getWidth(), 300);
        // Each round opens a new window, so the listener is added again. After the close below the
        // pointer is no longer valid.
        window->addComponentListener (&windowDeletion);

        if (round == 0)
            window->closeButtonPressed();
        else
            table.reset();   // the table's end closes it the same way

        // The editor refers to its instance and has to go first; the instance follows, and the
        // window comes last.
        EXPECT_EQ (log, juce::StringArray ("editor", "instance", "window"));
        // In the second round there is no table left to ask.
        if (round == 0)
            EXPECT_FALSE (table->getTestEditor().isOpen());
    }
}

TEST_F (PluginTableFixture, TheTestEditorReportsAPluginWithoutEditor)
{
    juce::StringArray log;
    format->makeInstance = [&log] { return std::make_unique<FakePluginInstance> (log, false); };
    list.addType (makeType ("A"));
    makeTable();
    table->rowMenuCallback (0, 8);
    EXPECT_EQ (asked, juce::StringArray ({ "message|Can't open the editor!" }));
    EXPECT_EQ (lastMessage, "The selected plugin has no Editor.");
    // The plug-in did load, so its instance has to be released again. No "editor" entry appears,
    // as none was created.
    EXPECT_EQ (log, juce::StringArray ({ "instance" }));
    EXPECT_FALSE (table->getTestEditor().isOpen());
}
