/*
 * Presents the result of the start check and passes the button press on to its owner. The page
 * doesn't enforce the tick or canProceed itself: the owner reads both when onNextStep fires.
 */
#include "startupText.h"

#include "MShownText.h"
#include "MUninstallerLook.h"

// Copies what the owner asks for later, so the check result needn't outlive the constructor.
startupText::startupText (const MStartCheck::Result& check)
    : canProceed (check.canProceed), lastProduct (check.lastProduct), dataPath (check.plan.dataPath)
{
    MUninstallerLook::name (textEditor, "new text editor");
    MUninstallerLook::styleTextEditor (textEditor);
    textEditor.setReadOnly (true);
    // Background and outline are transparent so that the inner panel drawn by paintPage shows
    // behind the text.
    textEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    textEditor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    textEditor.setText (MShownText::shortenLongLines (check.text), false);
    addAndMakeVisible (textEditor);

    MUninstallerLook::name (chechList, "chechList");
    chechList.setButtonText ("I have checked the list of files above");
    addAndMakeVisible (chechList);

    MUninstallerLook::name (nextStep, "nextStep");
    nextStep.setButtonText (check.buttonText);
    MUninstallerLook::styleButton (nextStep);
    nextStep.onClick = [this] { if (onNextStep) onNextStep(); };
    addAndMakeVisible (nextStep);
}

void startupText::paint (juce::Graphics& g)
{
    // The second panel lies inside the first, and the editor from resized inside the second: left
    // edges at 40, 50 and 56, top edges at 190, 196 and 201.
    MUninstallerLook::paintPage (g, { { 40, 190, 528, 222 }, { 50, 196, 508, 210 } }, { 191, 18, 217, 165 });
}

void startupText::resized()
{
    textEditor.setBounds (56, 201, 496, 200);
    chechList.setBounds (173, 435, 288, 24);
    nextStep.setBounds (232, 503, 152, 24);
}
