// The VST2 build loaded through the framework's VST2 hosting, with that hosting built under AddressSanitizer:
// loading, preparing at several block sizes (each prepare builds speaker arrangements) and the round trip.
#include "tests/support/ShellHost.h"
#include "tests/support/ShellTestSetup.h"

#include <gtest/gtest.h>

TEST (ShellVst2UnderAsan, LoadsPreparesAndMakesTheRoundTrip)
{
    ShellTestSetup setup ({ juce::File (MIRVO_TEST_ENGINE_PATH) });

    juce::String error;
    auto shell = ShellHost::load (ShellHost::Format::vst2, 44100.0, 512, error);
    ASSERT_NE (shell, nullptr) << error;
    EXPECT_EQ (shell->getParameters().size(), 6000);

    ASSERT_TRUE (ShellTestSetup::waitFor ([&] { return ShellHost::allEqual (ShellHost::process (*shell, 64, 0.2f), 0.1f); }, 15000));

    for (int n : { 32, 256, 1024, 4096 })
    {
        shell->releaseResources();
        shell->setPlayConfigDetails (2, 2, 48000.0, n);
        shell->prepareToPlay (48000.0, n);
        EXPECT_TRUE (ShellTestSetup::waitFor ([&] { return ShellHost::allEqual (ShellHost::process (*shell, n, 0.4f), 0.2f); }, 5000)) << n;
    }

    shell->releaseResources();
}
