// The Options and Programs menus on the generated default data folder: their items, ids, ticks and enabled
// states through the injected menu runner, and what each command does, with text boxes and file choosers
// answered by the runner and the real modal boxes answered through the modal component manager.
#include "KnobFixture.h"
#include "editor/MAboutBox.h"
#include "editor/MEditorMenus.h"
#include "editor/MirvoTqAudioProcessorEditor.h"
#include "engine/datafiles/MSettingsKeys.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>
#include <deque>

namespace
{
    /** Answers the modal boxes that open, in order, with the results given (0 once they run out), and keeps
        "title|message" of each. */
    struct BoxAnswers : private juce::Timer
    {
        // The timer fires on the message thread, so a box is answered from inside its own modal
        // loop, while the command that opened it is still waiting. Construct this before running
        // the command.
        explicit BoxAnswers (std::deque<int> resultsToGive = {}) : results (std::move (resultsToGive))   { startTimer (5); }
        // Leaving the scope ends the answering, and the timer is stopped before the members its
        // callback uses are destroyed.
        ~BoxAnswers() override   { stopTimer(); }

        void timerCallback() override
        {
            // Index 0 is the front modal component. Anything there that is not an AlertWindow is
            // left alone.
            auto* box = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
            // Boxes made one after another on the stack share an address: each one is marked instead.
            if (box == nullptr || box->getProperties().contains (answeredProperty))
                return;
            // The mark is set before the box is closed, so a later tick that still finds it
            // neither records it twice nor takes a second result from the queue.
            box->getProperties().set (answeredProperty, true);
            seen.add (box->getName() + "|" + box->getProperties()[MEditorDialogs::messageProperty].toString());
            // The tests below use 0 as the declining answer, 1 as the accepting one and 2 as
            // Always. A test that gives no results therefore declines or merely dismisses whatever
            // opens.
            int result = 0;
            if (! results.empty())
            {
                result = results.front();
                results.pop_front();
            }
            box->exitModalState (result);
        }

        static constexpr const char* answeredProperty = "answered";
        std::deque<int> results;
        juce::StringArray seen;
    };

    /** "id text" of every item, with " [x]" when ticked and " [off]" when disabled; items of a submenu start
        with its name and "/". */
    void describe (const juce::PopupMenu& menu, const juce::String& prefix, juce::StringArray& out)
    {
        // Walks the menu in its own order and goes into submenus where they stand, so the list
        // also pins the order of the items. An item that opens a submenu gets no line of its own:
        // only its text survives, as the prefix of its children, as in "Options/MIDI CC
        // Extras/-22000 ...".
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
                out.add (prefix + "-");
            else if (item.subMenu != nullptr)
                describe (*item.subMenu, prefix + item.text + "/", out);
            else
                out.add (prefix + juce::String (item.itemID) + " " + item.text + (item.isTicked ? " [x]" : "")
                         + (item.isEnabled ? "" : " [off]"));
        }
    }

    // Takes juce::String elements, so that an expected entry may be put together from a literal
    // and a path or a message known only at run time.
    juce::StringArray lines (std::initializer_list<juce::String> items)
    {
        juce::StringArray out;
        for (const auto& item : items)
            out.add (item);
        return out;
    }

    juce::StringArray describe (const juce::PopupMenu& menu)
    {
        juce::StringArray out;
        describe (menu, {}, out);
        return out;
    }
}

class EditorMenus : public KnobFixture
{
protected:
    void SetUp() override
    {
        // The order follows the dependencies: the base opens the data files and the processor, the
        // editor is built on the processor, and the menus are built on the editor.
        KnobFixture::SetUp();
        editor = std::make_unique<MirvoTqAudioProcessorEditor> (*processor);
        menus = std::make_unique<MEditorMenus> (*editor);
    }

    void TearDown() override
    {
        // Taken down in the reverse order, so the menus never outlive the editor, nor the editor
        // the processor that the base class releases.
        menus.reset();
        editor.reset();
        KnobFixture::TearDown();
    }

    /** Text boxes answered in order (none: cancelled); their titles and first texts are kept. */
    void answerTexts (std::vector<std::optional<juce::String>> texts)
    {
        auto runner = MEditorDialogs::Runner();
        // The position in the answers lives inside the lambda, so it runs on across commands and
        // starts again only with the next answerTexts call. The lambda holds this; the base
        // TearDown replaces the runner before the fixture goes away.
        runner.text = [this, texts, next = size_t { 0 }] (const juce::String& title, const juce::String& initial) mutable
        {
            textBoxes.add (title + "|" + initial);
            // Once the answers are used up, each further box counts as cancelled.
            return next < texts.size() ? texts[next++] : std::nullopt;
        };
        runner.file = [this] (const juce::String& title, const juce::File& folder, const juce::String& pattern, bool save)
        {
            choosers.add (title + "|" + folder.getFullPathName() + "|" + pattern + (save ? "|save" : "|open"));
            // Read when the chooser is asked for, not when the runner is set, so a test may assign
            // chosenFile after calling answerTexts.
            return chosenFile;
        };
        MEditorDialogs::setRunner (runner);
    }

    juce::PropertiesFile& settings()   { return *files->settings.mainSettings; }
    juce::String currentName()   { return processor->getProgramName (processor->getCurrentProgram()); }
    juce::File bankFile (const juce::String& name) const
    {
        return product.getChildFile ("Banks").getChildFile (name + ".MirvoTQBank");
    }

    std::unique_ptr<MirvoTqAudioProcessorEditor> editor;
    std::unique_ptr<MEditorMenus> menus;
    juce::StringArray textBoxes, choosers;
    juce::File chosenFile;
};

//==============================================================================
TEST_F (EditorMenus, TheOptionsMenuHoldsItsItemsWithTheirIds)
{
    // The whole menu is compared, so an item that is added, moved, renumbered or changed in its
    // tick or enabled state fails here.
    const juce::StringArray common { "2 Plugins Manager", "4 Panic", "Options/12 Show Confirmation Boxes [x]",
                                     "Options/982 Edit 'A' Note In HZ", "Options/-",
                                     "Options/MIDI CC Extras/-22000 Data+ CC# 96 (learn new)",
                                     "Options/MIDI CC Extras/-22001 Data- CC# 97 (learn new)",
                                     "Options/MIDI CC Extras/-22002 Data Rate CC# 66 (learn new)",
                                     "Options/MIDI CC Extras/-",
                                     "Options/MIDI CC Extras/-22003 Preset+ CC# 103 (learn new)",
                                     "Options/MIDI CC Extras/-22004 Preset- CC# 102 (learn new)",
                                     "-", "1 About Mirvo TQ" };
    EXPECT_EQ (describe (menus->createOptionsMenu()), common);

    model().getEditorState().isStandalone = true;
    auto standalone = common;
    // Both go in at position 0, so the separator inserted first ends up below the settings item
    // inserted second.
    standalone.insert (0, "-");
    standalone.insert (0, "222 Audio/MIDI Settings");
    EXPECT_EQ (describe (menus->createOptionsMenu()), standalone);

    // The click on the logo runs the same menu.
    answerMenus (0);
    editor->showOptionsMenu();
    // The qualifier is needed: this fixture's own menus member, the MEditorMenus under test, hides
    // the recorded menus of KnobFixture.
    ASSERT_EQ (KnobFixture::menus.size(), 1u);
    // The model is still marked as standalone, so the settings item comes first here too.
    EXPECT_EQ (KnobFixture::menus[0].front().id, MEditorMenus::audioMidiSettings);
}

TEST_F (EditorMenus, AudioMidiSettingsAreRequestedOnlyInTheStandalone)
{
    for (bool standalone : { false, true })
    {
        model().getEditorState().isStandalone = standalone;
        // Takes whatever is already pending, so that the request read after the command can only
        // come from the command.
        processor->takeShellRequests();
        menus->performOption (MEditorMenus::audioMidiSettings);
        EXPECT_EQ (processor->takeShellRequests().showAudioSettings, standalone);
    }
}

TEST_F (EditorMenus, ShowConfirmationBoxesIsTickedByDefaultAndToggles)
{
    // Builds a new menu on each call, so the tick shows the setting as it is now and not as it was
    // when an earlier menu was made.
    const auto ticked = [this] { return describe (menus->createOptionsMenu()).contains ("Options/12 Show Confirmation Boxes [x]"); };
    settings().removeValue (MSettingsKeys::Main::askConfirmBox);
    EXPECT_TRUE (ticked()) << "absent means ask";

    menus->performOption (MEditorMenus::showConfirmationBoxes);
    EXPECT_FALSE (ticked());
    // The fallback passed is true, so a false result proves that the value was really stored and
    // is not just absent.
    EXPECT_FALSE (settings().getBoolValue (MSettingsKeys::Main::askConfirmBox, true));
    menus->performOption (MEditorMenus::showConfirmationBoxes);
    EXPECT_TRUE (ticked());

    // Answer 2 does two things: this question counts as accepted, and the setting is turned off so
    // that later ones are not asked.
    BoxAnswers always ({ 2 });
    EXPECT_TRUE (editor->askConfirmation ("Paste Program"));
    EXPECT_FALSE (ticked()) << "after Always";
}

TEST_F (EditorMenus, TheTuningIsClampedAndAnEmptyTextKeepsIt)
{
    struct Case { std::optional<juce::String> typed; float expected; };
    // Typed values are limited to 0 to 99999: "-5" gives 0 and "123456" gives 99999. Empty text is
    // not read as zero; like a cancelled box it leaves the 440 in place.
    for (const auto& c : { Case { "432.5", 432.5f }, Case { "-5", 0.0f }, Case { "123456", 99999.0f },
                           Case { "", 440.0f }, Case { std::nullopt, 440.0f } })
    {
        // Each case starts from 440 again, because the box's first text is the current tuning with
        // four decimals and the check below expects "440.0000" every time.
        model().setAFrequency (440.0f);
        textBoxes.clear();
        answerTexts ({ c.typed });
        menus->performOption (MEditorMenus::editTuning);
        EXPECT_EQ (model().getAFrequency(), c.expected) << c.typed.value_or ("(cancelled)");
        EXPECT_EQ (textBoxes, juce::StringArray ({ "Type the value|440.0000" }));
    }
}

TEST_F (EditorMenus, LearningAControllerTellsTheUserAndSetsTheTarget)
{
    BoxAnswers boxes;
    for (int target = 0; target < 5; ++target)
    {
        // Set back to -1 on each pass, so a target left by the pass before cannot satisfy the
        // check.
        files->controllers.setLearnTarget (-1);
        // The ids count downwards from -22000: target 3 gives -22003, the Preset+ item.
        menus->performOption (-22000 - target);
        EXPECT_EQ (files->controllers.getLearnTarget(), target);
    }
    // No results were given, so each box was closed with 0, and the target was set all the same:
    // the box informs and does not ask.
    ASSERT_EQ (boxes.seen.size(), 5);
    EXPECT_EQ (boxes.seen[0], "Learn MIDI CC Data/Preset|Move the MIDI CC controller in your MIDI Keyboard.");
}

TEST_F (EditorMenus, PanicResetsTheAmplitudeEnvelopesOfEveryZone)
{
    // The voices are the processor's own: a level is set in place to see it go.
    for (auto& bank : const_cast<SynthCore&> (processor->getSynth()).amplitudeBanks)
        bank.level[3] = 0.5f;
    menus->performOption (MEditorMenus::panicId);
    // Slot 3 alone is raised and read back in each bank, but the loop goes over all the banks, so
    // a bank left out of the reset is noticed.
    for (auto& bank : processor->getSynth().amplitudeBanks)
        EXPECT_EQ (bank.level[3], 0.0f);
}

TEST_F (EditorMenus, TheAboutBoxIsCentredWithTheVersionTextAndShownAgainLater)
{
    model().getEditorState().hostInfo = "Mirvo TQ 1.0";
    for (int level : { 1, 2 })
    {
        files->folder.cpuLevel = level;
        // Without this the second pass would find the box of the first one. Dropping it makes the
        // command build a box for the new level.
        editor->aboutBox.reset();
        menus->performOption (MEditorMenus::about);
        auto* box = editor->aboutBox.get();
        ASSERT_NE (box, nullptr);
        EXPECT_TRUE (box->isVisible());
        EXPECT_TRUE (box->isAlwaysOnTop());
        EXPECT_EQ (box->getParentComponent(), editor.get());
        // The halves are taken separately in whole numbers, which matters for odd sizes: an editor
        // 800 wide with a box of 401 gives 400 - 200 = 200, while (800 - 401) / 2 would give 199.
        EXPECT_EQ (box->getX(), editor->getWidth() / 2 - box->getWidth() / 2);
        EXPECT_EQ (box->getY(), editor->getHeight() / 2 - box->getHeight() / 2);
        EXPECT_EQ (box->text, level == 2 ? "Mirvo TQ 1.0 AVX/FMA" : "Mirvo TQ 1.0 SSE2");
        EXPECT_EQ (box->textRectangle, files->skin.version);
    }

    // A hidden box is kept and made visible again, which the unchanged pointer below shows.
    auto* shown = editor->aboutBox.get();
    shown->setVisible (false);
    menus->performOption (MEditorMenus::about);
    EXPECT_EQ (editor->aboutBox.get(), shown);
    EXPECT_TRUE (shown->isVisible());
}

TEST_F (EditorMenus, TheAboutBoxDrawsItsVersionLineOnItsPicture)
{
    model().getEditorState().hostInfo = "Mirvo TQ 1.0";
    menus->performOption (MEditorMenus::about);
    auto* box = editor->aboutBox.get();
    ASSERT_NE (box, nullptr);

    // Paints the box at its own size into a cleared picture. The two calls differ in the text
    // alone, so every pixel that differs between the pictures belongs to the version line.
    auto paintBox = [box] (const juce::String& text)
    {
        box->text = text;
        juce::Image image (juce::Image::ARGB, box->getWidth(), box->getHeight(), true);
        juce::Graphics g (image);
        box->paintEntireComponent (g, true);
        return image;
    };
    const auto withText = paintBox ("Mirvo TQ 1.0 SSE2");
    const auto without = paintBox ({});
    int changed = 0;
    for (int y = 0; y < withText.getHeight(); ++y)
        for (int x = 0; x < withText.getWidth(); ++x)
            changed += withText.getPixelAt (x, y) != without.getPixelAt (x, y) ? 1 : 0;
    // The exact count depends on how the font is rendered, so the bound is loose and only tells a
    // drawn line from none.
    EXPECT_GT (changed, 50) << "the version line is drawn where the picture shows it";
}

//==============================================================================
TEST_F (EditorMenus, TheProgramsMenuHoldsBanksCommandsAndTheProgramsWithTheirStates)
{
    // The bank exists as a name only. No file is written for it, which is enough for the menu to
    // list and tick it.
    files->names.bankNames.add ("Second");
    processor->getModelForTests().setBankName ("Second");
    processor->changeProgramName (2, "Third One");
    processor->setCurrentProgram (2);
    // The program change may take effect after the call returns, and the menu ticks the current
    // program, so the menu is built only once the change has arrived.
    ASSERT_TRUE (waitFor ([this] { return processor->getCurrentProgram() == 2; }));

    const auto items = describe (menus->createProgramsMenu());
    // Bank ids are 1000 plus the position in the list, so "Second" at position 1 is 1001. Paste is
    // off because nothing has been copied yet, and Load is off because there is no program file
    // yet.
    const juce::StringArray head { "Banks/-12 Save Bank", "Banks/-14 Rename Bank", "Banks/-16 Delete Bank", "Banks/-",
                                   "Banks/1000 Default", "Banks/1001 Second [x]", "-", "-10 Rename Program",
                                   "-92 Copy Program", "-94 Paste Program [off]", "-96 Save Program",
                                   "-98 Load Program [off]", "-" };
    // The 13 lines of the head and one line for each of the 128 programs make 141.
    ASSERT_EQ (items.size(), head.size() + 128);
    EXPECT_EQ (juce::StringArray (items.strings.getRawDataPointer(), head.size()), head);
    // Programs count from 0 in the processor and from 1 in the menu, where 0 already means
    // dismissed: program 2 has the id 3.
    EXPECT_EQ (items[head.size() + 2], "3 Third One [x]");
    EXPECT_EQ (items[head.size()], "1 " + processor->getProgramName (0));
    EXPECT_EQ (items[head.size() + 127], "128 " + processor->getProgramName (127));

    // Each of these two steps enables one item: the copy enables Paste, and a file in the Programs
    // folder enables Load. The file is empty, so its content plays no part in the enabled state.
    menus->performProgram (MEditorMenus::copyProgram);
    ASSERT_TRUE (product.getChildFile ("Programs").getChildFile ("P.MirvoTQProgram").create().wasOk());
    const auto enabled = describe (menus->createProgramsMenu());
    EXPECT_TRUE (enabled.contains ("-94 Paste Program"));
    EXPECT_TRUE (enabled.contains ("-98 Load Program"));

    // The click on the preset name runs the same menu; choosing a program selects it.
    answerMenus (6);
    editor->showProgramsMenu();
    // Id 6 is program 5, by the same shift of one.
    EXPECT_TRUE (waitFor ([this] { return processor->getCurrentProgram() == 5; }));
}

TEST_F (EditorMenus, ProgramsAreRenamedCopiedPastedSavedAndLoaded)
{
    // Nothing here answers modal boxes, so with confirmation on, the paste below would wait in its
    // question box.
    settings().setValue (MSettingsKeys::Main::askConfirmBox, false);
    answerTexts ({ juce::String ("Renamed"), std::nullopt });
    menus->performProgram (MEditorMenus::renameProgram);
    EXPECT_EQ (currentName(), "Renamed");
    menus->performProgram (MEditorMenus::renameProgram);
    EXPECT_EQ (currentName(), "Renamed") << "cancelled";

    menus->performProgram (MEditorMenus::copyProgram);
    // The name is changed between copy and paste, since pasting over an identical program would
    // show nothing.
    processor->changeProgramName (processor->getCurrentProgram(), "Changed");
    menus->performProgram (MEditorMenus::pasteProgram);
    // The pasted program may arrive after the command has returned, so the name is waited for.
    EXPECT_TRUE (waitFor ([this] { return currentName() == "Renamed"; }));

    const auto folder = product.getChildFile ("Programs");
    // The same file answers both choosers: the save below writes it and the load reads it back.
    chosenFile = folder.getChildFile ("Kept.MirvoTQProgram");
    menus->performProgram (MEditorMenus::saveProgram);
    EXPECT_TRUE (chosenFile.existsAsFile());
    processor->changeProgramName (processor->getCurrentProgram(), "Changed");
    menus->performProgram (MEditorMenus::loadProgram);
    EXPECT_TRUE (waitFor ([this] { return currentName() == "Renamed"; }));

    const auto where = folder.getFullPathName() + "|*.MirvoTQProgram";
    EXPECT_EQ (choosers, lines ({ "Save Current Program|" + where + "|save", "Load Program|" + where + "|open" }));
}

TEST_F (EditorMenus, PastingAsksFirstAndADeclinedPasteChangesNothing)
{
    menus->performProgram (MEditorMenus::copyProgram);
    processor->changeProgramName (processor->getCurrentProgram(), "Changed");
    // The setting is untouched here, and an absent one means ask, so the box opens and 0 declines
    // it.
    BoxAnswers boxes ({ 0 });
    menus->performProgram (MEditorMenus::pasteProgram);
    EXPECT_EQ (boxes.seen, juce::StringArray ({ "Paste Program|Are You Sure?" }));
    // Lets posted work run before the name is read. Without it, a paste still on its way would go
    // unnoticed and the test would pass wrongly.
    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_EQ (currentName(), "Changed");
}

TEST_F (EditorMenus, SavingABankOverAnExistingNameAsksReplaceFile)
{
    // One answer for each of the three saves below; all of them use the same name, so the second
    // and third meet an existing file.
    answerTexts ({ juce::String ("Mine"), juce::String ("Mine"), juce::String ("Mine") });
    menus->performProgram (MEditorMenus::saveBank);
    // Reads the file anew on each call. A file that cannot be read leaves the block empty, which
    // the assertion on the first contents catches.
    const auto contents = [this] { juce::MemoryBlock m; bankFile ("Mine").loadFileAsData (m); return m; };
    const auto first = contents();
    ASSERT_FALSE (first.isEmpty());
    EXPECT_EQ (textBoxes[0], "Save Bank Of Programs|" + currentName());

    // Gives the bank different data, so that a replaced file can be told from one left alone.
    processor->changeProgramName (processor->getCurrentProgram(), "Something Else");
    {
        // Each answerer has a scope of its own, so that two timers never compete for the same box.
        BoxAnswers declined ({ 0 });
        menus->performProgram (MEditorMenus::saveBank);
        EXPECT_EQ (declined.seen, juce::StringArray ({ "Bank File Exists|Replace File?" }));
        EXPECT_EQ (contents(), first);
    }
    {
        BoxAnswers accepted ({ 1 });
        menus->performProgram (MEditorMenus::saveBank);
        EXPECT_EQ (accepted.seen.size(), 1);
        EXPECT_NE (contents(), first);
    }
    // Replacing the file adds no second entry to the list of banks.
    EXPECT_EQ (files->names.bankNames, juce::StringArray ({ "Default", "Mine" }));
    EXPECT_EQ (model().getBankName(), "Mine");
}

TEST_F (EditorMenus, BankCommandsReportRefusalsAndAskBeforeDeletingAndLoading)
{
    // The first two names save the banks A and B. The third is offered when B is renamed and is
    // refused because A exists; the fourth is offered to a further save and is refused as a name.
    answerTexts ({ juce::String ("A"), juce::String ("B"), juce::String ("A"), juce::String ("../Out") });
    menus->performProgram (MEditorMenus::saveBank);
    menus->performProgram (MEditorMenus::saveBank);
    ASSERT_EQ (model().getBankName(), "B");

    // In order: the two refusals are dismissed with 1, the first delete is declined with 0, then
    // the second delete and the loading of bank A are accepted.
    BoxAnswers boxes ({ 1, 1, 0, 1, 1 });
    menus->performProgram (MEditorMenus::renameBank);
    menus->performProgram (MEditorMenus::saveBank);
    EXPECT_EQ (model().getBankName(), "B");
    EXPECT_TRUE (bankFile ("A").existsAsFile());
    // Taken as a path from the Banks folder, "../Out" would land one level up, in the product
    // folder, so that is where a stray file is looked for.
    EXPECT_FALSE (product.getChildFile ("Out.MirvoTQBank").exists());

    menus->performProgram (MEditorMenus::deleteBank);   // declined
    EXPECT_TRUE (bankFile ("B").existsAsFile());
    menus->performProgram (MEditorMenus::deleteBank);
    EXPECT_FALSE (bankFile ("B").exists());
    EXPECT_EQ (files->names.bankNames, juce::StringArray ({ "Default", "A" }));

    processor->changeProgramName (processor->getCurrentProgram(), "Changed");
    // The position counts in the list as it is after the delete: B is gone, so entry 1 is A.
    menus->performProgram (MEditorMenus::firstBank + 1);
    EXPECT_EQ (model().getBankName(), "A");
    // Bank A was saved before the program was renamed, so loading it brings another name back.
    EXPECT_TRUE (waitFor ([this] { return currentName() != "Changed"; }));

    EXPECT_EQ (boxes.seen, lines ({ "Bank Already Exists!|Can't continue...",
                                    "Invalid Name!|" + MProgramFiles::refusedName ("../Out").text,
                                    "Delete Bank File: B|Are You Sure?", "Delete Bank File: B|Are You Sure?",
                                    "Load New Bank File|Are You Sure?" }));
}

TEST_F (EditorMenus, WithoutAUsableDataFolderTheMenusStillBuildAndTheirCommandsTouchNoFile)
{
    // Copied while the folder still works. Otherwise Paste would be off simply because nothing was
    // copied, and the check below would prove nothing about the folder.
    menus->performProgram (MEditorMenus::copyProgram);
    files->folder.setErrorMessage ("broken");
    const auto before = snapshot();
    answerTexts ({});
    // Any question that did open would be accepted, so the unchanged snapshot does not rest on
    // declined answers.
    BoxAnswers boxes ({ 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 });

    EXPECT_FALSE (describe (menus->createOptionsMenu()).isEmpty());
    EXPECT_TRUE (describe (menus->createProgramsMenu()).contains ("-94 Paste Program [off]"));
    // The ids are performed directly, including ones the menu would not offer now, so the commands
    // themselves have to refuse and cannot rely on a disabled item.
    for (int id : { 1, 2, 4, 12, 222, 982, -22000 })
        menus->performOption (id);
    for (int id : { 1, -10, -12, -14, -16, -92, -94, -96, -98, 1000 })
        menus->performProgram (id);

    EXPECT_EQ (editor->aboutBox, nullptr);
    EXPECT_EQ (editor->pluginListWindow, nullptr);
    EXPECT_TRUE (choosers.isEmpty());
    EXPECT_EQ (snapshot(), before);
    files->folder.setErrorMessage ({});
}
