// The main of the benchmarks that host plug-ins or open a data folder: JUCE's message manager
// exists for the whole run, as it does in the engine.
#include "JuceBenchMain.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
    std::function<void()>& teardownAtEnd()
    {
        static std::function<void()> teardown;
        return teardown;
    }
}

void JuceBenchMain::atEnd (std::function<void()> teardown)
{
    teardownAtEnd() = std::move (teardown);
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (teardownAtEnd())
        teardownAtEnd()();
    return 0;
}
