// The shell's editor in this process on the real engine and the installed default data folder: the engine's
// own editor arrives as frames, and a click on one of its knobs, given at the shell's zoom, changes the
// parameter in the engine and comes back to the host as a parameter change. A damaged data folder's text
// arrives the same way. The engine's editor ticks only while the shell shows its frames (or asks for them),
// and shows frames and takes clicks again when the shell's editor opens again.
#include "RealEngineShell.h"
#include "shell/TandemCoreAudioProcessorEditor.h"
#include "tests/support/TestDesktop.h"

#include <gtest/gtest.h>
#include <chrono>
#include <thread>

namespace
{
    constexpr int linkTimeOutMs = 60000;

    // The limiter switch of zone 1 in the default skin: a two-frame knob at (570, 130), 22 x 22.
    constexpr int limiterParameter = 42;
    const juce::Point<float> limiterCentre { 581.0f, 141.0f };

    juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), p, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &c, &c, now, p, now, 1, false };
    }

    /** How often a thread of another process has gone to sleep so far (each time is one wake-up after it). */
    long sleepsOf (int pid, int tid)
    {
        const auto status = juce::File ("/proc/" + juce::String (pid) + "/task/" + juce::String (tid) + "/status")
                                .loadFileAsString();
        return status.fromFirstOccurrenceOf ("voluntary_ctxt_switches:", false, false).trim().getLargeIntValue();
    }

    /** What the host hears of one parameter. */
    struct HostListener : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int index, float value) override
        {
            if (index == limiterParameter)
                values.push_back (value);
        }
        void parameterGestureChanged (int, bool) override {}

        std::vector<float> values;   // the message thread only: blocks are run on it here
    };

    /** Clicks the limiter switch through the shell's editor until the host hears of a change: what the host
        heard (nothing when it never did). The engine's editor may still be settling, so the click is given
        again until the engine reports the change. */
    std::vector<float> clickTheLimiterSwitch (RealEngineShell& rig, TandemCoreAudioProcessorEditor& editor,
                                              juce::Point<float> at)
    {
        auto* parameter = rig.shell->getParameters()[limiterParameter];
        if (parameter == nullptr)
            return {};
        HostListener host;
        parameter->addListener (&host);
        using M = juce::ModifierKeys;
        juce::int64 lastClick = 0;
        rig.waitFor ([&] {
            if (host.values.empty() && juce::Time::currentTimeMillis() - lastClick > 3000)
            {
                editor.mouseDown (mouseAt (editor, at, M (M::leftButtonModifier)));
                editor.mouseUp (mouseAt (editor, at, M()));
                lastClick = juce::Time::currentTimeMillis();
            }
            return ! host.values.empty();
        }, linkTimeOutMs);
        parameter->removeListener (&host);
        return host.values;
    }
}

TEST (ShellWithRealEngineEditor, TheEnginesEditorTicksOnlyWhileItsFramesAreShown)
{
    // The framework watches the root window for other programs' windows, and the suite's display has many:
    // the engine's wake-ups are counted on a display of this test's own, which the engine inherits.
    if (! TestDesktop::canRun())
        GTEST_SKIP() << "needs Xvfb and openbox";
    ASSERT_NE (TestDesktop::get(), nullptr) << "the test's own X server did not start";

    RealEngineShell rig;
    auto& shell = *rig.shell;
    ASSERT_TRUE (rig.waitFor ([&] { return shell.isEngineReady(); }, linkTimeOutMs));
    const int engine = shell.getLink().process.getPid();
    ASSERT_GT (engine, 0);

    auto editor = std::unique_ptr<TandemCoreAudioProcessorEditor> (
        dynamic_cast<TandemCoreAudioProcessorEditor*> (shell.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (rig.waitFor ([&] { return editor->getEngineImage().getWidth() >= 1220; }, linkTimeOutMs));
    const int frame = (editor->getEngineImage().getWidth() - 1220) / 2;
    const auto switchAt = limiterCentre + juce::Point<float> ((float) frame, (float) frame);

    // A close while the editor stays open (what the shell sends to have the next frame whole after a broken
    // one): the frame requests that go on keep the engine's editor rendering. A program change shows.
    ASSERT_NE (shell.getCurrentProgram(), 3);
    for (int i = 0; i < 80; ++i)   // the engine's editor settles
    {
        rig.runBlock();
        ShellTestSetup::pump (25);
    }
    const auto before = editor->getEngineImage().createCopy();
    shell.getLink().sendCommand (EngineCommand::closeEditor);
    shell.setCurrentProgram (3);
    EXPECT_TRUE (rig.waitFor ([&] {
        const auto& now = editor->getEngineImage();
        for (int y = 0; y < now.getHeight(); y += 2)
            for (int x = 0; x < now.getWidth(); x += 2)
                if (now.getPixelAt (x, y) != before.getPixelAt (x, y))
                    return true;
        return false;
    }, linkTimeOutMs)) << "no frame showed the new program";

    // The shell's editor closed: the engine's message thread is left with its 25 ms watchdog (the editor's
    // timer ticking too wakes it half as often again, or more). A busy machine only delays the ticks.
    editor.reset();
    for (int i = 0; i < 40; ++i)   // the tick after the close
    {
        rig.runBlock();
        ShellTestSetup::pump (25);
    }
    const auto sleeps = sleepsOf (engine, engine);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for (std::chrono::seconds (3));
    const auto woke = sleepsOf (engine, engine) - sleeps;
    const auto ticks = (double) std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start).count() / 25.0;
    EXPECT_LT ((double) woke, 1.25 * ticks) << woke << " wake-ups in " << ticks << " watchdog ticks";

    // Opened again: frames come, and a click is replayed.
    editor.reset (dynamic_cast<TandemCoreAudioProcessorEditor*> (shell.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (rig.waitFor ([&] { return editor->getEngineImage().getWidth() >= 1220; }, linkTimeOutMs));
    EXPECT_FALSE (clickTheLimiterSwitch (rig, *editor, switchAt).empty()) << "no change of the limiter switch came back";
    editor.reset();
}

TEST (ShellWithRealEngineEditor, AKnobClickedAtTheZoomChangesTheEngineParameterAndReachesTheHost)
{
    RealEngineShell rig;
    auto& shell = *rig.shell;
    auto runBlock = [&] { rig.runBlock(); };
    ASSERT_TRUE (rig.waitFor ([&] { return shell.isEngineReady(); }, linkTimeOutMs));

    constexpr double zoom = 0.5;
    shell.getSettings()->setValue (TandemCoreAudioProcessorEditor::zoomKey, zoom);
    std::unique_ptr<TandemCoreAudioProcessorEditor> editor (
        dynamic_cast<TandemCoreAudioProcessorEditor*> (shell.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);

    // The engine's editor is the skin's width (1220) at its stored height (740), inside its window's frame.
    ASSERT_TRUE (ShellTestSetup::waitFor ([&] { runBlock(); return editor->getEngineImage().getWidth() >= 1220; },
                                          linkTimeOutMs));
    const int frame = (editor->getEngineImage().getWidth() - 1220) / 2;
    EXPECT_EQ (editor->getEngineImage().getHeight(), 740 + 2 * frame);
    editor->createComponentSnapshot (editor->getLocalBounds(), false);   // fits the editor to the zoom

    auto* parameter = shell.getParameters()[limiterParameter];
    ASSERT_NE (parameter, nullptr);
    for (int i = 0; i < 20; ++i)
        runBlock();
    const float before = parameter->getValue();

    // A click toggles the switch.
    const auto at = (limiterCentre + juce::Point<float> ((float) frame, (float) frame)) * (float) zoom;
    const auto heard = clickTheLimiterSwitch (rig, *editor, at);

    ASSERT_FALSE (heard.empty()) << "no change of the limiter switch came back";
    EXPECT_TRUE (heard.back() == 0.0f || heard.back() == 1.0f) << heard.back();
    EXPECT_NE (heard.back(), before);
    EXPECT_EQ (parameter->getValue(), heard.back());

    editor.reset();
}

TEST (ShellWithRealEngineEditor, ADataFolderWithoutWavebanksShowsTheEnginesTextInPlaceOfLoading)
{
    // The mirrored folder links to the stage's: the link goes, the stage's folder stays. The engine starts as
    // the shell is created, so the folder is changed before.
    RealEngineShell rig ([] (const juce::File& data)
    {
        const auto wavebanks = data.getChildFile ("Mirvo TQ/Wavebanks");
        ASSERT_TRUE (wavebanks.isSymbolicLink());
        ASSERT_TRUE (wavebanks.deleteFile());
    });
    auto& shell = *rig.shell;
    auto runBlock = [&] { rig.runBlock(); };
    ASSERT_TRUE (rig.waitFor ([&] { return shell.isEngineReady(); }, linkTimeOutMs));
    EXPECT_TRUE (shell.getStatusText().isEmpty()) << "the shell finds its engine: the engine finds the problem";

    std::unique_ptr<TandemCoreAudioProcessorEditor> editor (
        dynamic_cast<TandemCoreAudioProcessorEditor*> (shell.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);

    // The engine's error editor (600 x 600 inside its window's frame) arrives with its white text on black.
    ASSERT_TRUE (ShellTestSetup::waitFor ([&] {
        runBlock();
        const auto& image = editor->getEngineImage();
        if (image.getWidth() < 600 || image.getWidth() > 610)
            return false;
        int white = 0;
        for (int y = 0; y < image.getHeight(); y += 2)
            for (int x = 0; x < image.getWidth(); x += 2)
                white += image.getPixelAt (x, y).getBrightness() > 0.9f ? 1 : 0;
        return white > 50;
    }, linkTimeOutMs)) << "the shell still waits on the engine's first frame";

    editor.reset();
}
