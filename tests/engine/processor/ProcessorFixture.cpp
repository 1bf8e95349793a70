/*
 * Gives processor tests a processor on the generated data folder; create() expects it to use the
 * fixture's own files object, and teardown destroys it before the base cleans up.
 */
#include "ProcessorFixture.h"

void ProcessorFixture::SetUp()
{
    EffectFolderFixture::SetUp();
    product = data.getChildFile ("Mirvo TQ");
}

void ProcessorFixture::TearDown()
{
    processor.reset();
    EffectFolderFixture::TearDown();
}

MirvoTqAudioProcessor& ProcessorFixture::create()
{
    processor = MirvoTqAudioProcessor::createProcessor();
    EXPECT_EQ (processor->getDataFiles(), files.get());
    return *processor;
}

MirvoTQParameter& ProcessorFixture::parameter (int index)
{
    auto* p = processor->getMirvoParameter (index);
    EXPECT_NE (p, nullptr) << index;
    return *p;
}
