// The shell's parameter changes wait while the processor is suspended and arrive, newest values, after it.
#include "engine/processor/MHeldParameterChanges.h"
#include "tests/support/SilentAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
    /** Logs every value set on its parameter, which tells its knob of each. */
    struct LoggingKnob : MirvoTQParameter::Knob
    {
        LoggingKnob (int n, const MirvoTQParameter& p, juce::StringArray& l) : number (n), parameter (p), log (l) {}
        void parameterValueChanged() override   { log.add (juce::String (number) + "=" + juce::String (parameter.getValue())); }

        int number;
        const MirvoTQParameter& parameter;
        juce::StringArray& log;
    };

    // Three parameters on one table row, told apart by index and storage alone, each with a knob
    // logging to one shared list. The knobs are declared last and so are destroyed first, while
    // the parameters and the log they refer to still exist.
    struct ThreeParameters : SilentAudioProcessor
    {
        ThreeParameters()
        {
            // The knobs keep references to the parameters, so room for all three is taken before
            // the first reference is handed out.
            parameters.reserve (3);
            for (int i = 0; i < 3; ++i)
            {
                auto& parameter = parameters.add (0, &values[i], MParameterTable::get().zone[0]);
                knobs.push_back (std::make_unique<LoggingKnob> (i, parameter, log));
                parameter.attachKnob (knobs.back().get());
            }
        }
        float values[3] {};
        MParameterList parameters { *this };
        juce::StringArray log;
        std::vector<std::unique_ptr<LoggingKnob>> knobs;
    };
}

TEST (HeldParameterChanges, WhileSuspendedTheNewestValuesWaitInTheOrderFirstTouched)
{
    ThreeParameters processor;
    MHeldParameterChanges held (3);

    held.pass (processor, processor.parameters, 1, 0.25f);
    EXPECT_EQ (processor.log, juce::StringArray ("1=0.25")) << "applied at once while processing runs";
    processor.log.clear();

    processor.suspendProcessing (true);
    // Parameter 2 is touched first and keeps that place when 0.75 replaces 0.5; parameter 0
    // follows with 0.2 in place of 0.1. Indices 3 and -1 lie outside the list and leave nothing
    // behind.
    const std::pair<int, float> changes[] = { { 2, 0.5f }, { 0, 0.1f }, { 2, 0.75f }, { 3, 1.0f }, { -1, 1.0f }, { 0, 0.2f } };
    for (auto [index, value] : changes)
        held.pass (processor, processor.parameters, index, value);
    // A release during suspension applies nothing and loses nothing.
    held.release (processor, processor.parameters);
    EXPECT_TRUE (processor.log.isEmpty()) << processor.log.joinIntoString (" ");
    EXPECT_FALSE (held.isEmpty());

    processor.suspendProcessing (false);
    held.release (processor, processor.parameters);
    EXPECT_EQ (processor.log.joinIntoString (" "), "2=0.75 0=0.2");
    EXPECT_TRUE (held.isEmpty());

    processor.log.clear();
    held.release (processor, processor.parameters);
    EXPECT_TRUE (processor.log.isEmpty()) << "each held change is applied once";

    // Far more changes than one block carries still take no more room than one value per parameter.
    processor.suspendProcessing (true);
    // The last three rounds decide the result: i = 99997, 99998 and 99999 fall to parameters 1, 2
    // and 0, while the order stays that of first touch, 0, 1, 2.
    for (int i = 0; i < 100000; ++i)
        held.pass (processor, processor.parameters, i % 3, (float) i / 100000.0f);
    processor.suspendProcessing (false);
    held.release (processor, processor.parameters);
    EXPECT_EQ (processor.log.joinIntoString (" "), "0=0.99999 1=0.99997 2=0.99998");
}
