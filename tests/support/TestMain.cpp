#include "TestLogFile.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    useTestLogFile();
    ::testing::InitGoogleTest (&argc, argv);
    // Test programs run on the message thread, with the message manager alive; GUI tests find a display
    // because the test command starts Xvfb.
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
