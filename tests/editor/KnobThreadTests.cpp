// Value changes from another thread reach a knob only as repaints on the message thread, and never reach a
// knob that is gone. Needs the test display: the knob sits in a window, so repaints become paints.
#include "KnobFixture.h"
#include "WaitFor.h"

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
    auto knob = std::make_unique<PaintCountingKnob> (*processor, image, 0, index, 0, 0, 64, 64, 101.0f, "Test ",
                                                     false, 0, -1);
    window.addAndMakeVisible (*knob);
    {
        Writer writer (parameter (index));
        EXPECT_TRUE (waitFor ([&] { return knob->onMessageThread > 2; }));
    }
    EXPECT_EQ (knob->elsewhere.load(), 0);

    // Deleted while the other thread keeps changing the value: the parameter lets go of it at once.
    {
        Writer writer (parameter (index));
        for (int i = 0; i < 200; ++i)
        {
            auto another = std::make_unique<MirvoKnob> (*processor, image, 0, index, 0, 0, 64, 64, 101.0f, "Test ",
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
