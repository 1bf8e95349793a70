// The changes of every structural job code, with arguments inside and outside the lists, applied before
// audio runs (so each is done when the call returns).
#include "ProcessorFixture.h"
#include "engine/effects/MEffectVSTdual.h"
#include "engine/processor/MStructuralEdits.h"

#include <functional>

namespace
{
    // A slot that carries only a name, which is enough to follow the order of the effect list
    // without loading an effect.
    struct MarkedSlot : MEffectsDetails
    {
        explicit MarkedSlot (const juce::String& slotName) : MEffectsDetails ("TEST") { name = slotName; }
    };

    // Lists the fine values of the positions from up to but not including to. The range may go
    // beyond the layer's stepCount, since the positions behind it are looked at too.
    juce::String markers (const LayerRecord& layer, int from, int to)
    {
        juce::StringArray list;
        for (int s = from; s < to; ++s)
            list.add (juce::String (layer.steps[s].fine));
        return list.joinIntoString (",");
    }

    /** The current program, then zone 0 of program 0: its effects by name, and each layer as its kind (S
        static, Q sequenced), the markers of its steps in use (or their count) and of the last two positions. */
    juce::String describe (const MirvoTqAudioProcessor& p)
    {
        juce::StringArray parts { "p" + juce::String (p.getModelForTests().getCurrentProgram()) };
        for (auto* slot : p.getModelForTests().getProgram (0)->effects[0])
            parts.add (slot->name);
        parts.add ("|");
        // More than eight steps are shown as a count to keep the text short. The last two
        // positions are always added, because they reveal whether a removal moved the whole array:
        // 126,127 becomes 127,127 when all the steps behind the removed one move up by one.
        for (auto* layer : p.getModelForTests().getProgram (0)->layers[0])
            parts.add ((layer->isStatic() ? "S" : "Q")
                       + (layer->stepCount <= 8 ? markers (*layer, 0, layer->stepCount) : "#" + juce::String (layer->stepCount))
                       + "/" + markers (*layer, 126, 128));
        return parts.joinIntoString (" ");
    }
}

class StructuralJobs : public ProcessorFixture
{
protected:
    /** Zone 0 of program 0: effects A to D; layers S (static), Q (4 steps) and F (128 steps), every step
        position marked with its number. */
    void reset (MirvoTqAudioProcessor& p)
    {
        // A case may have selected another program, and the description begins with the current
        // one.
        p.getModelForTests().setCurrentProgram (0);
        auto& zone = *p.getModelForTests().getProgram (0);
        zone.effects[0].clear();
        for (auto name : { "A", "B", "C", "D" })
            zone.effects[0].add (new MarkedSlot (name));

        zone.layers[0].clear();
        for (int steps : { 1, 4, 128 })
        {
            // One step makes a static layer, more than one a sequenced layer.
            auto& layer = *MStructuralEdits::addLayer (zone.layers[0], steps > 1 ? 1 : 0, nullptr);
            layer.stepCount = steps;
            // All positions are marked, not just those in use, so that a step added later shows
            // which position it took over.
            for (int s = 0; s < LayerRecord::maxSteps; ++s)
                layer.steps[s].fine = (float) s;
        }
    }
};

TEST_F (StructuralJobs, EachCodeChangesWhatItNamesAndNothingOutsideItsLists)
{
    auto& p = create();
    reset (p);
    const juce::String start = "p0 A B C D | S0/126,127 Q0,1,2,3/126,127 Q#128/126,127";
    // The cases compare against this text, so a wrong starting point ends the test here.
    ASSERT_EQ (describe (p), start);

    struct Case
    {
        const char* what;
        int code, argument1, argument2;
        juce::String expected;   // empty: unchanged
    };
    // A move swaps two slots: bringing C to the front (argument 99) gives C B A D, with B left in
    // place. An added step takes the next position with the value already there, so four steps
    // become 0,1,2,3,4. Removing step 1 gives 0,2,3, and 127 then stands in both of the last
    // positions. Removing the last of 128 has nothing behind it to move, so 126,127 stays. The
    // steps of an added layer have the fine value 0.5.
    const Case cases[] = {
        { "refresh", 1, 0, 0, {} },
        { "remove effect 1", 4, 1, 0, "p0 A C D | S0/126,127 Q0,1,2,3/126,127 Q#128/126,127" },
        { "remove effect -1", 4, -1, 0, {} },
        { "remove effect past the list", 4, 4, 0, {} },
        { "move effect 2 to the front", 5, 2, 99, "p0 C B A D | S0/126,127 Q0,1,2,3/126,127 Q#128/126,127" },
        { "move effect 1 down", 5, 1, 1, "p0 A C B D | S0/126,127 Q0,1,2,3/126,127 Q#128/126,127" },
        { "move effect 1 up", 5, 1, -1, "p0 B A C D | S0/126,127 Q0,1,2,3/126,127 Q#128/126,127" },
        { "move the last effect down", 5, 3, 1, {} },
        { "move the first effect up", 5, 0, -1, {} },
        { "move a missing effect to the front", 5, 4, 99, {} },
        { "move in no direction", 5, 1, 7, {} },
        { "add a static layer", 6, 0, 0, start + " S0.5/0.5,0.5" },
        { "add a sequenced layer", 6, 1, 0, start + " Q0.5/0.5,0.5" },
        { "add a step", 7, 1, 0, "p0 A B C D | S0/126,127 Q0,1,2,3,4/126,127 Q#128/126,127" },
        { "add a 129th step", 7, 2, 0, {} },
        { "add a step to a missing layer", 7, 3, 0, {} },
        { "add a step to layer -1", 7, -1, 0, {} },
        { "remove step 1", 10, 1, 1, "p0 A B C D | S0/126,127 Q0,2,3/127,127 Q#128/126,127" },
        { "remove the first step", 10, 1, 0, "p0 A B C D | S0/126,127 Q1,2,3/127,127 Q#128/126,127" },
        { "remove the last of 128 steps", 10, 2, 127, "p0 A B C D | S0/126,127 Q0,1,2,3/126,127 Q#127/126,127" },
        { "remove a step before the first", 10, 1, -1, {} },
        { "remove a step past the count", 10, 1, 4, {} },
        { "remove the only step", 10, 0, 0, {} },
        { "remove a step of a missing layer", 10, 3, 0, {} },
        { "remove layer 0", 9, 0, 0, "p0 A B C D | Q0,1,2,3/126,127 Q#128/126,127" },
        { "remove a missing layer", 9, 3, 0, {} },
        { "remove layer -1", 9, -1, 0, {} },
        { "select program 3", 8, 3, 0, "p3 A B C D | S0/126,127 Q0,1,2,3/126,127 Q#128/126,127" },
        { "select program 128", 8, 128, 0, {} },
        { "select program -1", 8, -1, 0, {} },
        { "a code of no job", 11, 1, 1, {} },
        { "the idle code", 0, 1, 1, {} },
    };

    for (const auto& c : cases)
    {
        // Each case starts from the same lists, so no case depends on the one before it.
        reset (p);
        p.queueProcessingJob (c.code, c.argument1, c.argument2);
        EXPECT_EQ (describe (p), c.expected.isEmpty() ? start : c.expected) << c.what;
        // This holds for refused jobs as well. After the selection of program 3, the current
        // values must be those of program 3; in the other cases they are those of program 0.
        EXPECT_EQ (p.getModelForTests().getCurrentZoneValues(), p.getModelForTests().getProgram (p.getCurrentProgram())->zoneValues[0]) << c.what << ": bound again";
        // Code 0 is the idle code, so the job has ended by the time the call returns.
        EXPECT_EQ (p.getRunningJobCode(), 0) << c.what;
    }
}

TEST_F (StructuralJobs, AnAddedStepKeepsTheValuesOfItsPositionAndStartsItsRuntimeAtZero)
{
    auto& p = create();
    auto& layers = p.getModelForTests().getProgram (0)->layers[0];
    p.queueProcessingJob (ProcessingJob::addLayer, 1);
    // The program already had one layer in this zone, so the new one is at index 1.
    ASSERT_EQ (layers.size(), 2);
    auto& layer = *layers[1];
    // Argument 1 asks for a sequenced layer, and such a layer has kindFlag 0.
    EXPECT_EQ (layer.kindFlag, 0);
    EXPECT_EQ (layer.stepCount, 1);
    EXPECT_EQ (layer.zoneWaveforms, p.getModelForTests().getZoneWaveforms (0));

    // The layer starts with one step. Two more bring it to three, so the next one added takes
    // index 3, the position prepared below.
    p.queueProcessingJob (ProcessingJob::addStep, 1);
    p.queueProcessingJob (ProcessingJob::addStep, 1);
    ASSERT_EQ (layer.stepCount, 3);

    // The fourth position was never used but has run before (as a removed step's old place would have).
    std::fill (std::begin (layer.steps[3].tickCount), std::end (layer.steps[3].tickCount), 9);
    p.queueProcessingJob (ProcessingJob::addStep, 1);
    ASSERT_EQ (layer.stepCount, 4);
    auto& step = layer.steps[3];
    // These are the eight values position 3 already had, in storage order. Exact comparison is
    // possible because a float holds 1/128, 0.5 and 1 without rounding.
    const float expected[] = { 1.0f, 0.5f, 0.5f, 0.0f, 0.5f, 1.0f / 128.0f, 0.0f, 0.5f };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (step.parameterStorage()[i], expected[i]) << i;
    for (int lane : step.tickCount)
        EXPECT_EQ (lane, 0);
}

TEST_F (StructuralJobs, TheCurrentZoneIsTheOneChanged)
{
    auto& p = create();
    // Zone 2 is selected while the parameter lists of zone 0 stay in view, so a job that ignored
    // the selection would show up in zone 0.
    p.getModelForTests().setCurrentZone (2);
    p.queueProcessingJob (ProcessingJob::addLayer, 0);
    // The job takes no argument that says which effect to add, so the choice has to be placed in
    // the editor model before it is queued.
    MEditorModel (p).setPendingEffect ({}, MEffectVSTdual::builtInName, MEffectsDetails::typeInternal);
    p.queueProcessingJob (ProcessingJob::addEffect);

    // Zone 0 keeps the one layer it began with.
    EXPECT_EQ (p.getModelForTests().getProgram (0)->layers[0].size(), 1);
    ASSERT_EQ (p.getModelForTests().getProgram (0)->layers[2].size(), 1);
    EXPECT_EQ (p.getModelForTests().getProgram (0)->layers[2][0]->zoneWaveforms, p.getModelForTests().getZoneWaveforms (2));
    ASSERT_EQ (p.getModelForTests().getProgram (0)->effects[2].size(), 1);
    EXPECT_EQ (p.getModelForTests().getProgram (0)->effects[2][0]->type, MEffectsDetails::typeInternal);
    EXPECT_TRUE (p.getModelForTests().getProgram (0)->effects[2][0]->isLoaded()) << "the new slot was prepared with the program";
    EXPECT_TRUE (p.getModelForTests().getProgram (0)->effects[0].isEmpty());
}

TEST_F (StructuralJobs, AddingPastTheParameterListsSlotsChangesNothing)
{
    auto& p = create();
    auto& zone = *p.getModelForTests().getProgram (0);
    zone.layers[0].clear();
    zone.effects[0].clear();
    // Both lists are filled to one short of their limit, so the first job of each case takes the
    // last slot and the second finds none.
    for (int i = 0; i < MParameterLayout::layerSlots - 1; ++i)
        zone.layers[0].add (new LayerRecord());
    for (int i = 0; i < MParameterLayout::effectSlots - 1; ++i)
        zone.effects[0].add (new MarkedSlot (juce::String (i)));
    MEditorModel (p).setPendingEffect ({}, MEffectVSTdual::builtInName, MEffectsDetails::typeInternal);
    // The lists of the next zone are counted as well, since an entry past the end of zone 0 must
    // not turn up there.
    const int elsewhere = zone.layers[1].size() + zone.effects[1].size();

    struct Case
    {
        const char* what;
        int code, limit;
        // Functions and not stored values, because the size and the last entry are read again
        // after each job.
        std::function<int()> size;
        std::function<const void*()> last;
    };
    const Case cases[] = {
        { "layer", ProcessingJob::addLayer, MParameterLayout::layerSlots,
          [&] { return zone.layers[0].size(); }, [&] { return (const void*) zone.layers[0].getLast(); } },
        { "effect", ProcessingJob::addEffect, MParameterLayout::effectSlots,
          [&] { return zone.effects[0].size(); }, [&] { return (const void*) zone.effects[0].getLast(); } },
    };
    for (const auto& c : cases)
    {
        p.queueProcessingJob (c.code);
        ASSERT_EQ (c.size(), c.limit) << c.what << ": the last slot is still free";
        // The address is kept because a job that replaced the last entry would leave the size
        // unchanged.
        const auto* lastAdded = c.last();
        p.queueProcessingJob (c.code);
        EXPECT_EQ (c.size(), c.limit) << c.what;
        EXPECT_EQ (c.last(), lastAdded) << c.what;
        EXPECT_EQ (p.getRunningJobCode(), 0) << c.what;
    }
    EXPECT_EQ (zone.layers[1].size() + zone.effects[1].size(), elsewhere) << "no other zone took it";
}
