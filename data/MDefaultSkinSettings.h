#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The values of the default skin's "Skin Settings.xml", matching the images MDefaultSkinImages paints. */
namespace MDefaultSkinSettings
{
    void fill (juce::PropertySet& settings);
}
