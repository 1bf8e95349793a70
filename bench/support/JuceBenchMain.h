// JuceBenchMain: the shared main of the benchmarks that need JUCE's message manager for the whole run.
#pragma once

#include <functional>

namespace JuceBenchMain
{
    /** Runs once the benchmarks are done, while the message manager still exists: what hosted plug-ins a
        benchmark kept for the whole run goes here. */
    void atEnd (std::function<void()> teardown);
}
