// The state-apply thread hands each state straight to the processor in the engine's slot: it waits while the
// editor window opens and gives nothing to a processor that is being retired. (A loaded state tells the
// processor's listeners on the message thread, so the waits run the message loop.)
#include "engine/app/MProcessorSlot.h"
#include "engine/app/MThreadState.h"
#include "ProcessorFixture.h"
#include "tests/support/WaitFor.h"

class StateThread : public ProcessorFixture
{
protected:
    /** Serves the message loop for a while, long enough for a state to arrive if it were let through. */
    static void serveMessagesFor (int ms)   { waitFor ([] { return false; }, ms); }

    /** A whole state whose first program is called name. */
    juce::MemoryBlock stateNamed (const juce::String& name)
    {
        auto& p = create();
        p.getModelForTests().getProgram (0)->name = name;
        juce::MemoryBlock state;
        p.getStateInformation (state);
        processor.reset();
        return state;
    }
};

TEST_F (StateThread, AStateWaitsWhileTheEditorWindowOpensThenReachesTheProcessor)
{
    const auto state = stateNamed ("From the host");

    MProcessorSlot slot;
    slot.install (MirvoTqAudioProcessor::createProcessor());
    const auto before = slot.get()->getProgramName (0);
    ASSERT_NE (before, "From the host");

    MThreadState thread (slot);
    slot.setEditorOpening (true);
    thread.submit (state.getData(), state.getSize());

    serveMessagesFor (1000);
    EXPECT_TRUE (thread.isBusy()) << "the state waits for the window";
    EXPECT_EQ (slot.get()->getProgramName (0), before);

    slot.setEditorOpening (false);
    ASSERT_TRUE (waitFor ([&] { return ! thread.isBusy(); }));
    EXPECT_EQ (slot.get()->getProgramName (0), "From the host");
    thread.stopThread (4000);
}

TEST_F (StateThread, ARetiredProcessorTakesNoStateAndCanStillBeTaken)
{
    const auto state = stateNamed ("Too late");

    MProcessorSlot slot;
    slot.install (MirvoTqAudioProcessor::createProcessor());
    slot.retire();
    EXPECT_EQ (slot.readyProcessor(), nullptr);
    EXPECT_FALSE (slot.canTakeState());

    MThreadState thread (slot);
    thread.submit (state.getData(), state.getSize());
    serveMessagesFor (1000);
    thread.stopThread (4000);

    auto old = slot.take();
    ASSERT_NE (old, nullptr);
    EXPECT_NE (old->getProgramName (0), "Too late");
    EXPECT_EQ (slot.get(), nullptr);
}
