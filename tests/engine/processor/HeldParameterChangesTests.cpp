// The shell's parameter changes wait while the processor is suspended and arrive, newest values, after it.
#include "engine/processor/MHeldParameterChanges.h"
#include "tests/support/SilentAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
    struct LoggedParameter : juce::AudioProcessorParameter
    {
        LoggedParameter (int n, juce::StringArray& l) : number (n), log (l) {}

        float getValue() const override            { return value; }
        void setValue (float v) override           { value = v; log.add (juce::String (number) + "=" + juce::String (v)); }
        float getDefaultValue() const override     { return 0; }
        juce::String getName (int) const override  { return juce::String (number); }
        juce::String getLabel() const override     { return {}; }
        float getValueForText (const juce::String&) const override { return 0; }

        int number;
        float value = 0;
        juce::StringArray& log;
    };

    struct ThreeParameters : SilentAudioProcessor
    {
        ThreeParameters()
        {
            for (int i = 0; i < 3; ++i)
                addParameter (new LoggedParameter (i, log));
        }
        juce::StringArray log;
    };
}

TEST (HeldParameterChanges, WhileSuspendedTheNewestValuesWaitInTheOrderFirstTouched)
{
    ThreeParameters processor;
    MHeldParameterChanges held (3);

    held.pass (processor, 1, 0.25f);
    EXPECT_EQ (processor.log, juce::StringArray ("1=0.25")) << "applied at once while processing runs";
    processor.log.clear();

    processor.suspendProcessing (true);
    const std::pair<int, float> changes[] = { { 2, 0.5f }, { 0, 0.1f }, { 2, 0.75f }, { 3, 1.0f }, { -1, 1.0f }, { 0, 0.2f } };
    for (auto [index, value] : changes)
        held.pass (processor, index, value);
    held.release (processor);
    EXPECT_TRUE (processor.log.isEmpty()) << processor.log.joinIntoString (" ");
    EXPECT_FALSE (held.isEmpty());

    processor.suspendProcessing (false);
    held.release (processor);
    EXPECT_EQ (processor.log.joinIntoString (" "), "2=0.75 0=0.2");
    EXPECT_TRUE (held.isEmpty());

    processor.log.clear();
    held.release (processor);
    EXPECT_TRUE (processor.log.isEmpty()) << "each held change is applied once";

    // Far more changes than one block carries still take no more room than one value per parameter.
    processor.suspendProcessing (true);
    for (int i = 0; i < 100000; ++i)
        held.pass (processor, i % 3, (float) i / 100000.0f);
    processor.suspendProcessing (false);
    held.release (processor);
    EXPECT_EQ (processor.log.joinIntoString (" "), "0=0.99999 1=0.99997 2=0.99998");
}
