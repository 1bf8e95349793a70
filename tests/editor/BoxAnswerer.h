#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

/** Answers every modal box that opens while it lives with one result, through the modal manager (the boxes
    are real windows on the test display), and keeps each box's title and button texts. */
struct BoxAnswerer : juce::Timer
{
    explicit BoxAnswerer (int answer = 1) : result (answer)   { startTimer (5); }

    void timerCallback() override
    {
        auto* box = juce::ModalComponentManager::getInstance()->getModalComponent (0);
        if (box == nullptr)
            return;
        titles.add (box->getName());
        juce::StringArray texts;
        for (auto* child : box->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                texts.add (button->getButtonText());
        buttons.push_back (texts);
        box->exitModalState (result);
    }

    int result;
    juce::StringArray titles;
    std::vector<juce::StringArray> buttons;   // per box, in the order of titles
};
