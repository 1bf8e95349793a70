// What the editor shows while the pointer is elsewhere (the value label and hover end when the shell's pointer
// leaves, a box opens or the knob goes) and where its boxes open: over the window the user clicked in, a real
// window on the test display, also after it moved.
#include "PanelFixture.h"
#include "editor/MEditorDialogs.h"
#include "editor/MirvoKnob.h"
#include "engine/app/RemoteEditorHost.h"
#include "platform/MUserMessages.h"
#include "platform/MWindowUnderPointer.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

namespace
{
    /** Answers every modal box with OK and keeps where each was on the screen and what ran when it opened. */
    struct BoxWatcher : juce::Timer
    {
        BoxWatcher()   { startTimer (5); }

        void timerCallback() override
        {
            auto* box = juce::ModalComponentManager::getInstance()->getModalComponent (0);
            if (box == nullptr)
                return;
            bounds.push_back (box->getScreenBounds());
            if (onBox)
                onBox();
            box->exitModalState (1);
        }

        std::vector<juce::Rectangle<int>> bounds;
        std::function<void()> onBox;
    };

    RemoteInputEvent shellInput (RemoteInputEvent::Type type, juce::Point<int> at)
    {
        RemoteInputEvent e;
        e.type = type;
        e.x = (int16_t) at.x;
        e.y = (int16_t) at.y;
        e.buttonFlags = type == RemoteInputEvent::mouseDown ? RemoteInputEvent::leftButton : 0;
        return e;
    }
}

/** The panel fixture's editor in a window without a peer, as the engine holds it, with a remote host. */
class EditorHover : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        files->settings.mainSettings->setValue ("Ask Confirm Box", true);
        window.setSize (editor->getWidth(), editor->getHeight());
        window.addAndMakeVisible (*editor);
        host.attach (window, *editor, juce::File());
        host.showFrames (true);
    }

    void TearDown() override
    {
        host.detach();
        window.removeChildComponent (editor.get());
        PanelFixture::TearDown();
    }

    /** Replays what the shell sent, as the editor's timer does. */
    void replay (std::initializer_list<RemoteInputEvent> events)
    {
        for (const auto& e : events)
            ASSERT_TRUE (host.pushInput (e));
        host.replayInput();
        host.frameSent();
    }

    /** A zone knob that shows the value label under the pointer, and its centre in the window. */
    MirvoKnob& labelledKnob (juce::Point<int>& centre)
    {
        for (auto* knob : editor->zoneKnobs[0])
        {
            knob->mouseEnter (KnobFixture::event (*knob, {}));
            const bool shows = editor->valueLabel->isVisible();
            knob->mouseExit (KnobFixture::event (*knob, {}));
            if (shows)
            {
                centre = window.getLocalPoint (knob, knob->getLocalBounds().getCentre());
                return *knob;
            }
        }
        ADD_FAILURE() << "no knob shows the value label";
        return *editor->zoneKnobs[0][0];
    }

    juce::Component window;
    RemoteEditorHost host;
};

TEST_F (EditorHover, TheValueLabelGoesWhenThePointerLeavesTheShellsWindowABoxOpensOrItsKnobGoes)
{
    juce::Point<int> at;
    labelledKnob (at);
    auto& label = *editor->valueLabel;
    const auto over = shellInput (RemoteInputEvent::mouseMove, at);

    replay ({ over });
    ASSERT_TRUE (label.isVisible());
    replay ({ shellInput (RemoteInputEvent::mouseExit, at) });
    EXPECT_FALSE (label.isVisible()) << "the pointer went to the window's title bar, or a window came over it";

    replay ({ over });
    ASSERT_TRUE (label.isVisible());
    BoxWatcher boxes;
    bool shownWithTheBox = true;
    boxes.onBox = [&] { shownWithTheBox = label.isVisible(); };
    EXPECT_TRUE (editor->askConfirmation ("Remove Effects"));
    ASSERT_EQ (boxes.bounds.size(), 1u);
    EXPECT_FALSE (shownWithTheBox) << "gone while the box is open";
    EXPECT_FALSE (label.isVisible());

    replay ({ over });
    ASSERT_TRUE (label.isVisible());
    rebuild();
    EXPECT_FALSE (label.isVisible()) << "its knob was rebuilt without ever being left";
}

TEST_F (EditorHover, BoxesOpenCentredOverTheWindowTheUserClickedInAlsoAfterItMoved)
{
    if (! MUserMessages::canShowWindows())
        GTEST_SKIP() << "needs the test display";

    // The shell's window, another process's in the engine: here a bare window of the test's own.
    juce::Component shell;
    shell.setOpaque (true);
    shell.addToDesktop (0);
    host.findShownWindow = MWindowUnderPointer::find;

    // The pointer away from the middle of the screen, where the boxes of other tests sharing the display open.
    for (const auto position : { juce::Point<int> (40, 60), juce::Point<int> (700, 420) })
    {
        shell.setBounds ({ position.x, position.y, 400, 300 });
        shell.setVisible (true);
        juce::Desktop::setMousePosition (shell.getScreenBounds().getCentre() + juce::Point<int> (150, 100));

        // The click on an empty part of the skin, as the shell sends it, once the window is on the screen under
        // the pointer (and no other test's window is in front of it).
        EXPECT_TRUE (waitFor ([&] {
            replay ({ shellInput (RemoteInputEvent::mouseDown, { 5, 5 }), shellInput (RemoteInputEvent::mouseUp, { 5, 5 }) });
            return host.getShownWindowBounds() == shell.getScreenBounds();
        })) << position.toString();

        // The box a command asks then.
        BoxWatcher boxes;
        EXPECT_TRUE (editor->askConfirmation ("Are You Sure?"));
        ASSERT_EQ (boxes.bounds.size(), 1u);
        EXPECT_LE (boxes.bounds[0].getCentre().getDistanceFrom (shell.getScreenBounds().getCentre()), 1)
            << boxes.bounds[0].toString() << " over " << shell.getScreenBounds().toString();
    }

    // Over the bare desktop there is no window to find: a press there keeps the window found before.
    const auto before = host.getShownWindowBounds();
    shell.setVisible (false);
    EXPECT_TRUE (waitFor ([] { return ! MWindowUnderPointer::find().has_value(); }));
    replay ({ shellInput (RemoteInputEvent::mouseDown, { 5, 5 }), shellInput (RemoteInputEvent::mouseUp, { 5, 5 }) });
    EXPECT_EQ (host.getShownWindowBounds(), before);
}
