#pragma once

#include <juce_core/juce_core.h>

/** The default bank file "Default.MirvoTQBank": a processor state in the all-programs form that holds no
    programs and no remote codes, so loading it keeps the processor's own initial programs. */
namespace MDefaultBank
{
    juce::MemoryBlock create();
}
