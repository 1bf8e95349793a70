#pragma once

#include "PluginDescription.h"

/** The files the engine and the scanner program exchange in the scanner folder: one request "ScanThis.dat"
    and one result "ScanResult<index>.dat" per plug-in type found. Both programs use these functions. */
namespace MScanFiles
{
    juce::File getRequestFile (const juce::File& scannerFolder);
    juce::File getResultFile (const juce::File& scannerFolder, int index);

    /** Replaces the request with the path: UTF-8, no byte-order mark, no line ending. */
    bool writeRequest (const juce::File& scannerFolder, const juce::String& fileOrIdentifier);

    /** Every line of the request is one path; a missing or empty file gives none. */
    juce::StringArray readRequest (const juce::File& scannerFolder);

    /** "MScan" holding the type's "PLUGIN" element, written through a temporary file. */
    bool writeResult (const juce::File& scannerFolder, int index, const mirvo::PluginDescription& type);

    /** The document's root element, or null when the file has none (missing, partly written, not XML). */
    std::unique_ptr<juce::XmlElement> readResultDocument (const juce::File& resultFile);
}
