// The remote map (its order, its codes, its swap under a reading audio thread), the remote rule, MIDI learn
// and the data folder's settings controllers, played through the processor.
#include "BlockTestSupport.h"
#include "engine/datafiles/MSettingsKeys.h"
#include "engine/processor/MStructuralEditorHooks.h"
#include "tests/support/WaitFor.h"

#include <thread>

namespace Layout = MParameterLayout;

namespace
{
    // Gathers the indices in the order the map hands them over, so a test can compare both the
    // order and the number of visits. A code without an entry gives an empty vector.
    std::vector<int> visited (const MRemoteMap& map, int code)
    {
        std::vector<int> indices;
        map.forEachParameter (code, [&] (int i) { indices.push_back (i); });
        return indices;
    }
}

TEST (RemoteMap, KeepsParameterOrderAndOnlyRemoteCodes)
{
    MRemoteMap map;
    // An entry's parameter index is its position in this list. The refused codes are -1, 128, 399
    // and -7, and the accepted ones are 0 to 127, 200 and 400, so eight of the twelve remain. The
    // limits 0 and 127 are both present, and 128 and 399 lie just outside what is accepted.
    const std::vector<int> codes { -1, 74, 400, 3, 200, 74, 128, 399, 127, 0, -7, 200 };
    map.rebuild ((int) codes.size(), [&] (int i) { return codes[(size_t) i]; });

    const std::vector<RemoteMapEntry> expected { { 74, 1 }, { 400, 2 }, { 3, 3 }, { 200, 4 }, { 74, 5 },
                                                 { 127, 8 }, { 0, 9 }, { 200, 11 } };
    EXPECT_EQ (map.entries(), expected);
    EXPECT_EQ (map.size(), 8);
    EXPECT_EQ (visited (map, 74), (std::vector<int> { 1, 5 }));
    EXPECT_EQ (visited (map, 200), (std::vector<int> { 4, 11 }));
    EXPECT_EQ (visited (map, 400), (std::vector<int> { 2 }));
    // 128 and -1 were offered and refused, while 5 is a valid code that no parameter had.
    EXPECT_TRUE (visited (map, 128).empty() && visited (map, -1).empty() && visited (map, 5).empty());

    // A rebuild replaces all that was there. The first asks for ten parameters more than fit and
    // ends at capacity; the second has none and must leave no entry of the full map behind.
    map.rebuild (MRemoteMap::capacity + 10, [] (int) { return 9; });
    EXPECT_EQ (map.size(), MRemoteMap::capacity) << "one entry per parameter at most";
    map.rebuild (0, [] (int) { return 9; });
    EXPECT_TRUE (map.entries().empty());
}

TEST (RemoteMap, TheAudioThreadNeverSeesAHalfBuiltMap)
{
    // Two maps alternate: code 5 drives either the even or the odd parameters of 0 to 999.
    MRemoteMap map;
    std::atomic<bool> stop { false };
    std::atomic<int> torn { 0 }, walks { 0 };
    std::thread audio ([&] {
        // The reader ends only when it has been told to stop and has made 50 walks, so a thread
        // that starts late still examines the map.
        while (! stop || walks.load() < 50)
        {
            int count = 0, parity = -1;
            bool mixed = false;
            map.forEachParameter (5, [&] (int i) {
                if (parity < 0)
                    parity = i % 2;
                // The first index of a walk fixes its parity. A later index of the other parity
                // means that the walk saw entries of both maps.
                mixed = mixed || i % 2 != parity;
                ++count;
            });
            // Half of 1000 parameters have code 5, so a whole walk visits 500. A count of 0 is
            // also accepted, since the reader can start before the first rebuild.
            if (mixed || (count != 0 && count != 500))
                ++torn;
            ++walks;
        }
    });

    // Round 0 gives code 5 to the even parameters, round 1 to the odd ones, and the rest get 6.
    // Every map therefore has the same size, and only the parity tells two of them apart.
    for (int round = 0; round < 400; ++round)
        map.rebuild (1000, [round] (int i) { return i % 2 == round % 2 ? 5 : 6; });
    stop = true;
    audio.join();
    EXPECT_EQ (torn.load(), 0);
}

class RemoteRule : public BlockFixture
{
protected:
    void SetUp() override
    {
        BlockFixture::SetUp();
        createPrepared();
        player = std::make_unique<BlockPlayer> (*processor, blockSize);
    }

    // Setting remoteCC alone is not enough: messages are looked up in the map, which has to be
    // rebuilt from the codes before the next block.
    void assign (int index, int code)
    {
        parameter (index).remoteCC = code;
        processor->rebuildMidiRemoteMap();
    }

    /** One block with the message in it, once no structural job holds processing (a held block is skipped). */
    void send (const juce::MidiMessage& message)
    {
        ASSERT_TRUE (waitFor ([this] { return ! player->isHeld(); }));
        // The message sits three samples past the player's position, inside the block about to be
        // played rather than at its start.
        player->play (blockSize, { { player->position + 3, message } });
    }

    std::unique_ptr<BlockPlayer> player;
};

TEST_F (RemoteRule, ControllersAftertouchAndTheWheelSetTheirParameters)
{
    // Volume and layer volume share code 200, so one aftertouch message has to set both. The cases
    // below name only one of the two parameters each.
    const int volume = Layout::zoneParameter (0, SynthCore::volumeValue);
    const int pan = Layout::zoneParameter (0, SynthCore::panValue);
    const int layerVolume = Layout::layerParameter (0, 0, 3), effectOn = Layout::effectParameter (1, 0, 0);
    assign (volume, 200);
    assign (layerVolume, 200);
    assign (pan, 400);
    assign (effectOn, 21);

    struct Case { juce::MidiMessage message; int index; float value; };
    // Aftertouch and controller values are divided by 127, the 14-bit wheel by 16383. The wheel's
    // centre, 8192, therefore gives about 0.50003 and not exactly one half. The aftertouch notes
    // differ (60, 61, 62) because the note must not matter.
    const Case cases[] = {
        { juce::MidiMessage::aftertouchChange (1, 60, 127), volume, 1.0f },
        { juce::MidiMessage::aftertouchChange (1, 61, 0), layerVolume, 0.0f },
        { juce::MidiMessage::aftertouchChange (1, 62, 64), volume, 64.0f / 127.0f },
        { juce::MidiMessage::pitchWheel (1, 8192), pan, 8192.0f / 16383.0f },
        { juce::MidiMessage::pitchWheel (1, 16383), pan, 1.0f },
        { juce::MidiMessage::pitchWheel (1, 0), pan, 0.0f },
        { juce::MidiMessage::controllerEvent (1, 21, 127), effectOn, 1.0f },
        { juce::MidiMessage::controllerEvent (1, 21, 0), effectOn, 0.0f },
    };
    for (const auto& c : cases)
    {
        send (c.message);
        EXPECT_FLOAT_EQ (parameter (c.index).getValue(), c.value) << c.message.getDescription();
    }
    // The second case left the layer volume at 0 and the third checked only the volume, so 64/127
    // here shows that the third message reached both.
    EXPECT_FLOAT_EQ (parameter (layerVolume).getValue(), 64.0f / 127.0f) << "both aftertouch parameters followed";
}

TEST_F (RemoteRule, LearnTakesTheNextCodeThenTheMapDrivesTheParameter)
{
    auto& p = *processor;
    // The learning parameter starts with code 30, and 74, the code it is about to learn, already
    // belongs to parameter 2000. This shows that a learnt code is shared and not taken away.
    assign (1234, 30);
    assign (2000, 74);
    MEditorModel (p).setLearnParameter (1234);

    send (juce::MidiMessage::controllerEvent (1, 74, 127));
    // The learn target and both values are settled once the block has been played. The stored code
    // and the rebuilt map are checked only after requestsDone(), because they are changed through
    // the request service.
    EXPECT_EQ (MEditorModel (p).getLearnParameter(), -1);
    EXPECT_FLOAT_EQ (parameter (1234).getValue(), 1.0f);
    EXPECT_FLOAT_EQ (parameter (2000).getValue(), 1.0f) << "the map still drives what it held";
    ASSERT_TRUE (requestsDone());
    EXPECT_EQ (parameter (1234).remoteCC, 74);
    EXPECT_EQ (p.getRemoteMap().entries(), (std::vector<RemoteMapEntry> { { 74, 1234 }, { 74, 2000 } }))
        << "the old code is gone, the other parameter keeps its own";

    // Nothing is learning any more, so this 0 can reach parameter 1234 only through the rebuilt
    // map.
    send (juce::MidiMessage::controllerEvent (1, 74, 0));
    EXPECT_EQ (parameter (1234).getValue(), 0.0f);
    EXPECT_EQ (parameter (2000).getValue(), 0.0f);

    // The wheel is learnt as 400 and aftertouch as 200, whatever the wheel's position or the note
    // (9 here).
    MEditorModel (p).setLearnParameter (17);
    send (juce::MidiMessage::pitchWheel (1, 16383));
    ASSERT_TRUE (requestsDone());
    EXPECT_EQ (parameter (17).remoteCC, 400);
    MEditorModel (p).setLearnParameter (18);
    send (juce::MidiMessage::aftertouchChange (1, 9, 127));
    ASSERT_TRUE (requestsDone());
    EXPECT_EQ (parameter (18).remoteCC, 200);
}

TEST_F (RemoteRule, ProgramControllersStepFromTheLastRequestAndStayInRange)
{
    auto& p = *processor;
    const int next = p.getDataFiles()->controllers.get (MControllerSettings::presetNext),
              previous = p.getDataFiles()->controllers.get (MControllerSettings::presetPrevious);
    std::vector<ScriptedEvent> burst;
    // Five steps fall on successive samples of one block, before any program change has been
    // carried out. Counting from the current program would ask for program 1 five times; counting
    // from the last request gives 1, 2, 3, 4, 5.
    for (int i = 0; i < 5; ++i)
        burst.push_back ({ player->position + i, juce::MidiMessage::controllerEvent (1, next, 100) });
    player->play (blockSize, burst);
    ASSERT_TRUE (waitFor ([&] { return p.getCurrentProgram() == 5 && p.getAudioRequests().isIdle(); }))
        << p.getCurrentProgram();

    send (juce::MidiMessage::controllerEvent (1, previous, 1));
    ASSERT_TRUE (waitFor ([&] { return p.getCurrentProgram() == 4; })) << p.getCurrentProgram();

    p.setCurrentProgram (0);
    ASSERT_TRUE (waitFor ([&] { return p.getCurrentProgram() == 0; }));
    // The requests must have finished before the check, or a wrong step still on its way would go
    // unnoticed.
    send (juce::MidiMessage::controllerEvent (1, previous, 1));
    ASSERT_TRUE (requestsDone());
    EXPECT_EQ (p.getCurrentProgram(), 0) << "nothing before the first program";

    p.setCurrentProgram (127);
    ASSERT_TRUE (waitFor ([&] { return p.getCurrentProgram() == 127; }));
    send (juce::MidiMessage::controllerEvent (1, next, 1));
    ASSERT_TRUE (requestsDone());
    EXPECT_EQ (p.getCurrentProgram(), 127);
}

TEST_F (RemoteRule, AProgramControllerAfterOneChangeCountsFromTheChangesStillOnTheirWay)
{
    // The second step is held on its way to the job queue (the service thread took it from the request slot)
    // until the first has run and a third controller came: the third counts from the second.
    struct HandOverGate : MStructuralEditorHooks
    {
        // Only the second call blocks, and for 60 seconds at most, so a failing test does not hang
        // forever.
        void jobQueued() override   { if (++calls == 2) open.wait (60000); }
        void clearPanels() override {}
        void rebuildPanels() override {}
        std::atomic<int> calls { 0 };
        juce::WaitableEvent open;
    } gate;

    auto& p = *processor;
    MEditorModel (p).setEditorHooks (&gate);
    // Plays the controller at once, without the wait in send() for a block that is not held.
    const auto stepNext = [&] {
        const int next = p.getDataFiles()->controllers.get (MControllerSettings::presetNext);
        player->play (blockSize, { { player->position, juce::MidiMessage::controllerEvent (1, next, 127) } });
    };
    // Keeps blocks running while it waits, which waitFor() alone does not do. The condition is
    // tested first, so no further block is played once it holds.
    const auto playUntil = [&] (const std::function<bool()>& done) {
        return waitFor ([&] { if (! done()) player->play (4 * blockSize); return done(); });
    };

    stepNext();
    // The request slot must be empty before the next controller. If the first step were still in
    // it, the second could replace it and the gate would never count two calls.
    ASSERT_TRUE (waitFor ([&] { return gate.calls.load() == 1 && p.getAudioRequests().pendingProgram() < 0; }));
    stepNext();
    ASSERT_TRUE (waitFor ([&] { return gate.calls.load() == 2; }));
    ASSERT_TRUE (playUntil ([&] { return p.getCurrentProgram() == 1 && ! player->isHeld(); }));
    // The current program is 1, the slot is empty and the change to 2 is held at the gate.
    // Counting from the current program would give 2 again; counting from the change under way
    // gives 3.
    stepNext();
    gate.open.signal();

    ASSERT_TRUE (playUntil ([&] { return p.getAudioRequests().isIdle() && p.isJobQueueIdle(); }));
    EXPECT_EQ (p.getCurrentProgram(), 3) << "three controllers, three steps";
    // The gate is a local object, so the processor must let go of it before this function returns.
    MEditorModel (p).setEditorHooks (nullptr);
}

TEST_F (RemoteRule, DataControllersShiftTheStepAndMoveTheLastTouchedParameter)
{
    auto& p = *processor;
    auto& d = *p.getDataFiles();
    // The step goes round 0.1, 0.01, 0.001 and back to 0.1. Four shifts from 0.1 leave it at 0.01,
    // the step the cases below rely on.
    const float shifted[] = { 0.01f, 0.001f, 0.1f, 0.01f };
    for (float expected : shifted)
    {
        send (juce::MidiMessage::controllerEvent (1, d.controllers.get (MControllerSettings::dataShift), 127));
        EXPECT_EQ (d.controllers.getDataStep(), expected);
    }

    const int up = d.controllers.get (MControllerSettings::dataUp);
    const int down = d.controllers.get (MControllerSettings::dataDown);
    send (juce::MidiMessage::controllerEvent (1, up, 127));   // nothing touched: nothing moves
    auto& touched = parameter (Layout::zoneParameter (0, SynthCore::filterFreqValue));
    MEditorModel (p).setLastTouchedParameter (&touched);
    struct Case { int controller; float from, to; };
    // With a step of 0.01, the last two cases would reach 1.005 and -0.005, and are held at 1 and
    // 0.
    const Case cases[] = { { up, 0.5f, 0.51f }, { down, 0.5f, 0.49f }, { up, 0.995f, 1.0f }, { down, 0.005f, 0.0f } };
    for (const auto& c : cases)
    {
        touched.setValue (c.from);
        // The controller value is 0 on purpose: a data controller moves the parameter by its step
        // whatever value it sends.
        send (juce::MidiMessage::controllerEvent (1, c.controller, 0));
        EXPECT_FLOAT_EQ (touched.getValue(), c.to) << c.controller << " from " << c.from;
    }
}

TEST_F (RemoteRule, ControllerLearnStoresTheControllerAndWritesTheSettings)
{
    auto& d = *processor->getDataFiles();
    struct Case { int target; MControllerSettings::Controller controller; const char* key; };
    const Case cases[] = { { 0, MControllerSettings::dataUp, MSettingsKeys::Main::dataUp },
                           { 1, MControllerSettings::dataDown, MSettingsKeys::Main::dataDown },
                           { 2, MControllerSettings::dataShift, MSettingsKeys::Main::dataShift },
                           { 3, MControllerSettings::presetNext, MSettingsKeys::Main::presetNext },
                           { 4, MControllerSettings::presetPrevious, MSettingsKeys::Main::presetPrevious } };
    // Each target learns a number of its own, 40 to 44, so a controller stored under the wrong
    // target or key shows up.
    int controller = 40;
    for (const auto& c : cases)
    {
        d.controllers.setLearnTarget (c.target);
        send (juce::MidiMessage::controllerEvent (1, controller, 5));
        EXPECT_EQ (d.controllers.getLearnTarget(), -1);
        EXPECT_EQ (d.controllers.get (c.controller), controller) << c.key;
        // The controller is in use as soon as the block has been played, but the settings are
        // written by way of a request, so they are read only after this wait.
        ASSERT_TRUE (requestsDone());
        EXPECT_EQ (d.settings.mainSettings->getIntValue (c.key), controller) << c.key;
        ++controller;
    }
    EXPECT_EQ (processor->getCurrentProgram(), 0) << "the learnt controllers did not act before the learn";

    // The text of all properties is compared, so a changed value under any key is noticed, not
    // just under the five above.
    const auto before = d.settings.mainSettings->getAllProperties().getDescription();
    d.controllers.setLearnTarget (9);
    send (juce::MidiMessage::controllerEvent (1, 60, 5));
    ASSERT_TRUE (requestsDone());
    EXPECT_EQ (d.controllers.getLearnTarget(), -1);
    EXPECT_EQ (d.settings.mainSettings->getAllProperties().getDescription(), before) << "a target outside 0 to 4 writes nothing";
}

TEST_F (RemoteRule, WithoutLayersInZoneZeroNoSettingsControllerActs)
{
    auto& p = *processor;
    auto& d = *p.getDataFiles();
    // One layer goes into zone 1, so the program as a whole still has a layer and only zone 0 is
    // empty.
    p.getModelForTests().getProgram (0)->layers[0].clear();
    p.getModelForTests().getProgram (0)->layers[1].add (new LayerRecord());
    // The layer records of zone 0 have just been removed, so the parameters are bound again before
    // a block is played.
    p.bindParametersToSelection();
    // Target 2 is the data shift. If controller 66 were learnt, the target would go back to -1, so
    // a target still at 2 shows that the message was passed over.
    d.controllers.setLearnTarget (2);

    for (int channel : { 1, 9 })
    {
        send (juce::MidiMessage::controllerEvent (channel, d.controllers.get (MControllerSettings::presetNext), 127));
        send (juce::MidiMessage::controllerEvent (channel, 66, 127));
    }
    ASSERT_TRUE (requestsDone());
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (d.controllers.getDataStep(), 0.1f);
    EXPECT_EQ (d.controllers.getLearnTarget(), 2);
    EXPECT_EQ (d.controllers.get (MControllerSettings::presetNext), MSettingsKeys::MainDefaults::presetNext);
}
