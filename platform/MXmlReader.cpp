/*
 * Checks an XML document against a narrow set of rules before JUCE's own parser sees it, and turns
 * the first fault into a message with its line. The Checker goes over the encoding first and then
 * over the structure with a shared cursor, p; it builds no tree. A step that fails records the
 * problem and returns false, and its callers return at once, so p still marks the place. Bytes
 * from memory, a string or a file take the same path: check, then XmlDocument, then, for a file,
 * the root tag test.
 */
#include "MXmlReader.h"
#include "MUtf8.h"

#include <cstring>

namespace
{
    /** The first byte of text the reader refuses, or nullptr: invalid or overlong UTF-8, surrogates, code
        points past U+10FFFF, NUL and control characters other than tab and line ends. why says which. */
    const char* firstRefusedCharacter (const char* begin, const char* end, const char*& why)
    {
        const auto* s = reinterpret_cast<const unsigned char*> (begin);
        const auto* e = reinterpret_cast<const unsigned char*> (end);
        while (s < e)
        {
            const unsigned c = *s;
            // Tested before characterLength, which takes a byte below 0x80, NUL included, as a
            // good one-byte character.
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            {
                why = c == 0 ? "NUL character" : "control character";
                return reinterpret_cast<const char*> (s);
            }
            const int length = MUtf8::characterLength (s, e);
            if (length == 0)
            {
                why = "invalid UTF-8";
                return reinterpret_cast<const char*> (s);
            }
            s += length;
        }
        return nullptr;
    }

    /** Walks the document once, byte by byte; the first fault stops it. */
    class Checker
    {
    public:
        Checker (const char* data, size_t size) : p (data), end (data + size), begin (data) {}

        juce::String run()
        {
            // The encoding comes first because the later steps compare single bytes with ASCII
            // marks. In valid UTF-8 the bytes of a longer character are all 0x80 or above, so none
            // of them can pass for a '<', a quote or a space.
            if (! validUtf8())
                return problem;
            if (end - p >= 3 && std::memcmp (p, "\xEF\xBB\xBF", 3) == 0)
                p += 3;
            // The white space after the name matters: a processing instruction whose name merely
            // begins with xml is not taken for the declaration and is left to skipMisc, which
            // refuses it. The length test keeps p[5] inside the buffer.
            if (startsWith ("<?xml") && (end - p > 5) && isSpace (p[5]))
            {
                const char* close = find ("?>");
                if (close == nullptr)
                    { fail ("unterminated XML declaration"); return problem; }
                // A '<' before the closing mark means the mark found belongs to something further
                // on, so the declaration itself was never closed. p has not moved yet, so the
                // message names the line where the declaration starts.
                for (const char* c = p + 1; c < close; ++c)
                    if (*c == '<')
                        { fail ("'<' inside the XML declaration"); return problem; }
                p = close + 2;
            }
            if (! skipMisc())
                return problem;
            // skipMisc also succeeds at the end of the document, so one that holds only white
            // space and comments is caught here.
            if (p == end || *p != '<')
                { fail ("no root element"); return problem; }
            if (! element())
                return problem;
            if (! skipMisc())
                return problem;
            if (p != end)
                { fail ("content after the root element"); return problem; }
            return {};
        }

    private:
        // The next byte to look at, between begin and end. Where a step fails, p also decides
        // which line the message names.
        const char* p;
        const char* const end;
        const char* const begin;
        juce::String problem;

        bool fail (const juce::String& what)
        {
            int line = 1;
            for (const char* c = begin; c < p && c < end; ++c)
                if (*c == '\n')
                    ++line;
            problem = "line " + juce::String (line) + ": " + what;
            return false;
        }

        static bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
        // Names are ASCII only. An accented first letter gives "name expected"; one further on
        // ends the name there, and the caller then fails on the byte that is left.
        static bool isNameStart (char c) noexcept
        {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
        }
        static bool isNameChar (char c) noexcept
        {
            return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
        }

        bool startsWith (const char* s) const noexcept
        {
            const auto n = std::strlen (s);
            return (size_t) (end - p) >= n && std::memcmp (p, s, n) == 0;
        }

        // Searches from p without moving it, so the caller can still report the place where the
        // unclosed part began. The loop stops once fewer than n bytes remain, which keeps memcmp
        // inside the buffer.
        const char* find (const char* s) const noexcept
        {
            const auto n = std::strlen (s);
            for (const char* c = p; (size_t) (end - c) >= n; ++c)
                if (std::memcmp (c, s, n) == 0)
                    return c;
            return nullptr;
        }

        void skipSpace() noexcept
        {
            while (p < end && isSpace (*p))
                ++p;
        }

        bool validUtf8()
        {
            const char* why = nullptr;
            const char* bad = firstRefusedCharacter (begin, end, why);
            if (bad == nullptr)
                return true;
            // Moved only so that fail counts lines up to the bad byte; on success p stays at the
            // start for the walk.
            p = bad;
            return fail (why);
        }

        /** White space and comments (outside the root element). */
        bool skipMisc()
        {
            for (;;)
            {
                skipSpace();
                // Has to come before the test for a declaration, since a comment begins with the
                // same two characters.
                if (startsWith ("<!--"))
                {
                    if (! comment())
                        return false;
                    continue;
                }
                if (startsWith ("<?"))
                    return fail ("processing instruction");
                if (startsWith ("<!"))
                    return fail ("document type or declaration");
                return true;
            }
        }

        bool comment()
        {
            // Steps over the whole opening mark first, so its own dashes cannot serve as part of
            // the closing one.
            p += 4;
            const char* close = find ("-->");
            if (close == nullptr)
                return fail ("unterminated comment");
            p = close + 3;
            return true;
        }

        // Gives back a pointer into the document and a length, with no copy and no terminating
        // NUL: both are good only while the caller's bytes live, and length is not set on failure.
        bool name (const char*& start, size_t& length)
        {
            start = p;
            if (p == end || ! isNameStart (*p))
                return fail ("name expected");
            while (p < end && isNameChar (*p))
                ++p;
            length = (size_t) (p - start);
            return true;
        }

        /** One "&...;" at p: the five named ones and character references of real characters. */
        bool reference()
        {
            const char* semi = p + 1;
            // Bounds the search, so a stray '&' does not run through the rest of the document. The
            // body may have up to 12 bytes; the longest form accepted below, "#x" and eight
            // digits, has 10.
            while (semi < end && semi - p <= 12 && *semi != ';')
                ++semi;
            if (semi == end || *semi != ';')
                return fail ("unterminated entity");
            const juce::String body (p + 1, (size_t) (semi - p - 1));
            if (body == "lt" || body == "gt" || body == "amp" || body == "quot" || body == "apos")
            {
                p = semi + 1;
                return true;
            }
            // With document types refused, no document can declare entities of its own, so any
            // other name is unknown. A lone '#' ends here too.
            if (! body.startsWithChar ('#') || body.length() < 2)
                return fail ("unknown entity &" + body + ";");
            const bool hex = body[1] == 'x';
            const auto digits = body.substring (hex ? 2 : 1);
            // Eight digits at most keep the value well inside 64 bits, and the digit set shuts out
            // signs and spaces. Only a small x means hex: "&#X41;" is read as decimal and fails on
            // its X.
            if (digits.isEmpty() || digits.length() > 8
                || ! digits.containsOnly (hex ? "0123456789abcdefABCDEF" : "0123456789"))
                return fail ("bad character reference");
            const auto code = hex ? digits.getHexValue64() : digits.getLargeIntValue();
            // Keeps references to the same characters as raw text, so a NUL cannot come in as
            // "&#0;". "&#x41;" gives the digits 41, the code 65, and passes; "&#xD800;" is a
            // surrogate and does not.
            if (code < 0x20 ? (code != 9 && code != 10 && code != 13)
                            : (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
                return fail ("character reference to no allowed character");
            p = semi + 1;
            return true;
        }

        // Expects p at the opening quote, which element has checked. Only the same kind of quote
        // ends the value; the other kind is ordinary text, and a quote written as a reference is
        // stepped over whole by reference().
        bool attributeValue()
        {
            const char quote = *p++;
            while (p < end && *p != quote)
            {
                if (*p == '<')
                    return fail ("'<' in an attribute value");
                if (*p == '&')
                {
                    if (! reference())
                        return false;
                }
                else
                {
                    ++p;
                }
            }
            if (p == end)
                return fail ("unterminated attribute value");
            ++p;
            return true;
        }

        /** The element whose '<' is at p, with everything inside it; nesting kept on an explicit stack. */
        bool element()
        {
            // The name points into the document for comparison with the closing tag. text and
            // children record what the element has held so far; an element may have one or the
            // other, not both.
            struct Open { const char* name; size_t length; bool text; bool children; };
            std::vector<Open> stack;

            for (;;)
            {
                // p is at '<' of a start tag.
                ++p;
                Open open { nullptr, 0, false, false };
                if (! name (open.name, open.length))
                    return false;
                bool empty = false;
                for (;;)
                {
                    // Remembered to see whether any white space was skipped. The tag may end
                    // without it, so '>' and '/' are tested first, but a="1"b="2" fails at b
                    // because p has not moved since the closing quote.
                    const char* before = p;
                    skipSpace();
                    if (p == end)
                        return fail ("unterminated start tag");
                    if (*p == '>') { ++p; break; }
                    if (*p == '/')
                    {
                        if (p + 1 == end || p[1] != '>')
                            return fail ("'/' inside a start tag");
                        p += 2;
                        empty = true;
                        break;
                    }
                    if (p == before)
                        return fail ("white space expected between attributes");
                    const char* attrName; size_t attrLength;
                    if (! name (attrName, attrLength))
                        return false;
                    skipSpace();
                    if (p == end || *p != '=')
                        return fail ("'=' expected after an attribute name");
                    ++p;
                    skipSpace();
                    if (p == end || (*p != '"' && *p != '\''))
                        return fail ("quoted attribute value expected");
                    if (! attributeValue())
                        return false;
                }

                // Set before the new element is pushed, while back() is still its parent, and also
                // for an empty child, which is never pushed.
                if (! stack.empty())
                    stack.back().children = true;
                if (! empty)
                {
                    // The root counts as depth 1. An empty element does not go on the stack, so it
                    // is not held against the limit.
                    if ((int) stack.size() + 1 > MXmlReader::maxDepth)
                        return fail ("elements nested too deeply");
                    stack.push_back (open);
                }

                // Content up to the next start tag, or closing tags until the root closes.
                for (;;)
                {
                    // True after the root's closing tag, or at once when the root is an empty
                    // element; p is then just past it. From here on there is an open element, so
                    // back() may be used.
                    if (stack.empty())
                        return true;
                    auto& top = stack.back();
                    if (p == end)
                        return fail ("unterminated element");
                    if (*p == '<')
                    {
                        // The longer marks are tested first: comments and CDATA sections begin
                        // like a declaration and would otherwise be refused as one. A comment
                        // leaves both flags alone, so it may stand among text or children.
                        if (startsWith ("<!--"))
                        {
                            if (! comment())
                                return false;
                            continue;
                        }
                        if (startsWith ("<![CDATA["))
                        {
                            p += 9;
                            const char* close = find ("]]>");
                            if (close == nullptr)
                                return fail ("unterminated CDATA section");
                            p = close + 3;
                            // Counts as text whatever is inside, even an empty section or one of
                            // white space alone.
                            top.text = true;
                        }
                        else if (startsWith ("<?"))
                        {
                            return fail ("processing instruction inside an element");
                        }
                        else if (startsWith ("<!"))
                        {
                            return fail ("declaration inside an element");
                        }
                        else if (startsWith ("</"))
                        {
                            p += 2;
                            const char* closeName; size_t closeLength;
                            if (! name (closeName, closeLength))
                                return false;
                            // The lengths are compared first, so memcmp never runs past either
                            // name and a mere prefix does not match. Case matters.
                            if (closeLength != top.length || std::memcmp (closeName, top.name, closeLength) != 0)
                                return fail ("closing tag does not match " + juce::String (top.name, top.length));
                            skipSpace();
                            if (p == end || *p != '>')
                                return fail ("'>' expected in a closing tag");
                            ++p;
                            stack.pop_back();
                            continue;
                        }
                        else
                        {
                            break;   // a child start tag
                        }
                    }
                    else if (*p == '&')
                    {
                        if (! reference())
                            return false;
                        top.text = true;
                    }
                    else
                    {
                        // White space is left out, so the indentation between child elements does
                        // not count as mixed content. A reference does count, even one that stands
                        // for a space.
                        if (! isSpace (*p))
                            top.text = true;
                        ++p;
                    }
                    // Catches text that follows a child. Text before a child is caught after the
                    // loop, as children is set only once the child's start tag has been read.
                    if (top.text && top.children)
                        return fail ("text and child elements mixed in " + juce::String (top.name, top.length));
                }
                if (stack.back().text)
                    return fail ("text and child elements mixed in "
                                 + juce::String (stack.back().name, stack.back().length));
            }
        }
    };
}

bool MXmlReader::isAcceptedText (const void* data, size_t size)
{
    const auto* text = static_cast<const char*> (data);
    const char* why = nullptr;
    // The size is tested first, so empty text is accepted even with a null pointer and no pointer
    // arithmetic is done on it.
    return size == 0 || firstRefusedCharacter (text, text + size, why) == nullptr;
}

// An empty string means the document was accepted; anything else is the reason it was not.
juce::String MXmlReader::check (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return "empty document";
    return Checker (static_cast<const char*> (data), size).run();
}

MXmlReader::Result MXmlReader::parse (const void* data, size_t size)
{
    Result r;
    r.problem = check (data, size);
    if (r.problem.isNotEmpty())
        return r;

    auto* text = static_cast<const char*> (data);
    // The Checker stepped over the byte order mark only with its own cursor, so it has to be taken
    // off again before the text goes to JUCE.
    if (size >= 3 && std::memcmp (text, "\xEF\xBB\xBF", 3) == 0)
    {
        text += 3;
        size -= 3;
    }
    r.element = juce::XmlDocument::parse (juce::String::fromUTF8 (text, (int) size));
    // JUCE's parser has the last word: should it return nothing for a document that passed the
    // check, the result still carries a reason.
    if (r.element == nullptr)
        r.problem = "not a well-formed document";
    return r;
}

MXmlReader::Result MXmlReader::parse (const juce::String& text)
{
    const char* utf8 = text.toRawUTF8();
    // strlen gives the size in bytes, which parse needs; the string's own length counts characters
    // and falls short once one takes more than a byte.
    return parse (utf8, std::strlen (utf8));
}

MXmlReader::Result MXmlReader::readFile (const juce::File& file, const MFileReader::Limits& limits,
                                         const juce::String& requiredTag)
{
    juce::MemoryBlock bytes;
    const auto read = MFileReader::read (file, limits, bytes);
    if (! read.wasOk())
    {
        // A failed read is passed on with its problem unchanged; the path is put in front only of
        // problems found in the content.
        Result r;
        r.missing = read.isMissing();
        r.problem = read.problem;
        return r;
    }

    auto r = parse (bytes.getData(), bytes.getSize());
    // An empty requiredTag accepts any root. On a mismatch the tree is dropped, so a caller cannot
    // go on with a document of the wrong kind.
    if (r.wasOk() && requiredTag.isNotEmpty() && ! r.element->hasTagName (requiredTag))
    {
        r.element.reset();
        r.problem = "root element is not " + requiredTag;
    }
    if (r.problem.isNotEmpty())
        r.problem = file.getFullPathName() + ": " + r.problem;
    return r;
}
