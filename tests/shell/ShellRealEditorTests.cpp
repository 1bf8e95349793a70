// The shell's editor in this process on the real engine and the installed default data folder: the engine's
// own editor arrives as frames, and a click on one of its knobs, given at the shell's zoom, changes the
// parameter in the engine and comes back to the host as a parameter change. A damaged data folder's text
// arrives the same way.
#include "RealEngineShell.h"
#include "TandemCoreAudioProcessorEditor.h"

#include <gtest/gtest.h>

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
    HostListener host;
    parameter->addListener (&host);

    // A click toggles the switch; the engine's editor may still be settling, so the click is given again
    // until the engine reports the change.
    using M = juce::ModifierKeys;
    const auto at = (limiterCentre + juce::Point<float> ((float) frame, (float) frame)) * (float) zoom;
    juce::int64 lastClick = 0;
    const bool reached = ShellTestSetup::waitFor ([&] {
        if (host.values.empty() && juce::Time::currentTimeMillis() - lastClick > 3000)
        {
            editor->mouseDown (mouseAt (*editor, at, M (M::leftButtonModifier)));
            editor->mouseUp (mouseAt (*editor, at, M()));
            lastClick = juce::Time::currentTimeMillis();
        }
        runBlock();
        return ! host.values.empty();
    }, linkTimeOutMs);
    parameter->removeListener (&host);

    ASSERT_TRUE (reached) << "no change of the limiter switch came back";
    EXPECT_TRUE (host.values.back() == 0.0f || host.values.back() == 1.0f) << host.values.back();
    EXPECT_NE (host.values.back(), before);
    EXPECT_EQ (parameter->getValue(), host.values.back());

    editor.reset();
}

TEST (ShellWithRealEngineEditor, ADataFolderWithoutWavebanksShowsTheEnginesTextInPlaceOfLoading)
{
    // The engine starts at the shell's first tick, in the first wait.
    RealEngineShell rig;
    auto& shell = *rig.shell;
    auto runBlock = [&] { rig.runBlock(); };
    // The mirrored folder links to the stage's: the link goes, the stage's folder stays.
    const auto wavebanks = rig.setup.data.getChildFile ("Mirvo TQ/Wavebanks");
    ASSERT_TRUE (wavebanks.isSymbolicLink());
    ASSERT_TRUE (wavebanks.deleteFile());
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
