// Frames from the editor host to the image pipe: the whole window painted, only changed rows sent, the
// previous frame reset by a closed shell editor and by a resize; the row comparison against its reference;
// the hidden window holding the processor's editor.
#include "EditorFixture.h"
#include "engine/app/FrameDiff.h"
#include "engine/app/MPluginWindow.h"
#include "engine/app/MThreadED.h"
#include "engine/link/FrameDecoder.h"
#include "engine/link/FrameSources.h"
#include "tests/support/ImagePixels.h"
#include "tests/support/SilentAudioProcessor.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
    /** The shell's side: decodes replies into its own image, and says which rows came. */
    struct ShellImage : FrameDecoder::Sink
    {
        juce::Image image;
        std::vector<int> rows;

        void frameStarts (int w, int h) override
        {
            if (image.getWidth() != w || image.getHeight() != h)
                image = juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
            rows.clear();
        }

        uint8_t* rowPixels (int index) override
        {
            rows.push_back (index);
            juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
            return data.getLinePointer (index);
        }

        FrameDecoder::Outcome receive (const std::vector<uint8_t>& reply)
        {
            MemoryFrameSource source (reply.data(), reply.size());
            FrameDecoder decoder;
            const auto outcome = decoder.read (source, *this);
            EXPECT_EQ (source.getRemaining(), 0u);
            return outcome;
        }
    };

    std::vector<int> range (int first, int end)
    {
        std::vector<int> v;
        for (int i = first; i < end; ++i)
            v.push_back (i);
        return v;
    }

    struct FrameRig
    {
        EditorTree tree;
        EngineChannel unusedPipe;
        MThreadED server { unusedPipe, tree.host };
        ShellImage shell;
        std::vector<uint8_t> reply;

        FrameRig()
        {
            tree.window.fill = juce::Colours::black;
            tree.panel.fill = juce::Colours::darkblue;
            tree.knobA.fill = juce::Colours::orange;
        }

        /** One editor tick and one frame request. */
        FrameDecoder::Outcome tick()
        {
            tree.host.replayInput();
            server.buildReply (reply);
            return shell.receive (reply);
        }
    };
}

TEST (EditorFrames, OnlyRowsThatDifferFromTheLastFrameSentGo)
{
    FrameRig rig;

    ASSERT_EQ (rig.tick(), FrameDecoder::Outcome::frame);
    EXPECT_EQ (rig.shell.rows, range (0, 300)) << "first frame: every row that is not all zero";
    const auto* painted = rig.tree.host.getReadyFrame();
    EXPECT_EQ (painted, nullptr) << "taken by the image thread";

    ASSERT_EQ (rig.tick(), FrameDecoder::Outcome::frame);
    EXPECT_TRUE (rig.shell.rows.empty());
    EXPECT_EQ (rig.reply.size(), 8u) << "loading, width, height, terminator";

    // knobA covers rows 50 to 89 of the window. A component that changes asks to be repainted.
    rig.tree.knobA.fill = juce::Colours::green;
    rig.tree.knobA.repaint();
    ASSERT_EQ (rig.tick(), FrameDecoder::Outcome::frame);
    EXPECT_EQ (rig.shell.rows, range (50, 90));

    // The shell closed its editor: every row goes again, the opaque black ones too (the shell's new image
    // starts all zero, so a black row left out would show transparent).
    rig.server.forgetPreviousFrame();
    rig.shell.image.clear (rig.shell.image.getBounds());
    ASSERT_EQ (rig.tick(), FrameDecoder::Outcome::frame);
    EXPECT_EQ (rig.shell.rows, range (0, 300));

    // The shell's image matches a fresh paint of the window.
    juce::Image expected (juce::Image::ARGB, 400, 300, true, juce::SoftwareImageType());
    {
        juce::Graphics g (expected);
        rig.tree.window.paintEntireComponent (g, true);
    }
    EXPECT_TRUE (samePixels (rig.shell.image, expected));

    // A new size is compared with an all-zero image: every row goes, black ones too.
    rig.tree.window.setSize (400, 120);
    ASSERT_EQ (rig.tick(), FrameDecoder::Outcome::frame);
    EXPECT_EQ (rig.shell.rows, range (0, 120));
    EXPECT_EQ (rig.shell.image.getHeight(), 120);
}

TEST (EditorFrames, BetweenInputsAFramePaintsOnlyWhatAskedToBeRepaintedAndTheWholeWindowNowAndThen)
{
    FrameRig rig;
    ASSERT_EQ (rig.tick(), FrameDecoder::Outcome::frame);   // the first frame is whole

    // Changed without asking: not painted, not compared, until the whole window is painted again.
    rig.tree.knobB.fill = juce::Colours::red;
    ASSERT_EQ (rig.tick(), FrameDecoder::Outcome::frame);
    EXPECT_TRUE (rig.shell.rows.empty());
    EXPECT_EQ (rig.tree.host.getReadyRows(), juce::Range<int>());

    // knobA asks: it is painted and its rows (50 to 89) go; knobB beside it, which did not ask, keeps its
    // old pixels in them.
    rig.tree.knobA.fill = juce::Colours::green;
    rig.tree.knobA.repaint();
    ASSERT_EQ (rig.tick(), FrameDecoder::Outcome::frame);
    EXPECT_EQ (rig.shell.rows, range (50, 90));
    EXPECT_EQ (rig.shell.image.getPixelAt (75, 70), juce::Colours::green);
    EXPECT_NE (rig.shell.image.getPixelAt (165, 70), juce::Colours::red) << "knobB lies outside what was painted";

    // Input paints the whole window.
    rig.tree.send (RemoteInputEvent::mouseMove, 5, 5);
    ASSERT_EQ (rig.tick(), FrameDecoder::Outcome::frame);
    EXPECT_EQ (rig.shell.image.getPixelAt (165, 70), juce::Colours::red);

    // So does time: a change that never asks shows within a second.
    rig.tree.knobB.fill = juce::Colours::yellow;
    ASSERT_EQ (rig.tick(), FrameDecoder::Outcome::frame);
    EXPECT_EQ (rig.shell.image.getPixelAt (165, 70), juce::Colours::red);
    rig.tree.now += RemoteEditorHost::wholeFrameEveryMs;
    ASSERT_EQ (rig.tick(), FrameDecoder::Outcome::frame);
    EXPECT_EQ (rig.shell.image.getPixelAt (165, 70), juce::Colours::yellow);

    // The shell's image matches a fresh paint of the window.
    juce::Image expected (juce::Image::ARGB, 400, 300, true, juce::SoftwareImageType());
    {
        juce::Graphics g (expected);
        rig.tree.window.paintEntireComponent (g, true);
    }
    EXPECT_TRUE (samePixels (rig.shell.image, expected));
}

TEST (EditorFrames, NoFrameUntilOneIsRenderedOrWithoutAWindow)
{
    FrameRig rig;
    const std::vector<uint8_t> noFrame { 0x9c, 0xff, 0, 0 };

    rig.server.buildReply (rig.reply);
    EXPECT_EQ (rig.reply, noFrame) << "nothing rendered yet";

    rig.tree.host.replayInput();
    rig.server.buildReply (rig.reply);
    rig.server.buildReply (rig.reply);
    EXPECT_EQ (rig.reply, noFrame) << "the frame went with the first request";

    rig.tree.host.replayInput();
    rig.tree.host.detach();
    rig.server.buildReply (rig.reply);
    EXPECT_EQ (rig.reply, noFrame) << "no window";

    // A window too large for the shell is not rendered at all.
    EditorTree big;
    big.window.setSize (5000, 100);
    big.host.replayInput();
    EXPECT_EQ (big.host.getReadyFrame(), nullptr);
}

TEST (EditorFrames, RowComparisonMatchesTheByteByByteReference)
{
    std::mt19937 random (7);
    std::vector<uint8_t> a (300), b (300);

    for (size_t length : { 0, 1, 15, 16, 17, 31, 32, 33, 64, 100, 255, 300 })
    {
        for (auto& v : a)
            v = (uint8_t) random();
        b = a;
        ASSERT_FALSE (FrameDiff::rowDiffers (a.data(), b.data(), length)) << length;

        for (size_t at = 0; at < length; ++at)
        {
            b[at] ^= (uint8_t) (1u << (at % 8));
            for (size_t offset : { 0, 1, 3 })
            {
                if (offset > at)
                    continue;
                const auto n = length - offset;
                ASSERT_EQ (FrameDiff::rowDiffers (a.data() + offset, b.data() + offset, n),
                           FrameDiff::rowDiffersReference (a.data() + offset, b.data() + offset, n))
                    << length << " " << at << " " << offset;
                ASSERT_TRUE (FrameDiff::rowDiffers (a.data() + offset, b.data() + offset, n));
            }
            b[at] = a[at];
        }

        // A difference just past the end does not count.
        if (length < b.size())
        {
            b[length] ^= 0xff;
            EXPECT_FALSE (FrameDiff::rowDiffers (a.data(), b.data(), length)) << length;
            b[length] = a[length];
        }
    }
}

namespace
{
    struct FixtureEditor : public juce::AudioProcessorEditor
    {
        explicit FixtureEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (320, 240); }
        void paint (juce::Graphics& g) override   { g.fillAll (juce::Colours::teal); }
    };

    struct FixtureProcessor : SilentAudioProcessor
    {
        bool withEditor = true;
        juce::AudioProcessorEditor* createEditor() override   { return withEditor ? new FixtureEditor (*this) : nullptr; }
        bool hasEditor() const override   { return withEditor; }
    };
}

TEST (EditorWindow, HoldsWhateverEditorTheProcessorGives)
{
    RemoteEditorHost host;
    FixtureProcessor processor;

    {
        MPluginWindow window (processor, host, {});
        ASSERT_TRUE (window.holdsEditor());
        EXPECT_FALSE (window.isOnDesktop());
        EXPECT_FALSE (window.isVisible());
        EXPECT_EQ (window.getName(), "Mirvo TQ");
        const auto border = window.getContentComponentBorder();
        EXPECT_EQ (window.getWidth(), 320 + border.getLeftAndRight()) << "the window fits itself round the editor";
        EXPECT_EQ (window.getHeight(), 240 + border.getTopAndBottom());
        EXPECT_EQ (border.getTop(), border.getBottom()) << "no title bar";
        EXPECT_NE (processor.getActiveEditor(), nullptr);
        EXPECT_TRUE (host.isActive());

        host.replayInput();
        const auto* frame = host.getReadyFrame();
        ASSERT_NE (frame, nullptr);
        EXPECT_EQ (frame->getBounds(), window.getLocalBounds()) << "the whole window, border and all";
        EXPECT_EQ (frame->getPixelAt (160, 120), juce::Colours::teal);
        host.frameSent();
    }

    EXPECT_FALSE (host.isActive());
    EXPECT_EQ (processor.getActiveEditor(), nullptr) << "the editor went with the window";

    processor.withEditor = false;
    MPluginWindow empty (processor, host, {});
    EXPECT_FALSE (empty.holdsEditor());
    EXPECT_FALSE (host.isActive());
    EXPECT_EQ (empty.getWidth(), MPluginWindow::initialSize);
}

TEST (EditorWindow, StartUpPictureGoesOnlyAfterAResizeOnceTheEditorSettled)
{
    struct Case { const char* what; juce::uint32 resizeAfterMs; bool resize; bool removed; };
    const Case cases[] = {
        { "no resize", 7000, false, false },
        { "resized while settling", 2000, true, false },
        { "resized later", RemoteEditorHost::sizeWatchDelayMs + 1, true, true },
    };

    for (const auto& c : cases)
    {
        TempFolder folder;
        const auto picture = MPluginWindow::initScreenBeside (folder.get().getChildFile ("Mirvo TQ Process 64"));
        ASSERT_TRUE (picture.replaceWithText ("png"));

        RemoteEditorHost host;
        juce::uint32 now = 5000;
        host.clock = [&] { return now; };
        FixtureProcessor processor;

        {
            MPluginWindow window (processor, host, picture);
            host.replayInput();
            host.frameSent();

            now += c.resizeAfterMs;
            if (c.resize)
                processor.getActiveEditor()->setSize (500, 300);
            host.replayInput();
            host.frameSent();
            now += 10000;
            host.replayInput();

            EXPECT_EQ (host.hasSizeChanged(), c.removed) << c.what;
        }

        EXPECT_EQ (picture.existsAsFile(), ! c.removed) << c.what;
    }
}
