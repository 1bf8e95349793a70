// Value changes from another thread only flag a knob (no allocation there); the editor's timer repaints it
// on the message thread, and nothing reaches a knob that is gone. Needs the test display: the knobs sit in
// windows, so repaints become paints.
#include "PanelFixture.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/WaitFor.h"

#include <atomic>
#include <thread>

namespace
{
    struct PaintCountingKnob : MirvoKnob
    {
        using MirvoKnob::MirvoKnob;
        void paint (juce::Graphics& g) override
        {
            (juce::MessageManager::getInstance()->isThisTheMessageThread() ? onMessageThread : elsewhere)++;
            MirvoKnob::paint (g);
        }
        std::atomic<int> onMessageThread { 0 }, elsewhere { 0 };
    };

    /** Sets the parameter over and over until stopped. */
    struct Writer
    {
        explicit Writer (MirvoTQParameter& p)
            : thread ([this, &p] { for (int i = 0; ! stop; ++i) p.setValue ((float) (i % 100) / 100.0f); }) {}
        ~Writer()   { stop = true; thread.join(); }
        std::atomic<bool> stop { false };
        std::thread thread;
    };

    /** Counts the paints of the area of the component it covers (a repaint of that component paints it). */
    struct PaintProbe : juce::Component
    {
        explicit PaintProbe (juce::Component& covered)
        {
            setInterceptsMouseClicks (false, false);
            setBounds (covered.getLocalBounds());
            covered.addAndMakeVisible (this);
        }
        void paint (juce::Graphics&) override   { ++paints; }
        int paints = 0;
    };
}

using KnobThreads = KnobFixture;

TEST_F (KnobThreads, ChangesFromAnotherThreadRepaintOnTheMessageThread)
{
    const int index = indexOf ("M.Volume");
    juce::Component window;
    window.setBounds (0, 0, 200, 200);
    window.addToDesktop (0);
    window.setVisible (true);

    const auto& image = skin().images[1];
    auto knob = std::make_unique<PaintCountingKnob> (model(), image, 0, index, 0, 0, 64, 64, 101.0f, "Test ",
                                                     false, 0, -1);
    window.addAndMakeVisible (*knob);
    {
        // Without an editor nobody ticks for the knob: the test does the timer's part.
        Writer writer (parameter (index));
        EXPECT_TRUE (waitFor ([&] { knob->repaintIfValueChanged(); return knob->onMessageThread > 2; }));
    }
    EXPECT_EQ (knob->elsewhere.load(), 0);

    // Deleted while the other thread keeps changing the value: the parameter lets go of it at once.
    {
        Writer writer (parameter (index));
        for (int i = 0; i < 200; ++i)
        {
            auto another = std::make_unique<MirvoKnob> (model(), image, 0, index, 0, 0, 64, 64, 101.0f, "Test ",
                                                        false, 0, -1);
            window.addAndMakeVisible (*another);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }
        knob.reset();
        EXPECT_EQ (parameter (index).knob, nullptr);
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);   // whatever was posted finds nobody
    EXPECT_EQ (parameter (index).knob, nullptr);
}

TEST_F (KnobThreads, SettingAValueWithAKnobAttachedAllocatesNothing)
{
    auto& p = parameter (indexOf ("M.Volume"));
    auto knob = filmStripKnob (indexOf ("M.Volume"));
    ASSERT_EQ (p.knob, knob.get());
    model().getEditorState().knobValuesChanged = false;

    long allocations = -1;
    std::thread audio ([&] {
        AllocationCounter counter;
        for (int i = 0; i < 100; ++i)
            p.setValue ((float) i / 100.0f);
        allocations = counter.count();
    });
    audio.join();
    EXPECT_EQ (allocations, 0);
    EXPECT_TRUE (model().getEditorState().knobValuesChanged.load());
}

TEST_F (PanelFixture, AValueSetFromAnotherThreadRepaintsItsKnobAtTheNextTick)
{
    addLayer (0, false);
    rebuild();
    editor->stopTimer();   // the test ticks
    editor->addToDesktop (0);
    editor->setVisible (true);

    const auto staticStrips = strips (0, "Static Layer");
    ASSERT_EQ (staticStrips.size(), 1);
    MirvoKnob* stripKnob = nullptr;
    for (auto* child : staticStrips[0]->getChildren())
        if (stripKnob == nullptr)
            stripKnob = dynamic_cast<MirvoKnob*> (child);
    ASSERT_NE (stripKnob, nullptr);

    struct Case { const char* what; MirvoKnob* knob; };
    const Case cases[] = { { "zone knob", editor->zoneKnobs[0][0] },
                           { "envelope knob", editor->envelopeKnobs[0][0] },
                           { "strip knob", stripKnob } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (c.knob->isShowing());
        ASSERT_EQ (c.knob->parameter->knob, c.knob);
        PaintProbe probe (*c.knob);
        ASSERT_TRUE (waitFor ([&] { return probe.paints > 0; })) << "the first paint of the probe";
        probe.paints = 0;
        model().getEditorState().knobValuesChanged = false;

        std::thread writer ([&] { c.knob->parameter->setValue (c.knob->parameter->getValue() < 0.5f ? 0.9f : 0.1f); });
        writer.join();
        EXPECT_TRUE (model().getEditorState().knobValuesChanged.load());

        EXPECT_TRUE (c.knob->hasPendingRepaint());
        editor->timerCallback();
        EXPECT_FALSE (model().getEditorState().knobValuesChanged.load());
        EXPECT_FALSE (c.knob->hasPendingRepaint()) << "the tick reached it";
        EXPECT_TRUE (waitFor ([&] { return probe.paints > 0; }));
        editor->stopTimer();
    }
    editor->removeFromDesktop();
}
