#pragma once

#include "engine/processor/MEditorModel.h"
#include "engine/processor/MirvoTqAudioProcessor.h"
#include "tests/support/DataFolderFixture.h"
#include "tests/support/EffectFolderFixture.h"

/** A generated data folder with the built limiter and reverbs, and a processor created on it. */
class ProcessorFixture : public EffectFolderFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    /** Opens the data folder again, as the engine does at start. */
    std::unique_ptr<MirvoDataFiles> open()   { return std::make_unique<MirvoDataFiles>(); }
    /** Every file and folder below the temporary directory, with sizes and times. */
    juce::StringArray snapshot() const   { return DataFolderFixture::snapshotOf (root); }

    /** Creates the processor (the data folder's object is the process-wide one while the fixture runs). */
    MirvoTqAudioProcessor& create();

    MirvoTQParameter& parameter (int index);

    std::unique_ptr<MirvoTqAudioProcessor> processor;
    juce::File product;   // the synthesizer's own folder inside the data folder
};
