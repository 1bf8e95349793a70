#pragma once

#include "MFileReader.h"

#include <juce_graphics/juce_graphics.h>

/** Loads the images the system reads from disk (skin images, "InitScreen.png"): the file is opened as a
    regular file of image size (links allowed: skins are shipped content) and decoded by MPngReader, so
    JUCE's own image decoders never see outside bytes. Only PNG is accepted.
*/
namespace MImageFile
{
    struct Result
    {
        juce::Image image;     // invalid when missing or refused
        juce::String problem;  // why the file was refused; empty when ok or missing
        bool missing = false;

        bool wasOk() const noexcept { return image.isValid(); }
    };

    Result load (const juce::File& file);

    /** PNG bytes to an ARGB image; problem says why when the image is invalid. */
    juce::Image decode (const void* data, size_t size, juce::String& problem);
}
