// The pages under a display: texts, bounds and the boxes shown through the framework's modal manager.
#include "tests/support/WaitFor.h"
#include "uninstaller/MShownText.h"
#include "uninstaller/MainContentComponent.h"
#include "uninstaller/MUninstallerLook.h"
#include "UninstallTree.h"

#include <atomic>
#include <fcntl.h>
#include <sys/file.h>

namespace
{
    // Index 0 is the modal component in front. Null means that no box is open or that the one in
    // front is not an AlertWindow, so callers can poll this until their box appears.
    juce::AlertWindow* modalAlert()
    {
        auto* manager = juce::ModalComponentManager::getInstance();
        return manager->getNumModalComponents() > 0
                   ? dynamic_cast<juce::AlertWindow*> (manager->getModalComponent (0)) : nullptr;
    }

    /** Dismisses every modal box and waits until they are gone. */
    void dismissAll()
    {
        while (auto* alert = modalAlert())
        {
            // The box does not leave the modal list within this call; that happens once messages
            // are handled. Without the wait below, the loop would meet the same box again.
            alert->exitModalState (0);
            // Only compares the pointer, as the box may already be deleted by the time the
            // condition is tried again. A different box coming up also ends the wait, and the loop
            // then dismisses that one.
            waitFor ([alert] { return modalAlert() != alert; });
        }
    }

    // Finds a direct child by its component id and type. It throws because a gtest ASSERT needs a
    // function returning void; the exception fails the test that asked. A child of another type
    // gives the same message as a missing one.
    template <typename T>
    T& child (juce::Component& page, const char* id)
    {
        auto* c = dynamic_cast<T*> (page.findChildWithID (id));
        if (c == nullptr)
            throw std::runtime_error (std::string ("no child ") + id);
        return *c;
    }

    // Replaces quitting and self-removal by notes in two lists, so a test can go through the whole
    // closing step without ending the test program.
    class PagesTest : public UninstallTree
    {
    protected:
        // Also runs after a failed ASSERT has left a test early. The modal manager is shared by
        // the whole process, so a box left open here would be the first one the next test finds.
        void TearDown() override { dismissAll(); }

        // The start check runs inside this call, so the list and any other preparation must be in
        // place before it. The actions keep a pointer to the fixture; the tests hold the content
        // in a local variable, which is gone before the fixture is.
        std::unique_ptr<MainContentComponent> makeContent()
        {
            MainContentComponent::Actions actions;
            actions.quit = [this] (int exitCode) { exitCodes.push_back (exitCode); };
            actions.removeSelf = [this] (const juce::String& folder) { removedSelf.add (folder); };
            auto content = std::make_unique<MainContentComponent> (MStartCheck::run (product), actions);
            content->addToDesktop (0);
            content->setVisible (true);
            return content;
        }

        /** Waits for the finish page's box of that title, dismisses it, presses "Close" and returns the exit
            code it quit with (-1 when it did not quit). */
        int closeAfterBox (finishedWindow& finish, const char* boxTitle)
        {
            // An alert's title is its component name. The box is looked up afresh on each try,
            // since it may open or be replaced between two tries.
            if (! waitFor ([boxTitle] { return modalAlert() != nullptr && modalAlert()->getName() == boxTitle; }))
                return -1;
            dismissAll();
            child<juce::TextButton> (finish, "exitButton").triggerClick();
            // triggerClick() only posts the click, so the code arrives once messages have been
            // handled. Exactly one entry is expected: this works for the first quit of a test, and
            // a quit recorded earlier would lead to -1.
            return waitFor ([this] { return exitCodes.size() == 1; }) ? exitCodes[0] : -1;
        }

        std::vector<int> exitCodes;   // one per quit
        juce::StringArray removedSelf;
    };
}

TEST_F (PagesTest, TheStartPageShowsTheListWithItsControls)
{
    writeList ({ programs, data + "/Shared/Effects/One.so" });
    auto content = makeContent();
    auto& start = content->getStartPage();
    // The window system may place the window anywhere, so only its size is compared.
    EXPECT_EQ (content->getBounds().withZeroOrigin(), juce::Rectangle<int> (0, 0, 600, 520));
    EXPECT_EQ (start.getBounds(), content->getLocalBounds());
    EXPECT_FALSE (content->getFinishPage().isVisible());

    auto& editor = child<juce::TextEditor> (start, "new text editor");
    // An empty line parts the introduction from the list, and the last entry has no line break
    // after it.
    EXPECT_EQ (editor.getText(), "This will completly remove Mirvo TQ from your system.  Below is a complete list of Files "
                                 "and Folders that this app will remove.\n\n" + programs + "\n" + data
                                 + "/Shared/Effects/One.so");
    EXPECT_TRUE (editor.isReadOnly());
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (56, 201, 496, 200));

    // The id has to be spelt this way in the page as well; correcting it on one side alone makes
    // child() throw.
    auto& toggle = child<juce::ToggleButton> (start, "chechList");
    EXPECT_EQ (toggle.getButtonText(), "I have checked the list of files above");
    EXPECT_EQ (toggle.getBounds(), juce::Rectangle<int> (173, 435, 288, 24));
    EXPECT_FALSE (toggle.getToggleState());

    auto& button = child<juce::TextButton> (start, "nextStep");
    EXPECT_EQ (button.getButtonText(), "Uninstall");
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (232, 503, 152, 24));
    EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId), juce::Colour (0xffebebeb));

    // The page paints its background and the logo in its place.
    auto image = start.createComponentSnapshot (start.getLocalBounds(), false);
    EXPECT_EQ (image.getPixelAt (5, 5), MUninstallerLook::background);
    // With whole-number division the point is 191 + 108 - 70 = 229 across and 18 + 82 = 100 down,
    // which is left of the logo's middle. Any colour other than the background passes, so the
    // picture may change as long as it covers this point.
    EXPECT_NE (image.getPixelAt (191 + 217 / 2 - 70, 18 + 165 / 2), MUninstallerLook::background);
}

// The tick is what lets the button start a run. Without it the page must stay as it is: no quit,
// no finish page and no change on disk.
TEST_F (PagesTest, UninstallWithoutTheTickOnlyAsksToCheckTheList)
{
    writeList ({ programs });
    auto content = makeContent();
    const auto before = snapshot();   // the framework's caches in HOME are made by now

    child<juce::TextButton> (content->getStartPage(), "nextStep").triggerClick();
    ASSERT_TRUE (waitFor ([] { return modalAlert() != nullptr; }));
    EXPECT_EQ (modalAlert()->getName(), "Check The List!");
    // A single button leaves nothing to choose: the box can be acknowledged, but it offers no way
    // past the missing tick.
    EXPECT_EQ (modalAlert()->getNumButtons(), 1);
    EXPECT_TRUE (content->getStartPage().isVisible());
    EXPECT_FALSE (content->getFinishPage().isVisible());
    EXPECT_TRUE (exitCodes.empty());
    EXPECT_EQ (snapshot(), before);
}

TEST_F (PagesTest, AnErrorLeavesOnlyCloseWhichQuits)
{
    // The 3 makes the size recorded for the list differ from its real size, which is enough for
    // the check to refuse it before looking at the path in it.
    writeList ("/x\n", data, 3);
    auto content = makeContent();
    auto& start = content->getStartPage();
    EXPECT_EQ (child<juce::TextEditor> (start, "new text editor").getText(),
               "! ERROR !\n\nThe Uninstaller Data File Is The Wrong Size (was edited somehow?)");
    auto& button = child<juce::TextButton> (start, "nextStep");
    EXPECT_EQ (button.getButtonText(), "Close");
    button.triggerClick();
    ASSERT_TRUE (waitFor ([this] { return exitCodes.size() == 1; }));
    EXPECT_EQ (exitCodes[0], 1) << "nothing was removed";
    // The same button that would otherwise start the run quits at once here, with no box in
    // between.
    EXPECT_EQ (modalAlert(), nullptr);
}

// Follows the full path of a user who removes everything: tick, question, run, log, closing. It
// relies on the fixture's data folder holding just the product's folder and Shared, which makes
// this the last product.
TEST_F (PagesTest, TheLastProductAsksAboutTheDataFolderAndTheRunShowsItsLog)
{
    writeList ({ programs, data + "/Shared/Effects/One.so" });
    auto content = makeContent();
    ASSERT_TRUE (content->getStartPage().lastProduct);
    // The notification makes the page's listeners run as they would after a real click; a silent
    // change would alter only the button.
    child<juce::ToggleButton> (content->getStartPage(), "chechList").setToggleState (true, juce::sendNotification);
    child<juce::TextButton> (content->getStartPage(), "nextStep").triggerClick();

    ASSERT_TRUE (waitFor ([] { return modalAlert() != nullptr; }));
    auto* question = modalAlert();
    EXPECT_EQ (question->getName(), "Remove Mirvo Engine Data Folder?");
    auto* combo = question->getComboBoxComponent ("combo");
    ASSERT_NE (combo, nullptr);
    ASSERT_EQ (combo->getNumItems(), 2);
    EXPECT_EQ (combo->getItemText (0), "KEEP Mirvo Engine Data Folder");
    EXPECT_EQ (combo->getItemText (1), "REMOVE Mirvo Engine Data Folder");
    // Keeping is preselected, so someone who clicks through without reading loses no data. Removal
    // has to be chosen, as the next line does.
    EXPECT_EQ (combo->getSelectedItemIndex(), 0);
    combo->setSelectedItemIndex (1);
    question->triggerButtonClick ("Continue");

    auto& finish = content->getFinishPage();
    auto& close = child<juce::TextButton> (finish, "exitButton");
    // The button becoming visible is the sign that the run is over; the log is read only after
    // that.
    ASSERT_TRUE (waitFor ([&close] { return close.isVisible(); }));
    EXPECT_FALSE (content->getStartPage().isVisible());
    EXPECT_TRUE (content->getRemoveDataFolder());
    EXPECT_EQ (child<juce::Label> (finish, "productVersionLabel").getText(), "... Removing ...");
    EXPECT_EQ (close.getButtonText(), "Close");

    const auto text = child<juce::TextEditor> (finish, "textEditor").getText();
    EXPECT_TRUE (text.startsWith ("> Uninstall completed\n\n     Removed data folder: " + programs + "\n")) << text;
    EXPECT_TRUE (text.contains ("     Removed Mirvo Engine Data Folder: " + data + "/\n")) << text;
    // Counts the two listed lines. The data folder has its own line in the log but is not added to
    // the total.
    EXPECT_TRUE (text.endsWith ("      Total number of files/folders removed: 2")) << text;
    EXPECT_FALSE (exists ("data"));
    EXPECT_FALSE (juce::File (content->getWorker().worker.log.getPath()).exists()) << "the log is deleted once shown";

    EXPECT_EQ (closeAfterBox (finish, "Finished"), 0) << "the uninstall completed";
    // The data folder is handed on with its closing separator, and only once, even though the run
    // has already removed it.
    EXPECT_EQ (removedSelf, juce::StringArray ({ data + "/" }));
}

TEST_F (PagesTest, ARefusedRunShowsItsErrorOnTheFinishPage)
{
    writeList ({ programs });
    auto content = makeContent();
    (temp / "tmp").deleteRecursively();   // no log can be made
    child<juce::ToggleButton> (content->getStartPage(), "chechList").setToggleState (true, juce::sendNotification);
    // Skips the question about the data folder, which would otherwise wait for an answer.
    // startUninstall() then returns when the run has ended, so the finish page can be read without
    // waiting.
    content->getStartPage().lastProduct = false;
    content->startUninstall();

    auto& finish = content->getFinishPage();
    EXPECT_EQ (child<juce::TextEditor> (finish, "textEditor").getText(),
               "! ERROR !\n\nCould not create or access the Data Folder!\n\nUninstall Failed!");
    EXPECT_TRUE (child<juce::TextButton> (finish, "exitButton").isVisible());
    // Without a log the run stops before its first removal, so the programs folder is still
    // complete.
    EXPECT_TRUE (exists ("data/Mirvo TQ/Process/App"));
    EXPECT_EQ (closeAfterBox (finish, "Error!"), 1) << "the uninstall failed";
}

TEST_F (PagesTest, ACancelledRunQuitsWithAFailure)
{
    // The worker is held at the registry (whose writers take its lock) until the progress window has seen
    // the Cancel: the release runs on a timer due after the window's own (every 100 ms), and the framework
    // fires timers in the order they fall due.
    ASSERT_TRUE (MRegistry::setString (MUninstallPlaces::registryKey (product), "InstallFX", "1"));
    // Opens the same lock file as the registry's writers and creates it if need be. O_CLOEXEC
    // keeps a child process from inheriting the descriptor, which would hold the lock beyond the
    // close below.
    const int lockFd = ::open ((path ("registry.xml") + ".lock").toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE (lockFd, 0);
    ASSERT_EQ (::flock (lockFd, LOCK_EX), 0);
    struct Release : juce::Timer
    {
        explicit Release (int fdIn) : fd (fdIn) {}
        // Closing the descriptor gives up the lock and lets the worker go on. The timer is stopped
        // first, as a second tick would close a number that may by then belong to another file.
        void timerCallback() override { stopTimer(); ::close (fd); }
        int fd;
    } release (lockFd);

    writeList ({ programs, data + "/Shared/Effects/One.so" });
    auto content = makeContent();
    content->getStartPage().lastProduct = false;
    // Queued before startUninstall(), which does not return until the run is over; the block
    // therefore runs from the message loop inside that call. The references hold because content
    // and release live to the end of the test.
    juce::MessageManager::callAsync ([&content, &release]
    {
        auto& window = content->getWorker().getAlertWindow();
        waitFor ([&window] { return window.isCurrentlyModal (false); });
        window.triggerButtonClick (TRANS ("Cancel"));
        // 400 ms leaves room for several of the window's 100 ms ticks, so the Cancel is noticed
        // while the worker still waits for the lock.
        release.startTimer (400);
    });
    child<juce::ToggleButton> (content->getStartPage(), "chechList").setToggleState (true, juce::sendNotification);
    content->startUninstall();

    auto& finish = content->getFinishPage();
    const auto text = child<juce::TextEditor> (finish, "textEditor").getText();
    EXPECT_TRUE (text.startsWith ("> Uninstall canceled by user!")) << text;
    EXPECT_EQ (closeAfterBox (finish, "Canceled!"), 1) << "the uninstall did not finish";
}

TEST_F (PagesTest, LongLinesAreShownShortened)
{
    // A line the guard refuses (too long to be a path) and one it accepts (a long name in the programs
    // folder): the boxes show them by their ends, so the window draws at once.
    const auto refusedLine = data + "/Shared/Effects/" + juce::String::repeatedString ("a", 200000);
    // Two names of 250 characters each, because common Linux file systems allow 255 bytes per
    // name. Together they add 502 characters to the programs path, enough to be shortened yet
    // still a possible path.
    const auto acceptedLine = programs + "/" + juce::String::repeatedString ("b", 250) + "/" + juce::String::repeatedString ("c", 250);
    const auto longestShown = [] (const juce::String& text)
    {
        int longest = 0;
        for (const auto& line : juce::StringArray::fromLines (text))
            longest = juce::jmax (longest, line.length());
        return longest;
    };

    // The accepted line comes last because its run really removes the programs folder. Each pass
    // writes its own list and builds a new page from it.
    for (const auto& line : { refusedLine, acceptedLine })
    {
        writeList ({ programs, line });
        auto content = makeContent();
        auto& editor = child<juce::TextEditor> (content->getStartPage(), "new text editor");
        const auto shown = editor.getText();
        // The 40 characters above the limit leave room for words standing before the path in the
        // same line, as in the log.
        EXPECT_LE (longestShown (shown), MShownText::maxLineLength + 40);
        EXPECT_TRUE (shown.contains (line.substring (0, 120))) << shown;
        EXPECT_TRUE (shown.contains (line.substring (line.length() - 120))) << shown;
        EXPECT_TRUE (shown.contains (" characters left out ...] ")) << shown;
        (void) content->getStartPage().createComponentSnapshot (content->getStartPage().getLocalBounds());

        if (line == acceptedLine)
        {
            // The finish page's log names the line too.
            content->getStartPage().lastProduct = false;
            content->startUninstall();
            const auto log = child<juce::TextEditor> (content->getFinishPage(), "textEditor").getText();
            EXPECT_TRUE (log.startsWith ("> Uninstall completed")) << log;
            EXPECT_LE (longestShown (log), MShownText::maxLineLength + 40);
            EXPECT_TRUE (log.contains (line.substring (line.length() - 120))) << log;
            // The finish page's box is still open and has to go before content is destroyed at the
            // end of this pass.
            dismissAll();
        }
    }
}

TEST (ShownText, OnlyLongLinesAreShortened)
{
    const juce::String a250 = juce::String::repeatedString ("a", 250), b250 = juce::String::repeatedString ("b", 250);
    const juce::String wide (juce::CharPointer_UTF8 ("\xc3\xa9"));   // two bytes, one character
    struct Case { juce::String text, shown; };
    // A line of 300 characters stays and one of 301 is cut, counted in characters and not bytes:
    // 300 two-byte letters pass. A cut line keeps 120 at each end, so 500 characters lose 500 -
    // 240 = 260 and 301 lose 61. Lines beside it and the line breaks are kept.
    const Case cases[] = {
        { "", "" },
        { "short\n\nlines\n", "short\n\nlines\n" },
        { juce::String::repeatedString ("x", 300), juce::String::repeatedString ("x", 300) },
        { juce::String::repeatedString (wide, 300), juce::String::repeatedString (wide, 300) },
        { "top\n" + a250 + b250 + "\nend",
          "top\n" + a250.substring (0, 120) + " [... 260 characters left out ...] " + b250.substring (130) + "\nend" },
        { juce::String::repeatedString (wide, 301),
          juce::String::repeatedString (wide, 120) + " [... 61 characters left out ...] " + juce::String::repeatedString (wide, 120) },
    };
    for (const auto& c : cases)
        EXPECT_EQ (MShownText::shortenLongLines (c.text), c.shown) << c.text;
}

// Destroying things the job still uses would be the danger of returning early, so runThread() has
// to wait for the job itself and not just for the click on Cancel.
TEST_F (PagesTest, CancelWaitsForTheWorkerToEndItsLine)
{
    ThreadWithProgressWindowEx window;
    // Atomic because the job sets it on the worker thread while the test reads it on its own.
    std::atomic<bool> lineFinished { false };

    // Cancel as soon as the progress window is up; the job then still finishes the line it is on.
    juce::MessageManager::callAsync ([&window]
    {
        waitFor ([&window] { return window.getAlertWindow().isCurrentlyModal (false); });
        window.getAlertWindow().triggerButtonClick (TRANS ("Cancel"));
    });
    const bool completed = window.runThread ([&lineFinished] (MUninstallWorker::Progress& progress)
    {
        while (! progress.shouldCancel())
            juce::Thread::sleep (5);
        // Long enough that a runThread() returning right at the Cancel would be caught with
        // lineFinished still false.
        juce::Thread::sleep (300);   // the rest of a slow file operation
        lineFinished = true;
    });

    EXPECT_FALSE (completed);
    EXPECT_TRUE (lineFinished) << "runThread returned before the job had ended";
    EXPECT_FALSE (window.getAlertWindow().isVisible());
}

TEST_F (PagesTest, AJobThatEndsOnItsOwnCompletes)
{
    ThreadWithProgressWindowEx window;
    // A plain bool will do, as it is read only after runThread() has returned and the job has
    // ended.
    bool ran = false;
    EXPECT_TRUE (window.runThread ([&ran] (MUninstallWorker::Progress& progress) { progress.setProgress (1.0); ran = true; }));
    EXPECT_TRUE (ran);
}
