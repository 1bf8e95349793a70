#pragma once

#include "MFileReader.h"

#include <juce_core/juce_core.h>

/** The one way the system reads XML. Every document is first checked against the plain subset our files
    use, and only then handed to JUCE's parser, which loops for ever or crashes on some inputs outside it
    (a processing instruction inside an element; text followed by a child element, which its single-line
    writer cannot print). Refused: invalid UTF-8, NUL and control characters, a document type, processing
    instructions other than the leading declaration, mixed text and child elements, unknown entities,
    unmatched tags, anything after the root element and nesting deeper than maxDepth.
*/
namespace MXmlReader
{
    constexpr int maxDepth = 32;

    struct Result
    {
        std::unique_ptr<juce::XmlElement> element;   // the root element, or nullptr
        juce::String problem;                        // why the document was refused; empty when missing or ok
        bool missing = false;                        // (readFile) the file does not exist

        bool wasOk() const noexcept { return element != nullptr; }
    };

    /** True when the bytes hold only characters the reader accepts in a document: valid UTF-8 (no overlong
        forms or surrogates), no NUL and no control characters but tab and line ends. Text a document's
        values give is made of these. */
    bool isAcceptedText (const void* data, size_t size);

    /** Empty when the document is acceptable, else what is wrong with it (with its line). */
    juce::String check (const void* data, size_t size);

    Result parse (const void* data, size_t size);
    Result parse (const juce::String& text);

    /** Reads and parses a stored file; a requiredTag that does not match the root refuses the file. */
    Result readFile (const juce::File& file, const MFileReader::Limits& limits, const juce::String& requiredTag = {});
}
