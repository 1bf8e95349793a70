// A damaged data folder as the engine meets it: the editor in its error state, inside a window the remote
// editor host renders and replays input on. The text must reach a frame and a click must locate the folder.
#include "editor/MEditorDialogs.h"
#include "editor/MirvoTqAudioProcessorEditor.h"
#include "engine/app/RemoteEditorHost.h"
#include "engine/processor/MirvoTqAudioProcessor.h"
#include "tests/support/DataFolderFixture.h"
#include "tests/support/ImagePixels.h"

#include <gtest/gtest.h>
#include <functional>

namespace
{
    int brightPixels (const juce::Image& image)
    {
        // The error text is near white on black, so counting bright pixels shows that text was
        // drawn without depending on the font.
        return countPixels (image, [] (juce::Colour c) { return c.getBrightness() > 0.9f; });
    }

    // Coordinates are narrowed to 16 bits, the width the event carries. The left button is set for
    // a release as well as for a press.
    RemoteInputEvent mouse (uint8_t type, int x, int y)
    {
        RemoteInputEvent e;
        e.type = type;
        e.x = (int16_t) x;
        e.y = (int16_t) y;
        e.buttonFlags = RemoteInputEvent::leftButton;
        return e;
    }
}

class EditorErrorState : public DataFolderFixture
{
protected:
    void TearDown() override
    {
        // Goes first because the runner refers to locals of the test body, which are already gone
        // here if an assertion ended the test early.
        MEditorDialogs::setRunner ({});
        DataFolderFixture::TearDown();
    }
};

TEST_F (EditorErrorState, EveryDamagedFolderShowsItsTextInAFrameAndAClickLocatesTheFolder)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File& product)> damage;
    };
    const auto garbage = [] (const char* name)
    {
        // Captures the pointer, not the characters, which is fine for the string literals passed
        // below.
        return [name] (const juce::File& product) {
            ASSERT_TRUE (product.getChildFile ("Skins/Default").getChildFile (name).replaceWithText ("not a picture"));
        };
    };
    const Case cases[] {
        { "no Wavebanks folder", [] (const juce::File& p) { ASSERT_TRUE (p.getChildFile ("Wavebanks").deleteRecursively()); } },
        { "no Default bank", [] (const juce::File& p) { ASSERT_TRUE (p.getChildFile ("Banks/Default.MirvoTQBank").deleteFile()); } },
        { "garbage Background.png", garbage ("Background.png") },
        { "garbage Knob0.png", garbage ("Knob0.png") },
    };

    const auto good = root.getChildFile ("located");
    // An empty Wavebanks folder is enough for the folder to be accepted when it is located, as the
    // message checked further down shows.
    ASSERT_TRUE (good.getChildFile ("Mirvo TQ/Wavebanks").createDirectory().wasOk());
    int folderNumber = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new folder for every case, so the damage of one cannot show up in the next.
        makeDataFolder ("Damaged " + juce::String (++folderNumber));
        c.damage (product);

        // Opened before the processor is created, and released after it at the end of the round.
        auto files = open();
        auto processor = MirvoTqAudioProcessor::createProcessor();
        ASSERT_TRUE (processor->isInert());

        // The caller owns the editor, and the pointer from the cast below just borrows it.
        std::unique_ptr<juce::AudioProcessorEditor> created (processor->createEditorIfNeeded());
        auto* editor = dynamic_cast<MirvoTqAudioProcessorEditor*> (created.get());
        ASSERT_NE (editor, nullptr);
        EXPECT_TRUE (editor->isTimerRunning()) << "the frames come from the timer";

        RemoteEditorHost host;
        juce::Component window;
        window.setSize (editor->getWidth(), editor->getHeight());
        window.addAndMakeVisible (editor);
        host.attach (window, *editor, juce::File());
        host.showFrames (true);   // the shell's editor is open

        // Called by hand because no message loop runs here. One tick is enough to draw the text
        // and have a frame ready.
        editor->timerCallback();
        const auto* frame = host.getReadyFrame();
        ASSERT_NE (frame, nullptr) << "the text was rendered for the shell";
        EXPECT_EQ (frame->getBounds(), juce::Rectangle<int> (0, 0, 600, 600));
        EXPECT_GT (brightPixels (*frame), 200) << "white text on black";
        // Marks the first frame as taken, so the one asked for after the click is a new one.
        host.frameSent();

        int asked = 0;
        MEditorDialogs::Runner runner;
        runner.folder = [&] (const juce::String&) { ++asked; return good; };
        MEditorDialogs::setRunner (runner);
        // Pushing only queues the events. The next tick replays them, and the press and release in
        // the middle of the 600 by 600 editor make one click.
        ASSERT_TRUE (host.pushInput (mouse (RemoteInputEvent::mouseDown, 300, 300)));
        ASSERT_TRUE (host.pushInput (mouse (RemoteInputEvent::mouseUp, 300, 300)));
        editor->timerCallback();

        // One request for the pair of events: neither the press nor the release may open a second
        // chooser.
        EXPECT_EQ (asked, 1);
        EXPECT_EQ (files->folder.getErrorMessage(), "Data Folder OK!\n\nPlease, restart the application to continue.");
        EXPECT_EQ (MirvoDataFiles::getRegistryValue (MirvoDataFiles::registryKeyName, MirvoDataFiles::registryValueName),
                   good.getFullPathName());
        EXPECT_NE (host.getReadyFrame(), nullptr) << "the new text goes out too";
        EXPECT_TRUE (editor->isTimerRunning());

        MEditorDialogs::setRunner ({});
        // Taken down from the outside in: the editor leaves the window and the host lets go of
        // both before the editor is deleted, then the processor goes, and the files last.
        window.removeChildComponent (editor);
        host.detach();
        created.reset();
        processor.reset();
        files.reset();
    }
}
