// A knob's skin text from "Skin Settings.xml", read as a film strip and as a text knob, and written back.
#include "editor/MKnobSkinText.h"
#include "platform/MXmlReader.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Settings values reach the parser through the XML reader, which lets through only the characters
    // isAcceptedText accepts (JUCE's own UTF-8 check lets overlong forms by, which its strings then misread).
    if (! MXmlReader::isAcceptedText (data, size))
        return 0;
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);
    for (bool filmStrip : { true, false })
    {
        const auto place = MKnobSkinText::parse (text, filmStrip);
        const auto again = MKnobSkinText::parse (place.toText (filmStrip), filmStrip);
        if (again.x != place.x || again.y != place.y || again.height != place.height)
            __builtin_trap();
    }
    return 0;
}
