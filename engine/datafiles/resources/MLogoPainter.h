#pragma once

#include <juce_graphics/juce_graphics.h>

/** Draws the product logo that the engine carries as a resource (532 x 530, with alpha). */
namespace MLogoPainter
{
    juce::Image paint();
}
