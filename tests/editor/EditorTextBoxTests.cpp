// The editor's text box as a real modal window on the test display: what it shows, and that its field's text
// comes back only through its OK button.
#include "editor/MEditorDialogs.h"

#include <gtest/gtest.h>

namespace
{
    struct Typed
    {
        juce::String title, initial, message;
        juce::StringArray buttons;
    };

    /** Shows the box while a posted call types text into its field and closes it with result. */
    std::optional<juce::String> typeInto (const juce::String& text, int result, Typed& seen)
    {
        juce::MessageManager::callAsync ([&seen, text, result] {
            auto* box = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
            if (box == nullptr)
                return;
            seen.title = box->getName();
            seen.message = box->getProperties()[MEditorDialogs::messageProperty].toString();
            for (auto* child : box->getChildren())
                if (auto* button = dynamic_cast<juce::TextButton*> (child))
                    seen.buttons.add (button->getButtonText());
            if (auto* field = box->getTextEditor ("Value"))
            {
                seen.initial = field->getText();
                field->setText (text);
            }
            box->exitModalState (result);
        });
        return MEditorDialogs::askText ("Type the value", "Min: 0.0 / Max: 99999", "Value", "Value: ", "440.0000", "OK");
    }
}

TEST (EditorTextBox, GivesItsFieldOnOkAndNothingOtherwise)
{
    MEditorDialogs::setRunner ({});
    struct Case { int result; std::optional<juce::String> expected; };
    for (const auto& c : { Case { 1, juce::String ("12.5") }, Case { 0, std::nullopt } })
    {
        Typed seen;
        EXPECT_EQ (typeInto ("12.5", c.result, seen), c.expected) << c.result;
        EXPECT_EQ (seen.title, "Type the value");
        EXPECT_EQ (seen.message, "Min: 0.0 / Max: 99999");
        EXPECT_EQ (seen.initial, "440.0000");
        EXPECT_EQ (seen.buttons, juce::StringArray ({ "OK", "Cancel" }));
    }
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}
