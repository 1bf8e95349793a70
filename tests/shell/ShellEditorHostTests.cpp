// The VST3 shell's editor in a host on an X display of the test's own, with the test engine (frame 320 x 200,
// input events logged, 400 x 250 after a double-click). The pointer is moved and clicked through the X server's
// test extension, so the events take the whole way a user's do: X server, the plug-in's window, the shell, the
// pipe. The display is the test's own so that no window of a test running beside it covers the point clicked.
#include "platform/MProductRegistry.h"
#include "ShellTestEngine.h"
#include "tests/support/ShellHost.h"
#include "tests/support/ShellTestSetup.h"
#include "tests/support/TestDesktop.h"

#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace
{
    juce::String lastSide (const char* name)   { return MProductRegistry::getValue ("Mirvo TQ", name); }

    /** A pointer of its own on the display. */
    struct FakePointer
    {
        FakePointer() : display (XOpenDisplay (nullptr)) {}
        ~FakePointer()   { if (display != nullptr) XCloseDisplay (display); }

        void click (juce::Point<int> screen, int clicks = 1)
        {
            XTestFakeMotionEvent (display, -1, screen.x, screen.y, CurrentTime);
            for (int i = 0; i < clicks; ++i)
            {
                XTestFakeButtonEvent (display, 1, True, CurrentTime);
                XTestFakeButtonEvent (display, 1, False, CurrentTime);
            }
            XSync (display, False);
        }

        Display* display;
    };
}

TEST (ShellEditorInHost, FramesClicksAtTheZoomAndANewSizeTakeTheWholeWay)
{
    auto* desktop = TestDesktop::get();
    if (desktop == nullptr)
        GTEST_SKIP() << "needs Xvfb";

    FakePointer pointer;
    ASSERT_NE (pointer.display, nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_TRUE (XTestQueryExtension (pointer.display, &event, &error, &major, &minor));

    ShellTestSetup setup ({ testEngine });
    // Not a first use (which may pick its own zoom), and the editor at half size.
    MProductRegistry::setValue ("Mirvo TQ", "LastW", "320");
    MProductRegistry::setValue ("Mirvo TQ", "LastH", "200");
    setup.data.getChildFile ("Mirvo TQ/Process/Process.xml")
        .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"Zoom\" val=\"0.5\"/>\n</PROPERTIES>\n");

    juce::String loadError;
    auto shell = ShellHost::load (ShellHost::Format::vst3, 48000.0, 512, loadError);
    ASSERT_NE (shell, nullptr) << loadError;
    ASSERT_TRUE (ShellTestSetup::waitFor ([&] { return ShellHost::allEqual (ShellHost::process (*shell, 64, 0.2f), 0.1f); },
                                          linkTimeOutMs));

    std::unique_ptr<juce::AudioProcessorEditor> editor (shell->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->setTopLeftPosition (40, 30);
    editor->addToDesktop (0);
    editor->setVisible (true);

    ASSERT_TRUE (ShellTestSetup::waitFor ([&] { return setup.logHas ("frame 320x200"); }, linkTimeOutMs));
    ASSERT_TRUE (ShellTestSetup::waitFor ([&] { return editor->getWidth() == 160 && editor->getHeight() == 100; }, linkTimeOutMs))
        << editor->getWidth() << " x " << editor->getHeight();
    EXPECT_TRUE (setup.logHas ("openEditor"));

    const auto origin = editor->getScreenPosition();
    pointer.click (origin + juce::Point<int> (100, 50));
    EXPECT_TRUE (ShellTestSetup::waitFor ([&] { return setup.logHas ("input 0 200 100 1 0"); }, linkTimeOutMs))
        << setup.logLines().joinIntoString ("\n");
    // The release follows on its own time: on a loaded machine it may come well after the press.
    EXPECT_TRUE (ShellTestSetup::waitFor ([&] { return setup.logHas ("input 1 200 100 "); }, linkTimeOutMs));

    // A double-click makes the engine's editor larger: the shell stores the new size and follows it.
    // Two clicks count as one double-click only when they arrive close enough: tried again until one did.
    juce::int64 lastTry = 0;
    EXPECT_TRUE (ShellTestSetup::waitFor ([&] {
        if (! setup.logHas ("input 5 ") && juce::Time::currentTimeMillis() - lastTry > 2000)
        {
            pointer.click (origin + juce::Point<int> (60, 40), 2);
            lastTry = juce::Time::currentTimeMillis();
        }
        return lastSide ("LastW") == "400" && lastSide ("LastH") == "250";
    }, linkTimeOutMs));
    EXPECT_TRUE (ShellTestSetup::waitFor ([&] { return editor->getWidth() == 200 && editor->getHeight() == 125; }, linkTimeOutMs))
        << editor->getWidth() << " x " << editor->getHeight();

    editor.reset();
    EXPECT_TRUE (ShellTestSetup::waitFor ([&] { return setup.logHas ("closeEditor"); }, linkTimeOutMs));
    shell->releaseResources();
    shell.reset();
}
