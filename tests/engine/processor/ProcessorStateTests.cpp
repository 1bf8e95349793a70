// The processor saved and loaded through its state blob: every field comes back, a one-program blob lands in
// the current program, and a blob that does not parse changes nothing and says so.
#include "ProcessorFixture.h"
#include "engine/model/MParameterLayout.h"

#include <cstring>
#include <limits>

namespace
{
    const char* const loadError = "Warning!|Error Loading State Information";

    juce::MemoryBlock stateOf (MirvoTqAudioProcessor& p)
    {
        juce::MemoryBlock state;
        p.getStateInformation (state);
        return state;
    }

    juce::MemoryBlock noise (int size, int seed)
    {
        juce::MemoryBlock bytes ((size_t) size);
        juce::Random rng (seed);
        for (int i = 0; i < size; ++i)
            bytes[i] = (char) rng.nextInt (256);
        return bytes;
    }
}

class ProcessorState : public ProcessorFixture
{
protected:
    void expectNoMessages()
    {
        deliverMessages();
        EXPECT_TRUE (messages.isEmpty()) << messages.joinIntoString ("\n").toStdString();
    }

    /** Program 5 holds a bit of everything: effect slots with state bytes in zone 1, a sequenced layer of
        128 steps in zone 3, values in the zone entries no parameter uses. */
    void fillProgram5 (MirvoTqAudioProcessor& p)
    {
        auto& program = *p.getModelForTests().getProgram (5);
        program.name = "Everything";
        program.wavebankNames[2][1] = "Vox 1";
        program.zoneSwitches[3][2] = false;
        for (int k = 0; k < 256; ++k)
            program.zoneValues[3][k] = (float) k / 256.0f;

        auto hosted = hostedSlot ("VST-Aero Hall Echo-0-0");
        hosted->state = noise (1000, 1);
        hosted->on = 0.0f;
        hosted->dryMix = 0.3f;
        hosted->program = 4;
        program.effects[1].add (hosted.release());
        auto dual = dualSlot();
        dual->state = noise (20, 2);
        program.effects[1].add (dual.release());

        auto* layer = program.layers[3].add (new LayerRecord());
        layer->kindFlag = 0;
        layer->stepCount = 128;
        layer->loopTo = 0.25f;
        layer->pitchEnvelope = 0.75f;
        for (int k = 0; k < 128; ++k)
        {
            layer->steps[k].tune = (float) k / 128.0f;
            layer->steps[k].crossfade = 1.0f - (float) k / 128.0f;
        }
    }
};

TEST_F (ProcessorState, EverythingSavedComesBack)
{
    auto& p = create();
    fillProgram5 (p);
    p.setCurrentProgram (9);
    p.getModelForTests().setEditorPage (2);
    p.getModelForTests().setAFrequency (443.0f);
    parameter (0).remoteCC = 7;
    parameter (1234).remoteCC = 200;
    parameter (67763).remoteCC = 400;
    const auto saved = stateOf (p);

    processor.reset();
    auto& q = create();
    ASSERT_NE (stateOf (q), saved);
    q.clearChanged();
    q.setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_EQ (stateOf (q), saved) << "every saved field came back";
    EXPECT_TRUE (q.getJobInput().pendingState.isEmpty());
    EXPECT_TRUE (q.hasChanged());
    EXPECT_EQ (q.getCurrentProgram(), 9);
    EXPECT_EQ (q.getModelForTests().getEditorPage(), 2);
    EXPECT_EQ (q.getModelForTests().getAFrequency(), 443.0f);
    EXPECT_EQ (parameter (1234).remoteCC, 200);
    EXPECT_EQ (parameter (1235).remoteCC, -1);
    EXPECT_EQ (q.getModelForTests().getCurrentZoneValues(), q.getModelForTests().getProgram (9)->zoneValues[0]);

    const auto& program = *q.getModelForTests().getProgram (5);
    EXPECT_EQ (program.name, "Everything");
    ASSERT_EQ (program.effects[1].size(), 2);
    EXPECT_EQ (program.effects[1][0]->state, noise (1000, 1));
    EXPECT_EQ (program.effects[1][0]->program, 4);
    EXPECT_EQ (program.effects[1][1]->type, "INTERNAL");
    EXPECT_FALSE (program.effects[1][0]->isLoaded()) << "slots of other programs come back unloaded";
    ASSERT_EQ (program.layers[3].size(), 1);
    const auto& layer = *program.layers[3][0];
    EXPECT_EQ (layer.stepCount, 128);
    EXPECT_EQ (layer.steps[127].tune, 127.0f / 128.0f);
    EXPECT_EQ (layer.zoneWaveforms, q.getModelForTests().getZoneWaveforms (3));
    expectNoMessages();
}

TEST_F (ProcessorState, AProgramLoadsIntoTheCurrentProgramOnly)
{
    auto& p = create();
    fillProgram5 (p);
    p.setCurrentProgram (5);
    juce::MemoryBlock program;
    p.getCurrentProgramStateInformation (program);
    ASSERT_GT (program.getSize(), 24u);
    EXPECT_EQ (juce::String (static_cast<const char*> (program.getData()) + 21), "P5") << "the program tag names where it came from";

    p.setCurrentProgram (9);
    p.getModelForTests().setEditorPage (1);
    p.getModelForTests().getProgram (9)->effects[0].add (dualSlot().release());
    p.getModelForTests().getProgram (9)->layers[2].add (new LayerRecord());
    const auto bankBefore = stateOf (p);
    juce::MemoryBlock old9;
    p.getCurrentProgramStateInformation (old9);
    p.setStateInformation (program.getData(), (int) program.getSize());

    EXPECT_EQ (p.getCurrentProgram(), 9);
    EXPECT_EQ (p.getModelForTests().getEditorPage(), 1);
    EXPECT_EQ (p.getModelForTests().getProgram (9)->name, "Everything");
    EXPECT_TRUE (p.getModelForTests().getProgram (9)->effects[0].isEmpty()) << "the program's own slots were replaced";
    EXPECT_TRUE (p.getModelForTests().getProgram (9)->layers[2].isEmpty());
    EXPECT_EQ (p.getModelForTests().getProgram (9)->effects[1].size(), 2);

    juce::MemoryBlock nowIn9;
    p.getCurrentProgramStateInformation (nowIn9);
    auto expected = program;
    expected[22] = '9';
    EXPECT_EQ (nowIn9, expected) << "program 9 holds what program 5 held";

    // Program 9's old content put back gives the whole state from before: nothing else changed.
    p.setStateInformation (old9.getData(), (int) old9.getSize());
    EXPECT_EQ (stateOf (p), bankBefore);
    expectNoMessages();
}

TEST_F (ProcessorState, ABlobThatDoesNotParseKeepsTheSoundAndWarns)
{
    auto& p = create();
    fillProgram5 (p);
    p.setCurrentProgram (5);
    const auto good = stateOf (p);

    auto patched = [&good] (size_t offset, std::initializer_list<juce::uint8> bytes) {
        auto blob = good;
        for (auto b : bytes)
            blob[offset++] = (char) b;
        return blob;
    };
    auto cut = [&good] (size_t size) { return juce::MemoryBlock (good.getData(), size); };
    // What follows END: the bank name after its tag.
    const size_t bankNameBytes = 5 + p.getModelForTests().getBankName().getNumBytesAsUTF8() + 1;
    const size_t firstValueCount = 29 + 3 + 5 + 3 + 6 + 7 + 7 + 6 + 3;   // header, P0, "Sine", Z0, four names, switches

    struct Row { const char* what; juce::MemoryBlock blob; };
    const Row rows[] = {
        { "cut inside the tag", cut (4) },
        { "cut in the first program", cut (200) },
        { "cut halfway", cut (good.getSize() / 2) },
        { "cut before END", cut (good.getSize() - bankNameBytes - 2) },
        { "tag", patched (0, { 'X' }) },
        { "first program tag Q", patched (29, { 'Q' }) },   // the slots of every program stay too
        { "257 zone values", patched (firstValueCount, { 1, 1 }) },
        { "program count 129", patched (17, { 129 }) },
    };

    // Each is loaded over the sound it was made from: a partly applied one would already differ.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        messages.clear();
        p.setStateInformation (row.blob.getData(), (int) row.blob.getSize());
        EXPECT_EQ (stateOf (p), good);
        EXPECT_TRUE (p.getJobInput().pendingState.isEmpty()) << "nothing of the blob is kept";
        EXPECT_EQ (p.getModelForTests().getProgram (5)->effects[1].size(), 2);
        deliverMessages();
        EXPECT_EQ (messages, juce::StringArray (loadError));
    }
}

TEST_F (ProcessorState, NothingToLoadAndExtraRemoteCodes)
{
    auto& p = create();
    const auto before = stateOf (p);
    p.setStateInformation (nullptr, 0);
    EXPECT_EQ (stateOf (p), before);

    // A blob with more remote codes than parameters: the parameters take theirs, the rest is ignored.
    juce::MemoryBlock blob;
    {
        juce::MemoryOutputStream out (blob, false);
        const size_t bankName = 5 + 8;   // "BANK", "Default" after END
        out.write (before.getData(), before.getSize() - bankName - 4 - 8 - 67764 * 4);
        out.writeInt64 (67764 + 3);
        for (int i = 0; i < 67764 + 3; ++i)
            out.writeInt (i == 67763 ? 400 : 9);
        out.writeString ("END");
    }
    p.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (parameter (0).remoteCC, 9);
    EXPECT_EQ (parameter (67763).remoteCC, 400);
    expectNoMessages();
}

TEST_F (ProcessorState, ALayerAddedAsAHostSetsItPlaysTheSameAfterALoad)
{
    // A host writes "L.Add" as its boolean: 1.0. That adds; a load must not turn it into 0.32 (multiply).
    auto& p = create();
    auto& add = parameter (MParameterLayout::layerParameter (0, 0, 0));
    add.setValue (1.0f);
    p.bindParametersToSelection();
    const auto saved = stateOf (p);

    processor.reset();
    auto& q = create();
    q.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (parameter (MParameterLayout::layerParameter (0, 0, 0)).getValue(), 1.0f);
    EXPECT_EQ (q.getModelForTests().getProgram (0)->layers[0][0]->mergeType, 1.0f);
    EXPECT_EQ (stateOf (q), saved);
    expectNoMessages();
}

TEST_F (ProcessorState, ABlobAnotherVersionWroteLoadsWithWhatIsOutOfRangeClamped)
{
    // Program 6 holds thirteen effect slots and seventeen layers in zone 1, as a blob may; then the bytes of
    // the saved state are changed where only another version would write such values.
    auto& p = create();
    auto& program = *p.getModelForTests().getProgram (6);
    for (int e = 0; e < 13; ++e)
        program.effects[1].add (dualSlot().release());
    for (int j = 0; j < 17; ++j)
        program.layers[1].add (new LayerRecord());
    program.layers[1][16]->tune = 0.75f;
    p.setCurrentProgram (5);
    const auto good = stateOf (p);

    auto blob = good;
    const auto put = [&blob] (size_t offset, const void* bytes, size_t size) { std::memcpy (static_cast<char*> (blob.getData()) + offset, bytes, size); };
    const int page = 3, code = 300;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const size_t firstValues = 29 + 3 + 5 + 3 + 6 + 7 + 7 + 6 + 3 + 8;   // header, P0, "Sine", Z0, four names, switches, count
    put (25, &page, 4);                                   // the editor page
    put (firstValues + 4 * 200, &nan, 4);                 // zone value 200 of program 0, zone 0: no parameter's
    put (blob.getSize() - 8 - 4, &code, 4);               // the remote code of the last parameter but one
    ASSERT_EQ (good.getSize(), blob.getSize());

    processor.reset();
    auto& q = create();
    q.setStateInformation (blob.getData(), (int) blob.getSize());
    expectNoMessages();
    EXPECT_TRUE (q.getJobInput().pendingState.isEmpty()) << "the blob was taken";
    EXPECT_EQ (q.getCurrentProgram(), 5);
    EXPECT_EQ (q.getModelForTests().getEditorPage(), 2);
    EXPECT_EQ (q.getModelForTests().getProgram (0)->zoneValues[0][200], 0.0f);
    EXPECT_EQ (parameter (67762).remoteCC, -1);
    ASSERT_EQ (q.getModelForTests().getProgram (6)->effects[1].size(), 13);
    ASSERT_EQ (q.getModelForTests().getProgram (6)->layers[1].size(), 17);
    EXPECT_EQ (q.getModelForTests().getProgram (6)->layers[1][16]->tune, 0.75f);
    EXPECT_EQ (q.getModelForTests().getProgram (6)->layers[1][16]->zoneWaveforms, q.getModelForTests().getZoneWaveforms (1));

    // Selected, the zone binds its first sixteen layers and twelve slots and plays all of them.
    q.setCurrentProgram (6);
    EXPECT_EQ (q.getCurrentProgram(), 6);
    EXPECT_EQ (parameter (MParameterLayout::layerParameter (1, 15, 5)).storage, &q.getModelForTests().getProgram (6)->layers[1][15]->tune);
}

TEST_F (ProcessorState, TheBankNameComesBackWithItsProgramsAfterARestart)
{
    // A bank loaded from the menu: its programs and its name.
    auto& p = create();
    fillProgram5 (p);
    p.getModelForTests().setBankName ("Test Bank");
    const auto saved = stateOf (p);
    juce::MemoryBlock program;
    p.getCurrentProgramStateInformation (program);

    // The restarted engine starts on the default bank; the shell then uploads the state it kept.
    processor.reset();
    auto& q = create();
    ASSERT_EQ (q.getModelForTests().getBankName(), "Default");
    q.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (q.getModelForTests().getBankName(), "Test Bank");
    EXPECT_EQ (q.getModelForTests().getProgram (5)->name, "Everything");
    EXPECT_EQ (stateOf (q), saved);

    // A program and a bank of an earlier version name no bank: the name stays.
    q.getModelForTests().setBankName ("Mine");
    q.setStateInformation (program.getData(), (int) program.getSize());
    const auto earlier = juce::MemoryBlock (saved.getData(), saved.getSize() - 15);   // without "BANK", "Test Bank"
    q.setStateInformation (earlier.getData(), (int) earlier.getSize());
    EXPECT_EQ (q.getModelForTests().getBankName(), "Mine");
    EXPECT_EQ (q.getModelForTests().getProgram (5)->name, "Everything");

    // A bank file's programs take the file's name, whatever the blob says; one that fails changes nothing.
    MEditorModel editorModel (q);
    auto bank = saved;
    editorModel.swapPendingState (bank);
    editorModel.setPendingBankName ("Renamed");
    q.queueProcessingJob (ProcessingJob::loadState);
    EXPECT_EQ (q.getModelForTests().getBankName(), "Renamed");
    EXPECT_TRUE (q.getJobInput().pendingBankName.isEmpty()) << "taken by the job";
    juce::MemoryBlock junk ("junk", 4);
    editorModel.swapPendingState (junk);
    editorModel.setPendingBankName ("Junk");
    q.queueProcessingJob (ProcessingJob::loadState);
    EXPECT_EQ (q.getModelForTests().getBankName(), "Renamed");
    deliverMessages();
    EXPECT_EQ (messages, juce::StringArray (loadError));
    juce::MemoryBlock none;
    editorModel.swapPendingState (none);
}

TEST_F (ProcessorState, TheEngineStartsOnTheDefaultBankWhateverNameItsFileHolds)
{
    auto& p = create();
    p.getModelForTests().setBankName ("Test Bank");
    p.getModelForTests().getProgram (0)->name = "Saved Over";
    ASSERT_TRUE (product.getChildFile ("Banks/Default.MirvoTQBank").replaceWithData (stateOf (p).getData(), stateOf (p).getSize()));

    processor.reset();
    auto& q = create();
    EXPECT_EQ (q.getModelForTests().getProgram (0)->name, "Saved Over");
    EXPECT_EQ (q.getModelForTests().getBankName(), "Default");
    expectNoMessages();
}
