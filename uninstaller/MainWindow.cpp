/*
 * Builds the content from the result of the start check, so the check has finished before the
 * window appears. Closing the window takes the same way out as a quit request from the system.
 */
#include "MainWindow.h"

#include "MainContentComponent.h"

MainWindow::MainWindow (const juce::String& productName)
    : juce::DocumentWindow ("Mirvo Installer", juce::Colour (0xff3b3b3b), juce::DocumentWindow::allButtons)
{
    setUsingNativeTitleBar (true);
    setContentOwned (new MainContentComponent (MStartCheck::run (productName), MainContentComponent::Actions::real()),
                     true);
    // Uses the size the window has just taken from its content, so it must follow setContentOwned.
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

void MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
