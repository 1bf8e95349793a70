#pragma once

#include "EffectFolderFixture.h"
#include "MirvoTqAudioProcessor.h"

/** A generated data folder with the built limiter and reverbs, and a processor created on it. */
class ProcessorFixture : public EffectFolderFixture
{
protected:
    void TearDown() override;

    /** Creates the processor (the data folder's object is the process-wide one while the fixture runs). */
    MirvoTqAudioProcessor& create();

    MirvoTQParameter& parameter (int index);

    std::unique_ptr<MirvoTqAudioProcessor> processor;
};
