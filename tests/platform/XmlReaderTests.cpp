/*
 * Feeds small documents to MXmlReader and checks which it takes and which it refuses. A table
 * pairs each text with the expected verdict; for an accepted row the same text also goes through
 * JUCE's parser, and the two trees must match. The remaining tests cover the line number in a
 * problem, the overload that takes a juce::String, and the character check, which has to give the
 * same verdict alone as it does inside a document. Each test builds its own results, so they can
 * run in any order.
 */
#include "platform/MXmlReader.h"

#include <gtest/gtest.h>

namespace
{
    // Used in one accepted row and one refused row, so a long attribute by itself is shown not to
    // be the reason for a refusal.
    const std::string longName (70, 'n');

    struct Case
    {
        const char* what;
        // A std::string rather than a char pointer, because one row holds a NUL in the middle:
        // "<A>a\0b</A>" is given its length of 10, and a plain literal would end after "<A>a".
        std::string text;
        bool accepted;
    };

    // The table is built on the first call and then kept, so the reference stays valid for the
    // whole run.
    const std::vector<Case>& cases()
    {
        // The nesting rows bracket the depth limit: 32 open elements pass and 40 fail. When
        // changing the limit, move both rows with it. The row with 200000 levels never closes its
        // elements, so it is refused in any case; what it adds is that parsing must return at all
        // instead of exhausting the stack.
        static const std::vector<Case> table {
            { "plain document", "<A x=\"1\" y='2'><B/><C>text &amp; &lt;more&gt; &#65;&#x42;</C></A>", true },
            { "declaration, BOM, comments and white space",
              "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- c -->\n<A>\n  <B/>\n  <!-- c --></A>\n", true },
            { "UTF-8 text and attribute", "<A n=\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB9\">\xC3\xA9</A>", true },
            { "CDATA alone", "<A><![CDATA[<not a tag>]]></A>", true },
            { "text after a comment", "<A><!--c-->text</A>", true },
            { "long attributes without text", "<V><K><P name=\"" + longName + "\" file=\"/a.so\"/></K></V>", true },
            { "processing instruction inside an element", "<REGISTRY><?a?>b</REGISTRY>", false },
            { "processing instruction before a child", "<A><?a?><B/></A>", false },
            { "processing instruction after the root", "<A/><?a?>", false },
            { "text followed by a child with long attributes",
              "<PROPERTIES><VALUE name=\"pluginList\"><KNOWNPLUGINS>x<PLUGIN name=\"" + longName
                  + "\" file=\"/a.so\"/></KNOWNPLUGINS></VALUE></PROPERTIES>", false },
            { "text after a child", "<A><B/>x</A>", false },
            { "entity text before a child", "<A>&amp;<B/></A>", false },
            { "CDATA before a child", "<A><![CDATA[ ]]><B/></A>", false },
            { "document type", "<!DOCTYPE A [<!ENTITY e \"<B/>\">]><A>&e;</A>", false },
            { "unknown entity", "<A>&nbsp;</A>", false },
            { "character reference to NUL", "<A>&#0;</A>", false },
            { "character reference past Unicode", "<A>&#x110000;</A>", false },
            { "character reference to a surrogate", "<A a=\"&#xD800;\"/>", false },
            { "invalid UTF-8: lone 0xFC", "<A n=\"\xFC\"/>", false },
            { "invalid UTF-8: overlong slash", "<A n=\"\xC0\xAF\"/>", false },
            { "invalid UTF-8: truncated sequence", "<A>\xE2\x82</A>", false },
            { "invalid UTF-8: encoded surrogate", "<A>\xED\xA0\x80</A>", false },
            { "NUL byte", std::string ("<A>a\0b</A>", 10), false },
            { "control character", "<A>\x01</A>", false },
            { "unmatched closing tag", "<A><B></A></B>", false },
            { "unterminated element", "<A><B/>", false },
            { "unterminated attribute", "<A x=\"1/>", false },
            { "unquoted attribute", "<A x=1/>", false },
            { "'<' in an attribute", "<A x=\"<\"/>", false },
            { "two roots", "<A/><B/>", false },
            { "text after the root", "<A/>x", false },
            { "nothing but a declaration", "<?xml version=\"1.0\"?>", false },
            { "empty", "", false },
            { "too deep", [] { std::string s; for (int i = 0; i < 40; ++i) s += "<a>"; for (int i = 0; i < 40; ++i) s += "</a>"; return s; }(), false },
            { "deep enough", [] { std::string s; for (int i = 0; i < 32; ++i) s += "<a>"; for (int i = 0; i < 32; ++i) s += "</a>"; return s; }(), true },
            { "very deep (stack of our own)", [] { std::string s; for (int i = 0; i < 200000; ++i) s += "<a>"; return s; }(), false },
        };
        return table;
    }
}

TEST (XmlReader, AcceptsOurSubsetAndRefusesWhatJuceMishandles)
{
    for (const auto& c : cases())
    {
        // All rows share the same checks below, so the trace is what tells which row failed.
        SCOPED_TRACE (c.what);
        const auto result = MXmlReader::parse (c.text.data(), c.text.size());
        EXPECT_EQ (result.wasOk(), c.accepted) << result.problem;
        // The problem text and the verdict have to agree: empty exactly when the document is
        // accepted, so callers may test either.
        EXPECT_EQ (result.problem.isEmpty(), c.accepted);
        if (! result.wasOk())
            continue;

        // What we accept, JUCE reads to the same tree, and prints in one line without fault.
        const auto withoutBom = c.text.rfind ("\xEF\xBB\xBF", 0) == 0 ? c.text.substr (3) : c.text;
        // JUCE gets the text without the three BOM bytes, if the row starts with them; our own
        // reader was given them and has to cope.
        auto juceTree = juce::parseXML (juce::String::fromUTF8 (withoutBom.data(), (int) withoutBom.size()));
        // A fatal check, since the tree is dereferenced next; if it fails, the rows after this one
        // are not run.
        ASSERT_NE (juceTree, nullptr);
        // With false, attributes must also come in the same order, not just have the same names
        // and values.
        EXPECT_TRUE (result.element->isEquivalentTo (juceTree.get(), false));
        EXPECT_TRUE (result.element->toString (juce::XmlElement::TextFormat().singleLine()).isNotEmpty());
    }
}

TEST (XmlReader, ProblemsNameTheLine)
{
    const std::string text = "<A>\n<B/>\n<?pi?>\n</A>";
    const auto result = MXmlReader::parse (text.data(), text.size());
    // Just the prefix is fixed; the wording after it may change freely.
    EXPECT_TRUE (result.problem.startsWith ("line 3: ")) << result.problem;
}

TEST (XmlReader, StoredTextIsCheckedToo)
{
    // A value's text (e.g. a properties file's "val") is outside input as well.
    EXPECT_FALSE (MXmlReader::parse (juce::String ("<E><?a?>b</E>")).wasOk());
    const auto ok = MXmlReader::parse (juce::String ("<E a=\"1\"/>"));
    // Must stop here on a refusal, because the next line reads through the element.
    ASSERT_TRUE (ok.wasOk());
    EXPECT_EQ (ok.element->getIntAttribute ("a"), 1);
}

TEST (XmlReader, TextCheckIsTheDocumentsCharacterCheck)
{
    // Parsers of values (skin texts, names) are fuzzed with exactly the text a document can hand them.
    const struct
    {
        const char* what;
        // In the overlong NUL row the literal is split before "1"; joined, the digit would be read
        // as part of the hex escape \x80.
        std::string text;
        bool accepted;
    } table[] = {
        { "ASCII, multi-byte, tab and line ends", "a,1\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB9\t\r\n", true },
        { "empty", "", true },
        { "overlong NUL, which JUCE's own check lets by", "5,\xF0\x80\x80\x80" "1", false },
        { "overlong slash", "\xC0\xAF", false },
        { "encoded surrogate", "\xED\xA0\x80", false },
        { "past Unicode", "\xF4\x90\x80\x80", false },
        { "truncated sequence", "x\xE2\x82", false },
        { "NUL byte", std::string ("a\0b", 3), false },
        { "control character", "\x01", false },
    };
    for (const auto& c : table)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (MXmlReader::isAcceptedText (c.text.data(), c.text.size()), c.accepted);
        // No row contains '<' or '&', so the wrapped text is well formed as markup and the
        // characters alone decide the verdict. The concatenation keeps an embedded NUL, and the
        // size passed on counts it.
        const auto document = "<A>" + c.text + "</A>";
        EXPECT_EQ (MXmlReader::check (document.data(), document.size()).isEmpty(), c.accepted);
    }
}
