// The XML reader itself: whatever it accepts, JUCE's tree of it must print without fault.
#include "platform/MXmlReader.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto result = MXmlReader::parse (data, size);
    if (result.wasOk())
        (void) result.element->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).length();
    return 0;
}
