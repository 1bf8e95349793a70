// The editor's boxes as real modal windows on the test display, dismissed through the modal manager; menus
// and folder choosers through the runner tests put in place.
#include "BoxAnswerer.h"
#include "editor/MEditorDialogs.h"

#include <gtest/gtest.h>

// What is left of a box after it has closed, copied because the component itself is gone by then.
struct SeenBox
{
    juce::String title;
    juce::StringArray buttons;
};

class EditorDialogs : public ::testing::Test
{
protected:
    // The runner outlives a test, and its lambdas refer to locals of the test body, so it has to
    // be cleared.
    void TearDown() override   { MEditorDialogs::setRunner ({}); }

    /** Runs show while the box it opens is recorded and closed with result. */
    template <typename Show>
    SeenBox runBox (int result, Show&& show)
    {
        // Has to exist before show(), which returns only when the box has closed; the timer fires
        // while the box is waiting.
        BoxAnswerer boxes (result);
        show();
        EXPECT_EQ (boxes.titles.size(), 1);
        // EXPECT does not stop the method, so without this a box that did not open would lead to
        // indexing empty arrays.
        if (boxes.titles.isEmpty())
            return {};
        return { boxes.titles[0], boxes.buttons[0] };
    }
};

TEST_F (EditorDialogs, BoxReturnsThePressedResult)
{
    const std::vector<MEditorDialogs::Button> buttons { { "Yes", 1, juce::KeyPress (juce::KeyPress::returnKey) },
                                                        { "No", 0, juce::KeyPress (juce::KeyPress::escapeKey) },
                                                        { "Always", 2, {} } };
    for (int result : { 2, 1, 0 })
    {
        // No button has this result, so an answer that was not set is noticed.
        int answer = -1;
        const auto seen = runBox (result, [&] { answer = MEditorDialogs::showBox ("Delete?", "Are You Sure?", buttons); });
        EXPECT_EQ (answer, result);
        EXPECT_EQ (seen.title, "Delete?");
        EXPECT_EQ (seen.buttons, juce::StringArray ({ "Yes", "No", "Always" }));
    }
}

TEST_F (EditorDialogs, MessageHasOneOkButton)
{
    const auto seen = runBox (1, [] { MEditorDialogs::showMessage ("Problem", "Something went wrong"); });
    EXPECT_EQ (seen.title, "Problem");
    EXPECT_EQ (seen.buttons, juce::StringArray ({ "OK" }));
    // The box must not stay behind as modal, or it would block the next one.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F (EditorDialogs, RunnerAnswersMenusAndChoosers)
{
    juce::String askedTitle;
    int menuItems = 0;
    MEditorDialogs::Runner runner;
    // The answer is an item's id, not its position: 3 is the first of the two items below.
    runner.menu = [&] (const juce::PopupMenu& menu) { menuItems = menu.getNumItems(); return 3; };
    runner.folder = [&] (const juce::String& title) { askedTitle = title; return juce::File ("/tmp/chosen"); };
    MEditorDialogs::setRunner (runner);

    juce::PopupMenu menu;
    menu.addItem (3, "Three");
    menu.addItem (4, "Four");
    EXPECT_EQ (MEditorDialogs::showMenu (menu), 3);
    EXPECT_EQ (menuItems, 2);
    EXPECT_EQ (MEditorDialogs::chooseFolder ("Locate"), juce::File ("/tmp/chosen"));
    EXPECT_EQ (askedTitle, "Locate");
}

TEST (EditorDialogBounds, ABoxIsCentredOverTheShellsWindowAndKeptOnItsScreen)
{
    const juce::Rectangle<int> screen (0, 0, 1440, 1000);
    struct Case { const char* what; juce::Rectangle<int> window; juce::Rectangle<int> box; };
    // The first box is 350 by 100 around the centre (700, 450), so it starts at 525, 400. Centring
    // the third would give x 1325, and it is moved back to 1440 - 350 = 1090. The fourth would
    // start at y -180 and is moved down to 0.
    const Case cases[] = {
        { "in the middle of the window", { 500, 300, 400, 300 }, { 525, 400, 350, 100 } },
        { "a window smaller than the box", { 100, 100, 200, 50 }, { 25, 75, 350, 100 } },
        { "a window half off the right edge", { 1300, 100, 400, 300 }, { 1090, 200, 350, 100 } },
        { "a window above the top", { 200, -280, 400, 300 }, { 225, 0, 350, 100 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (MEditorDialogs::centredOver (c.window, 350, 100, screen), c.box) << c.what;
}
