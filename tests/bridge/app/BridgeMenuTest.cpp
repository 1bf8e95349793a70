/*
 * Tests the bridge's menu bar model without showing a menu: menus are built and read back as plain
 * items, and choices are made by passing an item id to menuItemSelected. MenuRig supplies a
 * session, usually with the probe loaded, whose dialogs log their title and answer at once, so the
 * effect of a choice can be checked straight after the call. The logged titles also show which
 * dialogs were opened and in what order.
 */
#include "bridge/app/BridgeMenuModel.h"
#include "bridge/app/MidiLearnFile.h"
#include "BridgeTestPlugins.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using namespace BridgeTestPlugins;

namespace
{
    // A copy of what the tests compare, so it stays usable after the iterator has moved on and a
    // temporary menu is gone.
    struct Item { int id; juce::String text; bool ticked; bool separator; };

    // Walks the top level only; JUCE's iterator does not enter sub-menus unless asked to.
    std::vector<Item> items (const juce::PopupMenu& menu)
    {
        std::vector<Item> out;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& i = it.getItem();
            out.push_back ({ i.itemID, i.text, i.isTicked, i.isSeparator });
        }
        return out;
    }

    // A separator becomes "-", so one comparison covers the texts, their order and their grouping.
    juce::StringArray texts (const juce::PopupMenu& menu)
    {
        juce::StringArray out;
        for (const auto& i : items (menu))
            out.add (i.separator ? "-" : i.text);
        return out;
    }

    /** A session whose dialogs answer at once: OK, and the given file. */
    struct MenuRig
    {
        // The session's callbacks capture this, so a rig has to stay where it was built.
        explicit MenuRig (bool loadProbe = true)
        {
            session.arguments.dataFolder = folder.get().getFullPathName() + "/";
            session.confirm = [this] (const juce::String& title, const juce::String&, std::function<void()> onOk)
            {
                asked.add (title);
                onOk();
            };
            session.inform = [this] (const juce::String& title, const juce::String&) { asked.add (title); };
            session.chooseFile = [this] (const juce::String& title, const juce::String&, bool, std::function<void (const juce::File&)> onChosen)
            {
                asked.add (title);
                onChosen (chosen);
            };
            session.host.configure (probeUid(), 44100.0, nullptr, nullptr);
            if (loadProbe)
            {
                // EXPECT rather than ASSERT, because a fatal assertion returns from its function
                // and cannot be used in a constructor. A failed load is recorded and the test goes
                // on.
                EXPECT_TRUE (session.host.load (probePath()));
            }
        }

        // Gives -1, which is no program index, when there is no plug-in to ask.
        int program()
        {
            int p = -1;
            session.host.withPlugin ([&] (juce::AudioPluginInstance& i) { p = i.getCurrentProgram(); });
            return p;
        }

        void setProgram (int p)
        {
            session.host.withPlugin ([&] (juce::AudioPluginInstance& i) { i.setCurrentProgram (p); });
        }

        // Declared before the session, and so destroyed after it: the session's data folder lives
        // in here.
        TempFolder folder;
        // The answer of the file dialogs; a test sets it before choosing a file item.
        juce::File chosen;
        juce::StringArray asked;
        BridgeSession session;
        // Built from the session, so it must be declared after it.
        BridgeMenuModel menus { session };
    };
}

TEST (BridgeMenus, BarNamesFollowFactorAndProgram)
{
    // Without a plug-in the bar keeps its six names, but the step and program menus have no items.
    MenuRig none (false);
    EXPECT_EQ (none.menus.getMenuBarNames(),
               juce::StringArray ({ "File", "MIDI Learn", "Over Sample: Off", "<", ">", "No Program" }));
    EXPECT_TRUE (items (none.menus.getMenuForIndex (BridgeMenuModel::previousMenu, "<")).empty());
    EXPECT_TRUE (items (none.menus.getMenuForIndex (BridgeMenuModel::programMenu, "")).empty());

    MenuRig rig;
    rig.setProgram (5);
    // The program's own name is "Program 5"; the bar puts "Program: " in front of it.
    EXPECT_EQ (rig.menus.getMenuBarNames()[5], "Program: Program 5");

    EXPECT_EQ (texts (rig.menus.getMenuForIndex (BridgeMenuModel::fileMenu, "File")),
               juce::StringArray ({ "Load FXB", "Load FXP", "-", "Save FXB", "Save FXP" }));
}

TEST (BridgeMenus, OversampleItemsTickTheFactorAndRequestOne)
{
    MenuRig rig;
    const auto list = items (rig.menus.getMenuForIndex (BridgeMenuModel::oversampleMenu, ""));
    ASSERT_EQ (list.size(), 6u);
    EXPECT_EQ (texts (rig.menus.getMenuForIndex (BridgeMenuModel::oversampleMenu, "")),
               juce::StringArray ({ "Off", "2 Times", "4 Times", "6 Times", "8 Times", "12 Times" }));
    EXPECT_TRUE (list[0].ticked);
    EXPECT_FALSE (list[1].ticked);

    // Ids count from 1, since JUCE uses 0 for no choice, so an id stands for expected[id - 1]: id
    // 4 requests factor 6.
    const double expected[] = { 1, 2, 4, 6, 8, 12 };
    for (int id = 1; id <= 6; ++id)
    {
        rig.menus.menuItemSelected (id, BridgeMenuModel::oversampleMenu);
        EXPECT_EQ (rig.session.oversampling.requested(), expected[id - 1]);
    }
    rig.menus.menuItemSelected (7, BridgeMenuModel::oversampleMenu);
    EXPECT_EQ (rig.session.oversampling.requested(), 12.0) << "no item 7";
}

TEST (BridgeMenus, ProgramMenuListsAtMost999AndStepsStopAtTheEnds)
{
    MenuRig rig;
    rig.setProgram (3);
    const auto list = items (rig.menus.getMenuForIndex (BridgeMenuModel::programMenu, ""));
    // The probe's programs go up to index 1999, far past the items listed here; the steps further
    // down still reach those that the menu leaves out.
    ASSERT_EQ ((int) list.size(), BridgeMenuModel::maxProgramItems);
    // An item's id is its program index plus 1: program 3 has id 4, and id 11 below selects
    // program 10.
    EXPECT_EQ (list[3].id, 4);
    EXPECT_TRUE (list[3].ticked);
    EXPECT_EQ (list[998].text, "Program 998");

    rig.menus.menuItemSelected (11, BridgeMenuModel::programMenu);
    EXPECT_EQ (rig.program(), 10);

    // A step moves by one program and stops at either end: from 0 back stays 0, and from 1999 on
    // stays 1999 instead of wrapping round.
    struct Case { int from; int menu; int to; };
    for (const auto& c : { Case { 0, BridgeMenuModel::previousMenu, 0 }, Case { 7, BridgeMenuModel::previousMenu, 6 },
                           Case { 7, BridgeMenuModel::nextMenu, 8 }, Case { 1999, BridgeMenuModel::nextMenu, 1999 } })
    {
        rig.setProgram (c.from);
        // Cleared for each case, because the flag must be raised even by a step that finds no
        // further program.
        rig.session.programStepped = false;
        // The bar's < and > work as buttons: asking for their menu is what makes the step, and the
        // menu returned is of no interest.
        rig.menus.getMenuForIndex (c.menu, "");
        EXPECT_EQ (rig.program(), c.to) << c.from;
        EXPECT_TRUE (rig.session.programStepped.load());
    }
}

TEST (BridgeMenus, LearnMenuListsEntriesAndItsActionsConfirmFirst)
{
    MenuRig rig;
    EXPECT_EQ (texts (rig.menus.getMenuForIndex (BridgeMenuModel::learnMenu, "")), juce::StringArray ({ "Learn New" }));

    // Each entry is a parameter index followed by a controller number. Two controllers share
    // parameter 0, and 99999 is past the probe's parameters, so its item shows the controller with
    // an empty name.
    rig.session.learn.append ({ { 0, 7 }, { 0, 74 }, { 99999, 1 } });
    EXPECT_EQ (texts (rig.menus.getMenuForIndex (BridgeMenuModel::learnMenu, "")),
               juce::StringArray ({ "Learn New", "Remove All Values", "-", "Set Current Values as Default",
                                    "Clear Default Values", "-", "MIDI CC: 7 / Level [X]", "MIDI CC: 74 / Level [X]",
                                    "MIDI CC: 1 /  [X]" }));

    const auto defaults = rig.session.learnDefaultsFile();
    EXPECT_EQ (defaults.getParentDirectory(), rig.folder.get().getChildFile ("Extras/Bridged Data"));
    // Item 100 writes the present list to the defaults file, which is read back to compare.
    rig.menus.menuItemSelected (100, BridgeMenuModel::learnMenu);
    EXPECT_EQ (MidiLearnFile::read (defaults), rig.session.learn.getEntries());

    // Entry items count from 1000 in list order, so 1001 takes out the second entry, { 0, 74 }.
    // Two entries are left, and 1005 matches neither, so it changes nothing.
    rig.menus.menuItemSelected (1001, BridgeMenuModel::learnMenu);
    EXPECT_EQ (rig.session.learn.getEntries(), (std::vector<MidiLearnEntry> { { 0, 7 }, { 99999, 1 } }));
    rig.menus.menuItemSelected (1005, BridgeMenuModel::learnMenu);
    EXPECT_EQ (rig.session.learn.size(), 2u);

    // Item 102 deletes the defaults file; item 104 below empties the list itself.
    rig.menus.menuItemSelected (102, BridgeMenuModel::learnMenu);
    EXPECT_FALSE (defaults.exists());

    rig.menus.menuItemSelected (104, BridgeMenuModel::learnMenu);
    EXPECT_TRUE (rig.session.learn.isEmpty());

    rig.session.learn.parameterChanged (0);
    rig.menus.menuItemSelected (1, BridgeMenuModel::learnMenu);
    EXPECT_TRUE (rig.session.learn.isArmed());

    // One title for each choice above, in order. "Remove MIDI CC?" comes twice because the
    // question is put for 1005 as well, although no entry has that id.
    EXPECT_EQ (rig.asked, juce::StringArray ({ "Set ALL MIDI CC Values as Default Values\n(for when inserting the same plugin)?",
                                               "Remove MIDI CC?", "Remove MIDI CC?", "Remove ALL Default MIDI CC Values?",
                                               "Remove ALL MIDI CC Values?", "MIDI Learn Activated" }));
}

TEST (BridgeMenus, FileItemsOpenTheirDialogsOnlyWithAPlugIn)
{
    MenuRig none (false);
    for (int id : { 10, 11, 20, 21 })
        none.menus.menuItemSelected (id, BridgeMenuModel::fileMenu);
    EXPECT_TRUE (none.asked.isEmpty());

    MenuRig rig;
    // The probe is a VST3 and has no bank or program image, so none of these items can load or
    // save anything. What counts is that each opens its own dialog, with no further message, and
    // that the chosen file is remembered.
    rig.chosen = rig.folder / "probe.fxp";
    for (int id : { 10, 11, 20, 21 })
        rig.menus.menuItemSelected (id, BridgeMenuModel::fileMenu);
    EXPECT_EQ (rig.asked, juce::StringArray ({ "Load FXB (Bank) File", "Load FXP (Program) File",
                                               "Save FXB (Bank) File", "Save FXP (Program) File" }));
    EXPECT_EQ (rig.session.lastFxFile, rig.chosen);
}
