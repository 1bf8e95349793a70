/*
 * Gives the plug-in wrapper a new processor, which the caller owns.
 */
#include "TandemCoreAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TandemCoreAudioProcessor();
}
