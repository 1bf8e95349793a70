// The pages under a display: texts, bounds and the boxes shown through the framework's modal manager.
#include "tests/support/WaitFor.h"
#include "uninstaller/MainContentComponent.h"
#include "uninstaller/MUninstallerLook.h"
#include "UninstallTree.h"

#include <atomic>

namespace
{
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
            alert->exitModalState (0);
            waitFor ([alert] { return modalAlert() != alert; });
        }
    }

    template <typename T>
    T& child (juce::Component& page, const char* id)
    {
        auto* c = dynamic_cast<T*> (page.findChildWithID (id));
        if (c == nullptr)
            throw std::runtime_error (std::string ("no child ") + id);
        return *c;
    }

    class PagesTest : public UninstallTree
    {
    protected:
        void TearDown() override { dismissAll(); }

        std::unique_ptr<MainContentComponent> makeContent()
        {
            MainContentComponent::Actions actions;
            actions.quit = [this] { ++quits; };
            actions.removeSelf = [this] (const juce::String& folder) { removedSelf.add (folder); };
            auto content = std::make_unique<MainContentComponent> (MStartCheck::run (product), actions);
            content->addToDesktop (0);
            content->setVisible (true);
            return content;
        }

        int quits = 0;
        juce::StringArray removedSelf;
    };
}

TEST_F (PagesTest, TheStartPageShowsTheListWithItsControls)
{
    writeList ({ data + "/Mirvo TQ", data + "/Shared/Effects/One.so" });
    auto content = makeContent();
    auto& start = content->getStartPage();
    EXPECT_EQ (content->getBounds().withZeroOrigin(), juce::Rectangle<int> (0, 0, 600, 520));
    EXPECT_EQ (start.getBounds(), content->getLocalBounds());
    EXPECT_FALSE (content->getFinishPage().isVisible());

    auto& editor = child<juce::TextEditor> (start, "new text editor");
    EXPECT_EQ (editor.getText(), "This will completly remove Mirvo TQ from your system.  Below is a complete list of Files "
                                 "and Folders that this app will remove.\n\n" + data + "/Mirvo TQ\n" + data
                                 + "/Shared/Effects/One.so");
    EXPECT_TRUE (editor.isReadOnly());
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (56, 201, 496, 200));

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
    EXPECT_NE (image.getPixelAt (191 + 217 / 2 - 70, 18 + 165 / 2), MUninstallerLook::background);
}

TEST_F (PagesTest, UninstallWithoutTheTickOnlyAsksToCheckTheList)
{
    writeList ({ data + "/Mirvo TQ" });
    auto content = makeContent();
    const auto before = snapshot();   // the framework's caches in HOME are made by now

    child<juce::TextButton> (content->getStartPage(), "nextStep").triggerClick();
    ASSERT_TRUE (waitFor ([] { return modalAlert() != nullptr; }));
    EXPECT_EQ (modalAlert()->getName(), "Check The List!");
    EXPECT_EQ (modalAlert()->getNumButtons(), 1);
    EXPECT_TRUE (content->getStartPage().isVisible());
    EXPECT_FALSE (content->getFinishPage().isVisible());
    EXPECT_EQ (quits, 0);
    EXPECT_EQ (snapshot(), before);
}

TEST_F (PagesTest, AnErrorLeavesOnlyCloseWhichQuits)
{
    writeList ("/x\n", data, 3);
    auto content = makeContent();
    auto& start = content->getStartPage();
    EXPECT_EQ (child<juce::TextEditor> (start, "new text editor").getText(),
               "! ERROR !\n\nThe Uninstaller Data File Is The Wrong Size (was edited somehow?)");
    auto& button = child<juce::TextButton> (start, "nextStep");
    EXPECT_EQ (button.getButtonText(), "Close");
    button.triggerClick();
    ASSERT_TRUE (waitFor ([this] { return quits == 1; }));
    EXPECT_EQ (modalAlert(), nullptr);
}

TEST_F (PagesTest, TheLastProductAsksAboutTheDataFolderAndTheRunShowsItsLog)
{
    writeList ({ data + "/Mirvo TQ", data + "/Shared/Effects/One.so" });
    auto content = makeContent();
    ASSERT_TRUE (content->getStartPage().lastProduct);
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
    EXPECT_EQ (combo->getSelectedItemIndex(), 0);
    combo->setSelectedItemIndex (1);
    question->triggerButtonClick ("Continue");

    auto& finish = content->getFinishPage();
    auto& close = child<juce::TextButton> (finish, "exitButton");
    ASSERT_TRUE (waitFor ([&close] { return close.isVisible(); }));
    EXPECT_FALSE (content->getStartPage().isVisible());
    EXPECT_TRUE (content->getRemoveDataFolder());
    EXPECT_EQ (child<juce::Label> (finish, "productVersionLabel").getText(), "... Removing ...");
    EXPECT_EQ (close.getButtonText(), "Close");

    const auto text = child<juce::TextEditor> (finish, "textEditor").getText();
    EXPECT_TRUE (text.startsWith ("> Uninstall completed\n\n     Removed data folder: " + data + "/Mirvo TQ\n")) << text;
    EXPECT_TRUE (text.contains ("     Removed Mirvo Engine Data Folder: " + data + "/\n")) << text;
    EXPECT_TRUE (text.endsWith ("      Total number of files/folders removed: 2")) << text;
    EXPECT_FALSE (exists ("data"));
    EXPECT_FALSE (juce::File (content->getWorker().worker.log.getPath()).exists()) << "the log is deleted once shown";

    ASSERT_TRUE (waitFor ([] { return modalAlert() != nullptr && modalAlert()->getName() == "Finished"; }));
    dismissAll();

    close.triggerClick();
    ASSERT_TRUE (waitFor ([this] { return quits == 1; }));
    EXPECT_EQ (removedSelf, juce::StringArray ({ data + "/" }));
}

TEST_F (PagesTest, ARefusedRunShowsItsErrorOnTheFinishPage)
{
    writeList ({ data + "/Mirvo TQ" });
    auto content = makeContent();
    (temp / "tmp").deleteRecursively();   // no log can be made
    child<juce::ToggleButton> (content->getStartPage(), "chechList").setToggleState (true, juce::sendNotification);
    content->getStartPage().lastProduct = false;
    content->startUninstall();

    auto& finish = content->getFinishPage();
    EXPECT_EQ (child<juce::TextEditor> (finish, "textEditor").getText(),
               "! ERROR !\n\nCould not create or access the Data Folder!\n\nUninstall Failed!");
    EXPECT_TRUE (child<juce::TextButton> (finish, "exitButton").isVisible());
    EXPECT_TRUE (exists ("data/Mirvo TQ"));
    ASSERT_TRUE (waitFor ([] { return modalAlert() != nullptr && modalAlert()->getName() == "Error!"; }));
}

TEST_F (PagesTest, CancelWaitsForTheWorkerToEndItsLine)
{
    ThreadWithProgressWindowEx window;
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
    bool ran = false;
    EXPECT_TRUE (window.runThread ([&ran] (MUninstallWorker::Progress& progress) { progress.setProgress (1.0); ran = true; }));
    EXPECT_TRUE (ran);
}
