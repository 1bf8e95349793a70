/*
 * Runs the uninstall between two pages that fill the same area. A press on the start page goes
 * through nextStepPressed, for the last product by way of the data folder question, to
 * startUninstall. That blocks in the worker's modal loop and then writes the outcome to the finish
 * page. closePressed acts on what startUninstall left behind: the folder fields of the finish page
 * and runCompleted.
 */
#include "MainContentComponent.h"

#include "MSelfRemoval.h"
#include "MShownText.h"
#include "MUninstallPlaces.h"
#include "platform/MUserMessages.h"

MainContentComponent::Actions MainContentComponent::Actions::real()
{
    Actions a;
    a.quit = [] (int exitCode)
    {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
        {
            // The status has to be in place before quit, which starts the shutdown that ends the
            // program with it.
            app->setApplicationReturnValue (exitCode);
            app->quit();
        }
    };
    a.removeSelf = [] (const juce::String& folder)
    {
        MSelfRemoval::removeAfterClose (MUninstallPlaces::ownExecutablePath(), folder);
    };
    return a;
}

MainContentComponent::MainContentComponent (const MStartCheck::Result& check, Actions actionsIn)
    : plan (check.plan), actions (std::move (actionsIn)), start (check), worker (this)
{
    addAndMakeVisible (start);
    addChildComponent (finished);
    start.onNextStep = [this] { nextStepPressed(); };
    finished.onClose = [this] { closePressed(); };
    setSize (600, 520);
}

MainContentComponent::~MainContentComponent() = default;

void MainContentComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffeeddff));
}

void MainContentComponent::resized()
{
    start.setBounds (getLocalBounds());
    finished.setBounds (getLocalBounds());
}

// The order of the checks matters: a start page that can't proceed closes the program without
// asking for the tick, and a missing tick stops the run before any question about the data folder.
void MainContentComponent::nextStepPressed()
{
    if (! start.canProceed)
    {
        actions.quit (1);
        return;
    }
    if (! start.isListChecked())
    {
        MUserMessages::show ("Check The List!",
                             "Please, check the list of files and folders above and click the toggle button above. "
                             "Be sure that the list has no root folders such as c:\\ or anything wrong.");
        return;
    }
    if (start.lastProduct)
        askAboutDataFolder();
    else
        startUninstall();
}

void MainContentComponent::askAboutDataFolder()
{
    auto* box = new juce::AlertWindow ("Remove Mirvo Engine Data Folder?",
                                       "This is the last Mirvo Product, should the following Mirvo Engine Data Folder "
                                       "be removed too? Keep in mind that it will also delete any user/custom files in "
                                       "the process.\n" + start.dataPath,
                                       juce::MessageBoxIconType::NoIcon, this);
    box->addComboBox ("combo", { "KEEP Mirvo Engine Data Folder", "REMOVE Mirvo Engine Data Folder" });
    box->addButton ("Continue", 1, juce::KeyPress (juce::KeyPress::returnKey));

    // The answer arrives after this method has returned, when the component or the box may already
    // be gone. Safe pointers turn null then, where plain ones would dangle.
    juce::Component::SafePointer<MainContentComponent> self (this);
    juce::Component::SafePointer<juce::AlertWindow> safeBox (box);
    box->enterModalState (true, juce::ModalCallbackFunction::create ([self, safeBox] (int)
    {
        if (self == nullptr)
            return;
        auto* combo = safeBox != nullptr ? safeBox->getComboBoxComponent ("combo") : nullptr;
        // Item 1 is REMOVE. Without a combo box to read, the flag becomes false and the data
        // folder is kept.
        self->removeDataFolder = combo != nullptr && combo->getSelectedItemIndex() == 1;
        // Not from inside the modal manager's callback: the run has a modal loop of its own.
        juce::MessageManager::callAsync ([self] { if (self != nullptr) self->startUninstall(); });
    }), true);
}

void MainContentComponent::startUninstall()
{
    start.setVisible (false);
    finished.setVisible (true);
    finished.setText (plan.productName + " Uninstalling");

    auto& run = worker.worker;
    run.setPlan (plan);
    run.removeDataFolder = removeDataFolder;
    // Blocks until the job has ended but goes on dispatching messages, so the finish page set up
    // above gets painted meanwhile. The result is false after Cancel and also when the application
    // quits during the run.
    const bool completed = worker.runThread();
    run.log.close();

    // An error outranks the result of runThread: a run that stopped with errorText set was not
    // cancelled, so completed can be true here.
    if (run.errorText.isNotEmpty())
    {
        finished.setText (run.errorText);
        MUserMessages::show ("Error!", MShownText::shortenLongLines (run.errorText), MUserMessages::Icon::warning);
    }
    else
    {
        const auto lines = run.log.readBack();
        if (completed)
        {
            finished.setText ("> Uninstall completed\n\n" + lines);
            MUserMessages::show ("Finished", "Uninstall Completed", MUserMessages::Icon::info);
        }
        else
        {
            finished.setText ("> Uninstall canceled by user!\n\n" + lines + "\n\n> Uninstall canceled by user!");
            MUserMessages::show ("Canceled!", "Uninstaller Canceled by User!", MUserMessages::Icon::warning);
        }
        run.log.remove();
    }

    // Both conditions are needed, since completed alone says no more than that nobody cancelled.
    // This becomes exit code 0 or 1 in closePressed.
    runCompleted = completed && run.errorText.isEmpty();
    // The button shows before the two fields below are set, but a click is handled on this same
    // thread after the method returns, so closePressed finds them filled.
    finished.showCloseButton();
    finished.folderToRemove = plan.dataPath;
    finished.removeFolderAfterExit = removeDataFolder;
}

void MainContentComponent::closePressed()
{
    // Asked for before quit, while the program still runs. An empty string means that no folder is
    // to go, even though folderToRemove holds the data path after each run.
    actions.removeSelf (finished.removeFolderAfterExit ? finished.folderToRemove : juce::String());
    // A script or package manager that runs the uninstaller learns from the status whether it did its work.
    actions.quit (runCompleted ? 0 : 1);
}
