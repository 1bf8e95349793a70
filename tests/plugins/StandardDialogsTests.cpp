// The real dialogs behind the table: JUCE windows, answered here through the modal component manager.
#include "plugins/table/MPluginListDialogs.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

namespace
{
    // Index 0 is the frontmost modal component. The result is null when nothing is modal or when
    // that component is not an alert window.
    juce::AlertWindow* topAlertWindow()
    {
        auto* manager = juce::ModalComponentManager::getInstance();
        return manager->getNumModalComponents() > 0
                   ? dynamic_cast<juce::AlertWindow*> (manager->getModalComponent (0)) : nullptr;
    }

    juce::StringArray buttonTexts (juce::AlertWindow& w)
    {
        juce::StringArray texts;
        for (auto* child : w.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                texts.add (button->getButtonText());
        return texts;
    }
}

TEST (StandardDialogs, EditTextsGivesTheFieldsOnOkAndNothingOnCancel)
{
    auto dialogs = MPluginListDialogs::standard();

    for (int answer : { 1, 0 })
    {
        // The outer optional tells whether the callback has run, the inner one whether the user
        // accepted. A cancelled dialog thus gives a set outer value with an empty inner one.
        std::optional<std::optional<juce::StringArray>> got;
        dialogs.editTexts ("Edit Custom Name", {}, { "Normal: ", "Short: " }, { "A", "B" },
                           [&] (auto texts) { got = texts; });

        auto* window = topAlertWindow();
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getName(), "Edit Custom Name");
        EXPECT_EQ (buttonTexts (*window), juce::StringArray ("OK", "CANCEL"));
        EXPECT_EQ (window->getTextEditorContents ("Value2"), "B");
        // Only the first field is edited, so OK must return "Changed" with the untouched "B", and
        // cancelling must drop the edit.
        window->getTextEditor ("Value1")->setText ("Changed");
        window->exitModalState (answer);
        // Leaving the modal state only posts the result, so the callback comes later from the
        // message loop. It writes to a local by reference and therefore has to arrive before the
        // round ends.
        ASSERT_TRUE (waitFor ([&] { return got.has_value(); }));

        if (answer == 1)
            EXPECT_EQ (**got, juce::StringArray ("Changed", "B"));
        else
            EXPECT_FALSE (got->has_value());
    }

    // Closed windows also disappear later; waiting here keeps the next test from finding this one
    // on top.
    ASSERT_TRUE (waitFor ([] { return topAlertWindow() == nullptr; }));
}

TEST (StandardDialogs, TheFolderChooserGivesTheListOnScan)
{
    auto dialogs = MPluginListDialogs::standard();
    std::optional<std::optional<juce::FileSearchPath>> got;
    dialogs.chooseFolders ("Select folders", juce::FileSearchPath ("/usr/lib/vst;/opt/vst"),
                           [&] (auto folders) { got = folders; });

    auto* window = topAlertWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (buttonTexts (*window), juce::StringArray ("Scan", "Cancel"));
    EXPECT_TRUE (window->isAlwaysOnTop());
    window->exitModalState (1);
    ASSERT_TRUE (waitFor ([&] { return got.has_value(); }));
    ASSERT_TRUE (got->has_value());
    // The list was not edited, so Scan must hand back the folders it was given, compared in the
    // text form JUCE makes of them.
    EXPECT_EQ ((*got)->toString(), juce::FileSearchPath ("/usr/lib/vst;/opt/vst").toString());
}

TEST (StandardDialogs, OkCancelBoxUsesTheGivenOrTheFrameworksTexts)
{
    auto dialogs = MPluginListDialogs::standard();

    struct Case { juce::String ok; juce::StringArray buttons; int answer; bool result; };
    // An empty text for the first button leaves the wording to JUCE, hence "OK" in the second
    // case.
    for (auto& c : { Case { "Scan", { "Scan", "Cancel" }, 1, true }, Case { {}, { "OK", "Cancel" }, 0, false } })
    {
        std::optional<bool> got;
        dialogs.askOkCancel (juce::MessageBoxIconType::WarningIcon, "Plugin Scanning", "Sure?", c.ok, {},
                             [&] (bool ok) { got = ok; });

        auto* window = topAlertWindow();
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (buttonTexts (*window), c.buttons);
        window->exitModalState (c.answer);
        ASSERT_TRUE (waitFor ([&] { return got.has_value(); }));
        EXPECT_EQ (*got, c.result);
    }
}
