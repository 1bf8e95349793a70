/*
 * Shows the running removal and later its outcome, as told by its owner. Text comes in through
 * setText, and a press on the button goes out through onClose. The page acts on neither
 * folderToRemove nor removeFolderAfterExit; it just holds them for the owner.
 */
#include "finishedWindow.h"

#include "MShownText.h"
#include "MUninstallerLook.h"

finishedWindow::finishedWindow()
{
    MUninstallerLook::name (productVersionLabel, "productVersionLabel");
    productVersionLabel.setText ("... Removing ...", juce::dontSendNotification);
    productVersionLabel.setFont (juce::Font (15.0f, juce::Font::plain));
    productVersionLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (productVersionLabel);

    MUninstallerLook::name (textEditor, "textEditor");
    MUninstallerLook::styleTextEditor (textEditor);
    addAndMakeVisible (textEditor);

    MUninstallerLook::name (exitButton, "exitButton");
    exitButton.setButtonText ("Close");
    MUninstallerLook::styleButton (exitButton);
    exitButton.onClick = [this] { if (onClose) onClose(); };
    // Added hidden, unlike the other controls, so the page can't be closed before showCloseButton
    // is called.
    addChildComponent (exitButton);
}

void finishedWindow::setText (const juce::String& text)
{
    textEditor.setText (MShownText::shortenLongLines (text), false);
}

void finishedWindow::showCloseButton()
{
    exitButton.setVisible (true);
}

void finishedWindow::paint (juce::Graphics& g)
{
    // The panel leaves a margin of 10 pixels around the editor placed in resized: 22 + 10 = 32 and
    // 198 + 10 = 208. Move both together.
    MUninstallerLook::paintPage (g, { { 22, 198, 556, 228 } }, { 223, 18, 169, 126 });
}

void finishedWindow::resized()
{
    productVersionLabel.setBounds (232, 151, 160, 24);
    textEditor.setBounds (32, 208, 536, 208);
    exitButton.setBounds (232, 456, 152, 24);
}
