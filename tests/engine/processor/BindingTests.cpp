// Binding parameters to the current program's zones, layers, steps and effect slots.
#include "BlockTestSupport.h"
#include "engine/processor/MParameterBinder.h"

namespace Layout = MParameterLayout;

// Tests change the model's records directly and then call bindParametersToSelection, which points
// the parameters at the records and gives the layers their renderers.
class Binding : public BlockFixture
{
protected:
    // Only adds the record, so nothing is bound to it until the caller binds again. kindFlag is 1
    // for a layer of one step and 0 for a longer one.
    LayerRecord* addLayer (int program, int zone, int stepCount)
    {
        auto* layer = processor->getModelForTests().getProgram (program)->layers[zone].add (new LayerRecord());
        layer->stepCount = stepCount;
        layer->kindFlag = stepCount > 1 ? 0 : 1;
        return layer;
    }
};

TEST_F (Binding, AfterSelectingAProgramItsZoneValuesAreWhatTheParametersReadAndWrite)
{
    auto& p = create();
    p.setCurrentProgram (7);
    for (int z = 0; z < 4; ++z)
        for (int k : { 0, 9, 44 })
        {
            // this-> is needed because the new reference already hides the fixture's function of
            // the same name in its own initialiser.
            auto& parameter = this->parameter (MParameterLayout::zoneParameter (z, 0) + k);
            // The addresses are compared: a parameter has no copy of the value but points into the
            // selected program's zone values.
            ASSERT_EQ (parameter.storage, &p.getModelForTests().getProgram (7)->zoneValues[z][k]) << z << " " << k;
            parameter.setValue (0.25f);
            EXPECT_EQ (p.getModelForTests().getProgram (7)->zoneValues[z][k], 0.25f);
            // A parameter still bound to program 0 would have written the 0.25 there.
            EXPECT_NE (p.getModelForTests().getProgram (0)->zoneValues[z][k], 0.25f);
        }
    EXPECT_EQ (p.getModelForTests().getCurrentZoneValues(), p.getModelForTests().getProgram (7)->zoneValues[0]);
    EXPECT_TRUE (p.takeShellRequests().updateHostDisplay);
}

TEST_F (Binding, LayerAndStepParametersReachTheFieldOfTheirName)
{
    auto& p = create();
    auto* layer = addLayer (0, 1, 3);
    p.bindParametersToSelection();

    struct LayerCase { const char* name; float LayerRecord::*field; };
    // The rows stand in the order of the parameter table, because the loop below uses the offset
    // from the zone's first layer parameter as the row number. L.Wave has no field, since a
    // layer's wave is kept in its first step.
    const LayerCase layerCases[] = {
        { "L.Add", &LayerRecord::mergeType }, { "L.Mute", &LayerRecord::mute }, { "L.Solo", &LayerRecord::solo },
        { "L.Volume", &LayerRecord::volume }, { "L.Pan", &LayerRecord::pan }, { "L.Tune", &LayerRecord::tune },
        { "L.Fine", &LayerRecord::fine }, { "L.PEnv", &LayerRecord::pitchEnvelope }, { "L.Wave", nullptr },
        { "L.Sync", &LayerRecord::sync }, { "L.Time 1", &LayerRecord::time1 }, { "L.Time 2", &LayerRecord::time2 },
        { "L.Loop To", &LayerRecord::loopTo }, { "L.Mode", &LayerRecord::mode },
    };
    const int first = MParameterLayout::layerParameter (1, 0, 0);
    for (int j = 0; j < Layout::layerParameters; ++j)
    {
        auto& parameter = this->parameter (first + j);
        const auto& c = layerCases[j];
        ASSERT_EQ (parameter.row.shortName, c.name);
        float* expected = c.field != nullptr ? &(layer->*c.field) : &layer->steps[0].wave;
        EXPECT_EQ (parameter.storage, expected) << c.name;
        parameter.setValue (0.375f);
        EXPECT_EQ (*expected, 0.375f) << c.name;
    }
    // 10 and 11 are L.Time 1 and L.Time 2 in the table above, and 9 is L.Sync.
    for (int j : { 10, 11 })
    {
        auto& parameter = this->parameter (first + j);
        EXPECT_EQ (parameter.rateLayer, layer);
    }
    EXPECT_EQ (parameter (first + 9).rateLayer, nullptr) << "only the two times read the rate";

    struct StepCase { const char* name; float StepRecord::*field; };
    const StepCase stepCases[] = {
        { "S.Vol", &StepRecord::volume }, { "S.Pan", &StepRecord::pan }, { "S.Tune", &StepRecord::tune },
        { "S.Fine", &StepRecord::fine }, { "S.Filter", &StepRecord::filter }, { "S.Time", &StepRecord::time },
        { "S.Wave", &StepRecord::wave }, { "S.XFade", &StepRecord::crossfade },
    };
    // The layer was made with three steps, so steps 0 to 2 are all bound to records of their own.
    for (int s = 0; s < 3; ++s)
        for (int i = 0; i < Layout::stepParameters; ++i)
        {
            auto& parameter = this->parameter (Layout::stepParameter (1, 0, s, i));
            ASSERT_EQ (parameter.row.shortName, stepCases[i].name);
            EXPECT_EQ (parameter.storage, &(layer->steps[s].*stepCases[i].field)) << s << " " << stepCases[i].name;
        }
}

TEST_F (Binding, WhatHasNoRecordSharesTheScratchValue)
{
    auto& p = create();
    // Zone 2 gets layer 0 with one step and layer 1 with four, which decides where the bound steps
    // end in the lists below.
    addLayer (0, 2, 1);
    addLayer (0, 2, 4);
    auto* failed = p.getModelForTests().getProgram (0)->effects[2].add (hostedSlot ("no such plug-in").release());
    p.prepareProgramEffects();
    p.bindParametersToSelection();
    ASSERT_FALSE (failed->isLoaded());

    // Layer 0 has step 0 only, so its step 1 is already unbound; layer 1 has steps 0 to 3, so 4 is
    // the first one without a record.
    const int onScratch[] = {
        Layout::layerParameter (2, 2, 0), Layout::layerParameter (2, 15, 13),     // layer slots beyond the two
        Layout::stepParameter (2, 0, 1, 0), Layout::stepParameter (2, 1, 4, 7),   // steps at or beyond stepCount
        Layout::stepParameter (2, 1, 127, 3), Layout::layerParameter (3, 0, 3),   // a zone without layers
        Layout::effectParameter (2, 0, 0), Layout::effectParameter (2, 0, 1),     // the slot that failed
        Layout::effectParameter (2, 0, 23), Layout::effectParameter (2, 1, 0),    // and one that does not exist
    };
    for (int index : onScratch)
        EXPECT_FALSE (p.isParameterBound (index)) << index;
    // Writing through one parameter and reading through the others proves that they share one
    // storage, which isParameterBound alone would not show.
    parameter (onScratch[0]).setValue (0.7f);
    for (int index : onScratch)
        EXPECT_EQ (parameter (index).getValue(), 0.7f) << "one scratch value for all of them: " << index;
    EXPECT_TRUE (p.isParameterBound (Layout::stepParameter (2, 1, 3, 7))) << "the last step is bound";
    messages.clear();
}

TEST_F (Binding, ALoadedEffectSlotBindsItsSwitchesAndForwardsAsManyParametersAsItHas)
{
    auto& p = create();
    auto* slot = p.getModelForTests().getProgram (0)->effects[3].add (dualSlot().release());
    // The slot has to be loaded before binding, because the number of forwarded parameters comes
    // from the loaded effect.
    p.prepareProgramEffects();
    p.bindParametersToSelection();
    ASSERT_TRUE (slot->isLoaded());

    // A slot's 24 parameters are the switch at offset 0, the dry mix at 1 and up to 22 forwarded
    // ones from offset 2.
    const int first = MParameterLayout::effectParameter (3, 0, 0);
    EXPECT_EQ (parameter (first).storage, &slot->on);
    EXPECT_EQ (parameter (first + 1).storage, &slot->dryMix);
    // An effect with 30 parameters forwards its first 22; one with 5 forwards 5 and leaves the
    // other 17 unbound.
    const int forwarded = juce::jmin (22, slot->getNumParameters());
    ASSERT_GT (forwarded, 0);
    for (int m = 0; m < 22; ++m)
    {
        auto& parameter = this->parameter (first + 2 + m);
        // A forwarded parameter is known by its slot and index in the effect, not by a storage
        // address.
        if (m < forwarded)
            EXPECT_TRUE (parameter.effectSlot == slot && parameter.effectParameterIndex == m) << m;
        else
            EXPECT_TRUE (parameter.effectSlot == nullptr && ! p.isParameterBound (first + 2 + m)) << m;
    }
}

TEST_F (Binding, ZonesWithLayersGetRenderersAndThoseWithoutStayInactive)
{
    auto& p = create();
    EXPECT_TRUE (p.getSynth().isZoneActive (0));
    for (int z = 1; z < 4; ++z)
        EXPECT_FALSE (p.getSynth().isZoneActive (z)) << z;

    addLayer (0, 2, 1);
    addLayer (0, 2, 2);
    p.bindParametersToSelection();
    EXPECT_TRUE (p.getSynth().isZoneActive (2));
    // Held by reference, so the checks see the renderers that binding has put into the program's
    // own layers.
    auto& layers = p.getModelForTests().getProgram (0)->layers[2];
    EXPECT_NE (layers[0]->renderers[0], nullptr);
    EXPECT_EQ (layers[0]->renderers[1], nullptr) << "a static layer has one renderer";
    EXPECT_TRUE (layers[1]->renderers[0] != nullptr && layers[1]->renderers[1] != nullptr) << "a sequenced one two";

    // Removing the layers doesn't switch the zone off by itself; the next binding does.
    p.getModelForTests().getProgram (0)->layers[0].clear();
    p.bindParametersToSelection();
    EXPECT_FALSE (p.getSynth().isZoneActive (0));
}

TEST_F (Binding, ZonesBeyondTheParameterTablesPlayWithoutParameters)
{
    auto& p = create();
    // Two layers more than the 16 that have parameters, so layers 16 and 17 can be played but not
    // bound.
    for (int l = 0; l < 18; ++l)
        addLayer (0, 3, 1);
    p.bindParametersToSelection();
    EXPECT_EQ (parameter (Layout::layerParameter (3, 15, 3)).storage, &p.getModelForTests().getProgram (0)->layers[3][15]->volume);
    EXPECT_FALSE (p.isParameterBound (Layout::effectParameter (3, 0, 0)))
        << "layer 16 and beyond never spill into the zone's effect parameters";
    // The last layer gets its renderer all the same.
    EXPECT_NE (p.getModelForTests().getProgram (0)->layers[3][17]->renderers[0], nullptr);
}
