#include "MShownText.h"

#include <string>

namespace
{
    constexpr size_t keptAtEachEnd = 120;

    // Worked on the UTF-8 bytes: the framework's strings find a character by counting from the start, which
    // over a long text of many lines would cost its length squared again.
    bool startsCharacter (char byte) { return (static_cast<unsigned char> (byte) & 0xc0) != 0x80; }

    size_t characters (const char* begin, const char* end)
    {
        size_t count = 0;
        for (auto* p = begin; p != end; ++p)
            count += startsCharacter (*p) ? 1 : 0;
        return count;
    }

    /** Where the character after the first n of [begin, end) starts. */
    const char* afterCharacters (const char* begin, const char* end, size_t n)
    {
        auto* p = begin;
        for (size_t seen = 0; p != end; ++p)
            if (startsCharacter (*p) && seen++ == n)
                break;
        return p;
    }

    void appendLine (std::string& out, const char* begin, const char* end)
    {
        const auto bytes = (size_t) (end - begin);
        const auto count = bytes <= (size_t) MShownText::maxLineLength ? bytes : characters (begin, end);
        if (count <= (size_t) MShownText::maxLineLength)
        {
            out.append (begin, bytes);
            return;
        }
        out.append (begin, afterCharacters (begin, end, keptAtEachEnd));
        out += " [... " + std::to_string (count - 2 * keptAtEachEnd) + " characters left out ...] ";
        out.append (afterCharacters (begin, end, count - keptAtEachEnd), end);
    }
}

juce::String MShownText::shortenLongLines (const juce::String& text)
{
    const auto* begin = text.toRawUTF8();
    const auto* end = begin + text.getNumBytesAsUTF8();
    std::string out;
    out.reserve ((size_t) (end - begin));
    for (auto* line = begin;;)
    {
        auto* lineEnd = line;
        while (lineEnd != end && *lineEnd != '\n')
            ++lineEnd;
        appendLine (out, line, lineEnd);
        if (lineEnd == end)
            break;
        out += '\n';
        line = lineEnd + 1;
    }
    return juce::String::fromUTF8 (out.data(), (int) out.size());
}
