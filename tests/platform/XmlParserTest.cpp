/*
 * Drives platform::XmlParser over strings and files and checks the exact callbacks it makes, which
 * Recorder writes down as short strings in order. A test builds a parser, calls setDelegate and
 * any option setters (CDATA, HTML entities, reported elements), then calls parse() and compares
 * the recorded events, joined text, attributes, the bool result and parserError(). Failing inputs
 * are expected to give exactly one error as the last event and no end of document. The
 * XmlParserEntities fixture swaps libxml2's process-wide external entity loader for a counter in
 * SetUp and restores it in TearDown, so each of its tests also fails if any outside resource is
 * requested.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <libxml/parserInternals.h>

#include "support/TempFiles.h"
#include "platform/net/Url.h"
#include "platform/text/XmlParser.h"

using platform::XmlAttributes;
using platform::XmlError;
using platform::XmlName;
using platform::XmlParser;

namespace {

// Writes every event down as a short line, joins the text of each element the
// way a configuration reader does, and can stop the parse at a chosen element.
class Recorder : public platform::XmlParserDelegate {
public:
    // One string per callback, in arrival order. A text or cdata entry carries the piece exactly
    // as delivered, so a test comparing whole sequences also fixes how text was split; withoutText
    // removes text entries where that split may differ.
    std::vector<std::string> events;
    // Only foundCharacters pieces go here, not CDATA, so allText() leaves out CDATA whenever it is
    // reported separately.
    std::vector<std::string> pieces;
    std::map<std::string, std::string> textOf;  // element name -> joined text of its last occurrence
    // One map per didStartElement in start order, keyed by qualified name, so index 0 is the first
    // element reported; namespace declarations never appear in it.
    std::vector<std::map<std::string, std::string>> attributes;
    // Matched against the local name of each started element; the parse is aborted only after that
    // element's start has been recorded.
    std::string stopAt;
    int elements = 0;
    int errors = 0;
    // Holds the error from the most recent parseErrorOccurred; tests read its code, line and
    // message.
    XmlError lastError;

    void parserDidStartDocument(XmlParser&) override { events.push_back("start-document"); }
    // Records the start with the namespace in braces only when it is non-empty, so "start x:tagged
    // {urn:x}" and plain "start root" both occur.
    void didStartElement(XmlParser& parser, const XmlName& name, const XmlAttributes& attrs) override {
        ++elements;
        std::string ns(name.namespaceUri);
        events.push_back("start " + name.qualifiedName() + (ns.empty() ? "" : " {" + ns + "}"));
        std::map<std::string, std::string> copy;
        // Each attribute value is built into a std::string, so the map holds its own text once the
        // callback returns.
        for (auto a : attrs) copy[a.name.qualifiedName()] = std::string(a.value);
        attributes.push_back(copy);
        // Clearing here as well as at each end means textOf holds only the text after the last
        // child. For "<r>a<x>b</x>c</r>": start x clears "a", end x stores "b" and clears, then
        // end r stores "c".
        current_.clear();
        // abortParsing comes after the event is recorded, which is why "start stop" is the last
        // event in the abort test.
        if (name.localName == stopAt) parser.abortParsing();
    }
    void foundCharacters(XmlParser&, std::string_view text) override {
        events.push_back("text " + std::string(text));
        pieces.emplace_back(text);
        // Pieces are joined here so that text split across several callbacks compares as one
        // string in textOf.
        current_ += text;
    }
    // Reached only with setReportsCDataSeparately(true); CDATA joins current_ like ordinary text,
    // so textOf stays the same with the option on or off.
    void foundCData(XmlParser&, std::string_view data) override {
        events.push_back("cdata " + std::string(data));
        current_ += data;
    }
    void didEndElement(XmlParser&, const XmlName& name) override {
        events.push_back("end " + name.qualifiedName());
        // Keyed by local name, so a later element with the same name overwrites the earlier entry.
        textOf[std::string(name.localName)] = current_;
        current_.clear();
    }
    // Counts every error; the tests require exactly one per failed parse.
    void parseErrorOccurred(XmlParser&, const XmlError& error) override {
        ++errors;
        lastError = error;
        events.push_back("error");
    }
    void parserDidEndDocument(XmlParser&) override { events.push_back("end-document"); }

    // Scans the event list, since parserDidEndDocument leaves no separate flag.
    bool endedDocument() const {
        for (const auto& e : events)
            if (e == "end-document") return true;
        return false;
    }
    std::string allText() const {
        std::string s;
        for (const auto& p : pieces) s += p;
        return s;
    }

private:
    std::string current_;
};

// Sets the delegate before parse() so that start-document is recorded, and returns parse()'s own
// result.
bool parse(const std::string& xml, Recorder& recorder) {
    XmlParser parser(xml);
    parser.setDelegate(&recorder);
    return parser.parse();
}

// rfind with position 0 tests for the prefix "text ", so only character events are dropped; cdata
// and error entries stay.
std::vector<std::string> withoutText(const std::vector<std::string>& events) {
    std::vector<std::string> out;
    for (const auto& e : events)
        if (e.rfind("text ", 0) != 0) out.push_back(e);
    return out;
}

}  // namespace

// The newline after the declaration is outside the root, so it yields no text event; "<empty/>"
// gives a start and an end with nothing between.
TEST(XmlParser, ReportsElementsTextAndTheEndOfTheDocumentInOrder) {
    Recorder r;
    EXPECT_TRUE(parse("<?xml version=\"1.0\"?>\n<root><name>App</name><empty/></root>", r));
    EXPECT_EQ(r.events, (std::vector<std::string>{"start-document", "start root", "start name", "text App", "end name",
                                                  "start empty", "end empty", "end root", "end-document"}));
    EXPECT_EQ(r.errors, 0);
}

TEST(XmlParser, TextInPiecesJoinsToTheWholeText) {
    // Long enough to cross the boundaries at which the input is fed, with
    // entities and multi-byte letters spread through it.
    std::string expected, escaped;
    // 20000 lines with references and multi-byte letters make a long text; the decoded form must
    // equal expected once every reference is replaced.
    for (int i = 0; i < 20000; ++i) {
        expected += "line " + std::to_string(i) + " caf\xC3\xA9 & <b> \xE2\x82\xAC\n";
        escaped += "line " + std::to_string(i) + " caf\xC3\xA9 &amp; &lt;b&gt; &#8364;\n";
    }
    Recorder r;
    ASSERT_TRUE(parse("<root><long>" + escaped + "</long><short>x</short></root>", r));
    // More than two pieces shows the text of one element arrives in several callbacks.
    EXPECT_GT(r.pieces.size(), 2u);
    EXPECT_EQ(r.textOf["long"].size(), expected.size());
    // EXPECT_TRUE on == prints no operands on failure, unlike EXPECT_EQ on this large string; the
    // size check above gives the readable mismatch.
    EXPECT_TRUE(r.textOf["long"] == expected);
    EXPECT_EQ(r.textOf["short"], "x");
    // Each piece must be valid UTF-8 by itself, so no callback boundary falls inside a multi-byte
    // sequence.
    for (const auto& piece : r.pieces) EXPECT_TRUE(platform::isValidUtf8(piece));
}

TEST(XmlParser, EntitiesAndCharacterReferencesArriveDecodedAndWhole) {
    Recorder r;
    // The decimal and hexadecimal references name the same code point and must give the same
    // bytes; the last reference decodes to a four-byte sequence.
    ASSERT_TRUE(parse("<a>x &amp; y &#233; &#xE9; z &lt;&gt;&quot;&apos; &#128512;</a>", r));
    EXPECT_EQ(r.textOf["a"], "x & y \xC3\xA9 \xC3\xA9 z <>\"' \xF0\x9F\x98\x80");
    // No piece cuts a decoded character in two.
    for (const auto& piece : r.pieces) EXPECT_TRUE(platform::isValidUtf8(piece)) << piece;
}

TEST(XmlParser, AttributesArriveDecodedWithTheirPrefixes) {
    Recorder r;
    ASSERT_TRUE(
        parse("<root xmlns:x=\"urn:x\"><item id=\"7\" name=\"a &amp; b\" empty=\"\" accent=\"&#233;\" "
              "x:kind='single'/><x:tagged/></root>",
              r));
    // Three elements start: root, item and x:tagged.
    ASSERT_EQ(r.attributes.size(), 3u);
    // Even though root carries xmlns:x, its map is empty.
    EXPECT_TRUE(r.attributes[0].empty());  // namespace declarations are not attributes
    EXPECT_EQ(r.attributes[1],
              (std::map<std::string, std::string>{
                  {"id", "7"}, {"name", "a & b"}, {"empty", ""}, {"accent", "\xC3\xA9"}, {"x:kind", "single"}}));
    // Events 0 to 2 are start-document, start root and start item, so the self-closing item ends
    // at index 3 before x:tagged starts at 4.
    EXPECT_EQ(r.events[3], "end item");
    EXPECT_EQ(r.events[4], "start x:tagged {urn:x}");
}

TEST(XmlParser, CDataIsTextUnlessAskedForSeparately) {
    // The same document is parsed twice, once with CDATA folded into text and once with it
    // reported on its own.
    const std::string xml = "<a>one <![CDATA[<two> & three]]></a>";
    Recorder plain;
    ASSERT_TRUE(parse(xml, plain));
    EXPECT_EQ(plain.textOf["a"], "one <two> & three");

    Recorder separate;
    XmlParser parser(xml);
    parser.setDelegate(&separate);
    parser.setReportsCDataSeparately(true);
    ASSERT_TRUE(parser.parse());
    // The pieces hold only the plain text, because the CDATA went to foundCData, while textOf
    // below still joins both.
    EXPECT_EQ(separate.allText(), "one ");
    EXPECT_EQ(separate.textOf["a"], "one <two> & three");
    EXPECT_NE(std::find(separate.events.begin(), separate.events.end(), "cdata <two> & three"), separate.events.end());
}

TEST(XmlParser, MalformedInputStopsWithOneErrorAfterTheEventsBeforeIt) {
    Recorder r;
    // The mismatched "</c>" on the third line stops the parse, so neither "d" nor the end of root
    // is reported.
    EXPECT_FALSE(parse("<root>\n<a>one</a>\n<b>two</c>\n<d>never</d></root>", r));
    EXPECT_EQ(withoutText(r.events),
              (std::vector<std::string>{"start-document", "start root", "start a", "end a", "start b", "error"}));
    EXPECT_EQ(r.textOf["a"], "one");
    EXPECT_EQ(r.errors, 1);
    EXPECT_NE(r.lastError.code, 0);
    // The error line is 3, the line holding "</c>".
    EXPECT_EQ(r.lastError.line, 3);
    EXPECT_FALSE(r.lastError.message.empty());
}

TEST(XmlParser, EveryKindOfMalformedInputEndsInAnErrorAndNoEndOfDocument) {
    // Each input is malformed in a different way; every one must give one error, as the last
    // event, with no end of document.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"unclosed root", "<root><a>x</a>"},
        {"not XML", "just some words"},
        {"text after the root", "<root/>trailing"},
        {"two roots", "<a/><b/>"},
        {"bad entity", "<a>&nosuch;</a>"},
        {"lone ampersand", "<a>fish & chips</a>"},
        {"attribute without quotes", "<a b=c/>"},
        {"duplicate attribute", "<a b='1' b='2'/>"},
        {"invalid UTF-8", "<a>\xFF\xFE</a>"},
        {"control character", std::string("<a>\x01</a>")},
        {"truncated tag", "<root><a"},
        {"undeclared prefix", "<x:a/>"},
    };
    for (const auto& [label, xml] : cases) {
        SCOPED_TRACE(label);
        Recorder r;
        XmlParser parser(xml);
        parser.setDelegate(&r);
        EXPECT_FALSE(parser.parse());
        EXPECT_EQ(r.errors, 1);
        EXPECT_FALSE(r.endedDocument());
        ASSERT_FALSE(r.events.empty());
        EXPECT_EQ(r.events.back(), "error");
        // parserError() is read from the parser itself, apart from what the delegate received.
        EXPECT_NE(parser.parserError().code, 0);
    }
}

TEST(XmlParser, EmptyDocumentIsAnError) {
    // Empty input, whitespace only and a lone declaration each contain no element: one error and
    // no element start.
    for (std::string xml : {"", "   \n", "<?xml version=\"1.0\"?>"}) {
        SCOPED_TRACE(testing::PrintToString(xml));
        Recorder r;
        XmlParser parser(xml);
        parser.setDelegate(&r);
        EXPECT_FALSE(parser.parse());
        EXPECT_EQ(r.errors, 1);
        EXPECT_FALSE(r.endedDocument());
        EXPECT_EQ(r.elements, 0);
    }
}

// "full" refers to "app" and to "&amp;", so expansion is nested; "bold" holds markup that becomes
// a real b element.
TEST(XmlParser, InternalEntitiesAreExpanded) {
    Recorder r;
    ASSERT_TRUE(
        parse("<!DOCTYPE r [\n"
              "<!ENTITY app \"My App\">\n"
              "<!ENTITY full \"&app; v2 &amp; more\">\n"
              "<!ENTITY bold \"<b>strong</b>\">\n"
              "]>\n"
              "<r><t>&app;|&full;</t><u>&bold;</u></r>",
              r));
    // Both the direct and the nested use of app come out as "My App", and "&amp;" inside full
    // decodes to "&".
    EXPECT_EQ(r.textOf["t"], "My App|My App v2 & more");
    // The b element built from the entity's markup is reported like any other element.
    EXPECT_EQ(r.textOf["b"], "strong");
    EXPECT_EQ(r.errors, 0);
}

// Every test here also watches libxml2's loader of outside resources: the parser
// must never call it.
class XmlParserEntities : public ::testing::Test {
protected:
    // Writes the two files the entities below point at; their marker words are what
    // expectNothingLoaded searches for.
    void SetUp() override {
        std::ofstream(dir_ / "secret.txt") << "TOP-SECRET";
        std::ofstream(dir_ / "evil.dtd")
            << "<!ENTITY leaked \"LEAKED\">\n<!ENTITY % inner \"<!ENTITY deep 'DEEP'>\">\n%inner;\n";
        loads_ = 0;
        // The loader is process-wide libxml2 state, so the previous one is saved here and put back
        // in TearDown; otherwise the counter would stay installed for later tests.
        previousLoader_ = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(&countingLoader);
    }
    void TearDown() override {
        xmlSetExternalEntityLoader(previousLoader_);
        // Checked after the test body, so every TEST_F in this fixture also asserts that the
        // loader was never called.
        EXPECT_EQ(loads_, 0) << "the parser asked for an outside resource";
    }
    // Returns nullptr, so even a call loads nothing; the counter alone reveals that the call was
    // made.
    static xmlParserInputPtr countingLoader(const char*, const char*, xmlParserCtxtPtr) {
        ++loads_;
        return nullptr;
    }
    // Builds a file URL to a file that exists, so a parser that did fetch SYSTEM identifiers would
    // find real content.
    std::string fileUrl(const std::string& name) const {
        return platform::Url::fileUrl((dir_ / name).string()).absoluteString();
    }
    // Scans every event, text and element names included; attribute values are not in events and
    // are checked separately where needed.
    static void expectNothingLoaded(const Recorder& r) {
        for (const auto& e : r.events) {
            EXPECT_EQ(e.find("TOP-SECRET"), std::string::npos) << e;
            EXPECT_EQ(e.find("LEAKED"), std::string::npos) << e;
            EXPECT_EQ(e.find("DEEP"), std::string::npos) << e;
        }
    }
    tovimar::test::TempDir dir_;
    xmlExternalEntityLoader previousLoader_ = nullptr;
    // static inline, because the loader is a plain function pointer with no object through which
    // to reach a member.
    static inline int loads_ = 0;
};

// A reference to an unloaded external entity is an error, reported once; there is no end of
// document.
TEST_F(XmlParserEntities, ExternalGeneralEntityIsNeverLoaded) {
    Recorder r;
    bool ok = parse(
        "<!DOCTYPE r [<!ENTITY xxe SYSTEM \"" + fileUrl("secret.txt") + "\">]>\n<r><v>&xxe;</v><w>after</w></r>", r);
    expectNothingLoaded(r);
    // A reference to an entity that was not loaded is an error, reported once.
    EXPECT_FALSE(ok);
    EXPECT_EQ(r.errors, 1);
    EXPECT_FALSE(r.endedDocument());
}

TEST_F(XmlParserEntities, ExternalEntityInAnAttributeIsNeverLoaded) {
    Recorder r;
    // The result is ignored; only whether secret content reached events or attribute values
    // matters here.
    parse("<!DOCTYPE r [<!ENTITY xxe SYSTEM \"" + fileUrl("secret.txt") + "\">]>\n<r a=\"&xxe;\"/>", r);
    expectNothingLoaded(r);
    for (const auto& attrs : r.attributes)
        for (const auto& [k, v] : attrs) EXPECT_EQ(v.find("TOP-SECRET"), std::string::npos);
}

// A parameter entity from a file, referenced in the internal subset; leaked and deep could only
// come from that file.
TEST_F(XmlParserEntities, ExternalParameterEntityIsNeverLoaded) {
    Recorder r;
    parse("<!DOCTYPE r [<!ENTITY % ext SYSTEM \"" + fileUrl("evil.dtd") + "\">\n%ext;\n]>\n<r>&leaked;&deep;</r>", r);
    expectNothingLoaded(r);
    EXPECT_FALSE(r.endedDocument());
}

// The parameter entity is internal, yet its expansion is not performed, so leaked stays undeclared
// and the parse does not reach the end of the document.
TEST_F(XmlParserEntities, InternalParameterEntityIsNeverLoaded) {
    Recorder r;
    parse("<!DOCTYPE r [<!ENTITY % p \"<!ENTITY leaked 'LEAKED'>\">\n%p;\n]>\n<r>&leaked;</r>", r);
    expectNothingLoaded(r);
    EXPECT_FALSE(r.endedDocument());
}

// An external DTD subset; only the absence of loads and markers is checked, not the parse result.
TEST_F(XmlParserEntities, ExternalDtdIsNeverLoaded) {
    Recorder r;
    parse("<!DOCTYPE r SYSTEM \"" + fileUrl("evil.dtd") + "\">\n<r>&leaked;</r>", r);
    expectNothingLoaded(r);
}

// e0 holds 30 bytes and each of ten levels refers ten times to the one below, so e10 would expand
// to 30 × 10^10 bytes.
TEST(XmlParser, ExponentialEntityExpansionIsRefused) {
    std::string xml = "<!DOCTYPE r [\n<!ENTITY e0 \"lollollollollollollollollollol\">\n";
    for (int i = 1; i <= 10; ++i) {
        xml += "<!ENTITY e" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) xml += "&e" + std::to_string(i - 1) + ";";
        xml += "\">\n";
    }
    xml += "]>\n<r>&e10;</r>";
    Recorder r;
    EXPECT_FALSE(parse(xml, r));
    EXPECT_EQ(r.errors, 1);
    // Whatever text arrived before the refusal stays under 10 MiB.
    EXPECT_LT(r.allText().size(), 10u * 1024 * 1024);
}

// Aborting inside the start of "stop" suppresses its text "2" and every event after it.
TEST(XmlParser, AbortFromACallbackStopsEveryLaterEvent) {
    Recorder r;
    r.stopAt = "stop";
    XmlParser parser("<root><a>1</a><stop>2</stop><c>3</c></root>");
    parser.setDelegate(&r);
    EXPECT_FALSE(parser.parse());
    EXPECT_EQ(r.events,
              (std::vector<std::string>{"start-document", "start root", "start a", "text 1", "end a", "start stop"}));
    // 512 is the error code the parser reports after an abort from a callback, as pinned here.
    EXPECT_EQ(parser.parserError().code, 512);
}

// Stopping at the first item leaves two starts, root and that item, out of 100001 elements.
TEST(XmlParser, AbortDuringALargeDocumentStopsEarly) {
    std::string xml = "<root>";
    for (int i = 0; i < 100000; ++i) xml += "<item>" + std::to_string(i) + "</item>";
    xml += "</root>";
    Recorder r;
    r.stopAt = "item";
    EXPECT_FALSE(parse(xml, r));
    EXPECT_EQ(r.elements, 2);
    EXPECT_FALSE(r.endedDocument());
}

TEST(XmlParser, LargeDocumentIsParsedWhole) {
    // 40000 keys cycling through 50 names, each with an attribute n and text holding an entity and
    // a multi-byte letter, give a document over 1 MiB.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n";
    const int count = 40000;
    for (int i = 0; i < count; ++i)
        xml += "  <key" + std::to_string(i % 50) + " n=\"" + std::to_string(i) + "\">value " + std::to_string(i) +
               " &amp; caf\xC3\xA9</key" + std::to_string(i % 50) + ">\n";
    xml += "  <last>the end</last>\n</config>\n";
    ASSERT_GT(xml.size(), 1u << 20);

    // Keeps only counts and the current text rather than every event, to stay small over 40002
    // elements.
    struct Counter : platform::XmlParserDelegate {
        int elements = 0, ended = 0;
        bool mismatch = false;
        std::string text, lastN;
        void didStartElement(XmlParser&, const XmlName&, const XmlAttributes& attrs) override {
            ++elements;
            text.clear();
            // value() gives an optional; value_or("") leaves lastN empty for config and last,
            // which have no n attribute.
            lastN = std::string(attrs.value("n").value_or(""));
        }
        void foundCharacters(XmlParser&, std::string_view t) override { text += t; }
        void didEndElement(XmlParser&, const XmlName& name) override {
            // Only elements with n are compared with their expected text; for i = 7 the text must
            // be "value 7", then " & " and the letter.
            if (!lastN.empty() && text != "value " + lastN + " & caf\xC3\xA9") mismatch = true;
            lastN.clear();
            if (name.localName == "last" && text != "the end") mismatch = true;
        }
        void parserDidEndDocument(XmlParser&) override { ++ended; }
    } counter;
    XmlParser parser(xml);
    parser.setDelegate(&counter);
    ASSERT_TRUE(parser.parse());
    // 40000 keys plus config and last.
    EXPECT_EQ(counter.elements, count + 2);
    EXPECT_FALSE(counter.mismatch);
    EXPECT_EQ(counter.ended, 1);
}

// Without a delegate the parse still runs, and the result and parserError() are still set.
TEST(XmlParser, RunsWithoutADelegate) {
    XmlParser ok("<a>b</a>");
    EXPECT_TRUE(ok.parse());
    XmlParser bad("<a>b</c>");
    EXPECT_FALSE(bad.parse());
    EXPECT_NE(bad.parserError().code, 0);
}

// Each start is printed as prefix, local name, namespace and attribute count, and lookup goes by
// qualified name.
TEST(XmlParser, NamesAndAttributesArriveAsViewsWithLookupByQualifiedName) {
    struct Seen : platform::XmlParserDelegate {
        std::vector<std::string> lines;
        void didStartElement(XmlParser&, const XmlName& name, const XmlAttributes& attrs) override {
            std::string line = std::string(name.prefix) + "|" + std::string(name.localName) + "|" +
                               std::string(name.namespaceUri) + "|" + std::to_string(attrs.size());
            if (auto kind = attrs.value("x:kind")) line += " x:kind=" + std::string(*kind);
            if (auto id = attrs.value("id")) line += " id=" + std::string(*id);
            // "kind" without its prefix, "x:id" and the empty name must all miss.
            if (attrs.value("kind") || attrs.value("x:id") || attrs.value("")) line += " WRONG";
            lines.push_back(line);
        }
    } seen;
    XmlParser parser("<root xmlns:x='urn:x'><x:item id='7' x:kind='a &amp; b'/><plain/></root>");
    parser.setDelegate(&seen);
    ASSERT_TRUE(parser.parse());
    // root reports 0 attributes because xmlns:x is not counted; item's prefixed name carries its
    // namespace.
    EXPECT_EQ(seen.lines, (std::vector<std::string>{"|root||0", "x|item|urn:x|2 x:kind=a & b id=7", "|plain||0"}));
}

// The same document read from a file gives the same events as from memory.
TEST(XmlParser, FileIsParsedAsTheSameBytesInMemory) {
    // Each case is written to one file, replaced each time, and parsed both from memory and from
    // that file.
    tovimar::test::TempDir dir;
    std::string large = "<root>";
    for (int i = 0; i < 30000; ++i)
        large += "<item n='" + std::to_string(i) + "'>caf\xC3\xA9 &amp; " + std::to_string(i) + "</item>";
    large += "</root>";
    // The malformed case checks that errors also match, and the 30000-item case makes the file
    // longer than the blocks it is read in.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"small", "<?xml version=\"1.0\"?><app><a>x &lt; y</a><b><![CDATA[z]]></b></app>"},
        {"entities", "<!DOCTYPE r [<!ENTITY n \"Name\">]><r><t>&n; and &n;</t></r>"},
        {"malformed", "<app><a>1</a><b>2</c></app>"},
        {"larger than the read blocks", large},
    };
    for (const auto& [label, xml] : cases) {
        SCOPED_TRACE(label);
        auto path = dir.path() / "doc.xml";
        // Opened binary with trunc, so the file holds exactly the bytes of this case and none of
        // the last.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << xml;
        Recorder fromMemory, fromFile;
        bool memoryOk = parse(xml, fromMemory);
        XmlParser parser(platform::XmlFile{path});
        parser.setDelegate(&fromFile);
        EXPECT_EQ(parser.parse(), memoryOk);
        // Text events are dropped because a file read may split text at other points; joined text
        // in textOf must still match.
        EXPECT_EQ(withoutText(fromFile.events), withoutText(fromMemory.events));
        EXPECT_EQ(fromFile.textOf, fromMemory.textOf);
        EXPECT_EQ(fromFile.attributes, fromMemory.attributes);
    }
}

// The declaration's label is read as browsers read labels: GB2312 as GBK (whose
// characters GB2312 lacks, such as 0x8140), Latin-1 and ASCII as Windows-1252,
// EUC-KR as windows-949; the same for a document in memory and in a file
// larger than one read block. A byte-order mark or a first character of UTF-16
// decides before the label; a label outside the table is libxml2's.
TEST(XmlParser, TheDeclaredEncodingIsReadAsBrowsersReadItsLabel) {
    // <r a="TEXT">, FILLER, <t>TEXT</t>, </r>
    auto doc = [](const std::string& declaration, const std::string& text, const std::string& filler = "") {
        // The same bytes go into an attribute and into element t, so both decoding paths are
        // checked against one expected text.
        return declaration + "<r a=\"" + text + "\">" + filler + "<t>" + text + "</t></r>";
    };
    auto decl = [](const std::string& label) { return "<?xml version=\"1.0\" encoding=\"" + label + "\"?>"; };
    struct Case {
        const char* name;
        std::string declaration;
        std::string bytes;
        bool ok;
        std::string text;  // of <t> and of the attribute
    };
    // Each case pairs a declaration and raw bytes with the text expected after decoding; ok false
    // marks a label whose parse must fail.
    const Case cases[] = {
        {"gb2312 with GBK characters", decl("gb2312"), "\xC4\xE3\xBA\xC3\x81\x40", true, "你好丂"},
        {"x-gbk, which libxml2 does not know", "<?xml version='1.0' encoding='X-GBK'?>", "\x81\x40", true, "丂"},
        {"Latin-1 with Windows-1252 quotes", decl("ISO-8859-1"), "\x93it\x92s\x94", true, "“it’s”"},
        {"ASCII with a letter beyond it", decl("us-ascii"), "caf\xE9", true, "café"},
        {"ks_c_5601-1987 with a windows-949 syllable", decl(" ks_c_5601-1987 "), "\xB0\xA1\x81\x41", true, "가갂"},
        {"Shift_JIS with the NEC row", decl("Shift_JIS"), "\x87\x40", true, "①"},
        {"iso-8859-9 as windows-1254", decl("iso-8859-9"), "\x80\xD0", true, "€Ğ"},
        {"a UTF-8 label of the table", decl("unicode-1-1-utf-8"), "caf\xC3\xA9", true, "café"},
        {"utf-16 on bytes read as ASCII: UTF-8", decl("utf-16"), "caf\xC3\xA9", true, "café"},
        {"a byte-order mark decides", "\xEF\xBB\xBF" + decl("utf-8"), "caf\xC3\xA9", true, "café"},
        {"no label: UTF-8", "<?xml version=\"1.0\"?>", "caf\xC3\xA9", true, "café"},
        {"a processing instruction is no declaration", "<?xml-stylesheet encoding=\"gb2312\"?>", "\xC3\xA9", true, "é"},
        {"a label outside the table is libxml2's", decl("UTF-32"), "x", false, ""},
        {"the replacement encoding hides everything", decl("iso-2022-kr"), "x", false, ""},
    };
    tovimar::test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder r;
        EXPECT_EQ(parse(doc(c.declaration, c.bytes), r), c.ok);
        // Failing labels are checked only in memory; the file part below expects success.
        if (!c.ok) continue;
        EXPECT_EQ(r.textOf["t"], c.text);
        ASSERT_FALSE(r.attributes.empty());
        EXPECT_EQ(r.attributes[0]["a"], c.text);
        // A file larger than one read block.
        std::string filler;
        // 9000 copies of the bytes in u elements push the file past one read block, so decoding
        // must continue across block boundaries with the same label.
        for (int i = 0; i < 9000; ++i) filler += "<u>" + c.bytes + "</u>";
        auto path = dir.path() / "doc.xml";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << doc(c.declaration, c.bytes, filler);
        Recorder fromFile;
        XmlParser parser(platform::XmlFile{path});
        parser.setDelegate(&fromFile);
        EXPECT_TRUE(parser.parse()) << parser.parserError().message;
        EXPECT_EQ(fromFile.textOf["t"], c.text);
        // textOf holds the last u, which sits after the filler, so its text shows decoding still
        // held at the end of the file.
        EXPECT_EQ(fromFile.textOf["u"], c.text);
    }
}

TEST(XmlParser, MissingOrEmptyFileIsOneError) {
    tovimar::test::TempDir dir;
    // An empty file and a directory named like an XML file join the missing file as cases.
    std::ofstream(dir.path() / "empty.xml") << "";
    std::filesystem::create_directory(dir.path() / "folder.xml");
    for (const char* name : {"missing.xml", "empty.xml", "folder.xml"}) {
        SCOPED_TRACE(name);
        Recorder r;
        XmlParser parser(platform::XmlFile{dir.path() / name});
        parser.setDelegate(&r);
        EXPECT_FALSE(parser.parse());
        // Not even start-document is reported: the only event is the error.
        EXPECT_EQ(r.events, std::vector<std::string>{"error"});
        EXPECT_NE(parser.parserError().code, 0);
    }
}

// A small document that repeats one large internal entity thousands of times
// would hand its delegate gigabytes of text: the parse stops at the budget,
// as an error, after what came before it.
TEST(XmlParser, EntityAmplificationStopsAtTheBudgetAsAnError) {
    // 20000 references to a 100 KiB entity would yield about 2,048,000,000 bytes from a document
    // under 200 KiB.
    const std::string big(100 * 1024, 'x');
    std::string xml = "<!DOCTYPE app [<!ENTITY big \"" + big + "\">]>\n<app><appId>42</appId><fenceMessage>";
    for (int i = 0; i < 20000; ++i) xml += "&big;";
    xml += "</fenceMessage><after>never</after></app>";
    ASSERT_LT(xml.size(), 200u * 1024);

    // Counts every byte delivered but records only small pieces, so "42" is kept without storing
    // the huge text.
    struct Counting : Recorder {
        std::size_t bytes = 0;
        void foundCharacters(XmlParser& p, std::string_view text) override {
            bytes += text.size();
            if (text.size() < 100) Recorder::foundCharacters(p, text);
        }
    } r;
    XmlParser parser(xml);
    parser.setDelegate(&r);
    EXPECT_FALSE(parser.parse());
    EXPECT_EQ(parser.parserError().code, XmlError::kExpansionBudget);
    EXPECT_EQ(r.errors, 1);
    EXPECT_FALSE(r.endedDocument());
    EXPECT_EQ(r.textOf["appId"], "42");  // what came before stays given
    EXPECT_EQ(r.textOf.count("after"), 0u);
    // The budget is the larger of a fixed floor and a multiple of the input size.
    std::size_t budget = std::max(XmlParser::kExpansionFloor, XmlParser::kExpansionMultiple * xml.size());
    EXPECT_LE(r.bytes, budget);
    // More than the budget minus one entity and 64 bytes: the parse stops within one expansion of
    // the limit, not early.
    EXPECT_GT(r.bytes, budget - big.size() - 64);  // it stopped at the budget, not before
}

// The budget is a multiple of the input: the same expansion passes in a
// document large enough and stops in one too small for it.
TEST(XmlParser, EntityBudgetGrowsWithTheDocument) {
    // 300 references to a 10 KiB entity give 3,072,000 bytes of text; only the padding differs
    // between the two documents.
    const std::string entity(10 * 1024, 'e');
    std::string refs;
    for (int i = 0; i < 300; ++i) refs += "&e;";  // about 3 MB of text
    auto document = [&](std::size_t padding) {
        return "<!DOCTYPE r [<!ENTITY e \"" + entity + "\">]>\n<r><pad>" + std::string(padding, 'p') + "</pad><t>" +
               refs + "</t></r>";
    };
    Recorder small, large;
    // With 200 KiB of padding, the same references exceed the budget.
    EXPECT_FALSE(parse(document(200 * 1024), small));  // budget about 2 MB
    EXPECT_EQ(small.lastError.code, XmlError::kExpansionBudget);
    // With 400 KiB of padding, they fit, and every expansion arrives whole.
    EXPECT_TRUE(parse(document(400 * 1024), large));  // budget about 4 MB
    EXPECT_EQ(large.textOf["t"].size(), 300 * entity.size());
}

TEST(XmlParser, ModestEntityUseInASmallDocumentIsWithinTheBudget) {
    Recorder r;
    std::string refs;
    for (int i = 0; i < 500; ++i) refs += "&k;";
    // 500 references to a 1000-byte entity, 500,000 bytes in all, must fit the budget for a
    // document of about 2.5 KB.
    ASSERT_TRUE(parse("<!DOCTYPE r [<!ENTITY k \"" + std::string(1000, 'k') + "\">]><r>" + refs + "</r>", r));
    EXPECT_EQ(r.textOf["r"].size(), 500u * 1000);
}

// The rss DOCTYPE with a PUBLIC and a SYSTEM identifier supplies no entity declarations, so HTML
// names are known only with setKnowsHtmlEntities.
TEST(XmlParser, HtmlEntitiesAreKnownOnlyWhenAskedAndStayCharacters) {
    const std::string xml =
        "<!DOCTYPE rss PUBLIC \"-//Netscape Communications//DTD RSS 0.91//EN\" "
        "\"http://127.0.0.1:9/rss-0.91.dtd\">"
        "<rss><t a=\"caf&eacute;&NotEqualTilde;&Afr;\">"
        "Caf&eacute;&nbsp;&LT;b&GT;&AMP;amp;</t></rss>";
    Recorder plain;
    // Without the option, the HTML entity names are undeclared and the parse fails.
    EXPECT_FALSE(parse(xml, plain));

    Recorder html;
    XmlParser parser(xml);
    parser.setDelegate(&html);
    parser.setKnowsHtmlEntities(true);
    ASSERT_TRUE(parser.parse()) << parser.parserError().message;
    // "&LT;b&GT;" is text, not an element; "&AMP;amp;" is decoded once.
    EXPECT_EQ(html.textOf["t"], "Caf\xC3\xA9\xC2\xA0<b>&amp;");
    // Entities of two characters, or of one beyond the first plane, come whole.
    EXPECT_EQ(html.attributes.at(1).at("a"), "caf\xC3\xA9\xE2\x89\x82\xCC\xB8\xF0\x9D\x94\x84");
    // The decoded "<b>" is text, so no b element ever starts.
    EXPECT_EQ(std::count(html.events.begin(), html.events.end(), "start b"), 0);
}

// Each e expands to 3000 bytes of output; 2000 uses give 6,000,000 bytes from a document of about
// 14 KB.
TEST(XmlParser, HtmlEntitiesInsideDeclaredEntitiesStayWithinTheBudget) {
    // An entity of a thousand "&hellip;" (3 bytes each), used beyond the budget.
    std::string refs;
    for (int i = 0; i < 1000; ++i) refs += "&hellip;";
    std::string xml = "<!DOCTYPE rss [<!ENTITY e \"" + refs + "\">]><rss><t>";
    for (int i = 0; i < 2000; ++i) xml += "&e;";
    xml += "</t></rss>";
    Recorder r;
    XmlParser parser(xml);
    parser.setDelegate(&r);
    parser.setKnowsHtmlEntities(true);
    EXPECT_FALSE(parser.parse());
    EXPECT_EQ(parser.parserError().code, XmlError::kExpansionBudget);
}

// ---- reported elements ----

std::vector<std::string> reportedEvents(const std::string& xml, const std::vector<std::string_view>& names,
                                        bool cdataSeparately = false) {
    // The filter and the CDATA option are set before parse(), and a failure is reported inside the
    // helper, so cases compare only the events.
    Recorder r;
    XmlParser parser(xml);
    parser.setDelegate(&r);
    parser.setReportedElements(names);
    parser.setReportsCDataSeparately(cdataSeparately);
    EXPECT_TRUE(parser.parse()) << parser.parserError().message;
    return r.events;
}

TEST(XmlParser, ReportedElementsAloneReachTheDelegateWithEverythingInside) {
    using Events = std::vector<std::string>;
    struct Case {
        const char* what;
        std::string xml;
        std::vector<std::string_view> names;
        Events events;
    };
    // Names must match exactly and by local name; everything inside a match is reported,
    // descendants included, and an empty list turns the filter off.
    const std::vector<Case> cases = {
        {"only the named element, its text whole",
         "<r>a<x>b</x><lang>s&amp;a</lang>c</r>",
         {"lang"},
         {"start-document", "start lang", "text s", "text &", "text a", "end lang", "end-document"}},
        {"its children, their text and the text after them",
         "<r><lang>1<b>2<c>3</c></b>4</lang><b>no</b></r>",
         {"lang"},
         {"start-document", "start lang", "text 1", "start b", "text 2", "start c", "text 3", "end c", "end b",
          "text 4", "end lang", "end-document"}},
        {"found at any depth, and again after it ended",
         "<r><f><g><lang>1</lang></g></f><lang>2</lang></r>",
         {"lang"},
         {"start-document", "start lang", "text 1", "end lang", "start lang", "text 2", "end lang", "end-document"}},
        {"a named element inside another is reported once",
         "<r><lang><appId>7</appId></lang></r>",
         {"lang", "appId"},
         {"start-document", "start lang", "start appId", "text 7", "end appId", "end lang", "end-document"}},
        {"names sharing their first bytes are told apart",
         "<r><language>no</language><la>no</la><l>no</l><lan>no</lan><lang>yes</lang><lo/></r>",
         {"lang", "l"},
         {"start-document", "start l", "text no", "end l", "start lang", "text yes", "end lang", "end-document"}},
        {"matched by local name, with its prefix",
         "<r xmlns:p=\"urn:p\"><p:lang>x</p:lang><q>y</q></r>",
         {"lang"},
         {"start-document", "start p:lang {urn:p}", "text x", "end p:lang", "end-document"}},
        {"the root itself",
         "<lang>a<b/>c</lang>",
         {"lang"},
         {"start-document", "start lang", "text a", "start b", "end b", "text c", "end lang", "end-document"}},
        {"none in the document", "<r><a>1</a></r>", {"lang"}, {"start-document", "end-document"}},
        {"an empty list reports everything",
         "<r><a>1</a></r>",
         {},
         {"start-document", "start r", "start a", "text 1", "end a", "end r", "end-document"}},
    };
    // Each case runs in a fresh parser and recorder.
    for (const auto& c : cases) EXPECT_EQ(reportedEvents(c.xml, c.names), c.events) << c.what;
    // CDATA goes with text: reported inside, not outside.
    EXPECT_EQ(reportedEvents("<r><![CDATA[out]]><lang><![CDATA[in]]></lang></r>", {"lang"}, true),
              (Events{"start-document", "start lang", "cdata in", "end lang", "end-document"}));
}

TEST(XmlParser, UnreportedElementsAreStillCheckedAndCountedAgainstTheBudget) {
    // Malformed input outside the reported elements is still an error, after
    // what was reported before it.
    Recorder bad;
    // The mismatched "</y>" lies outside any lang, yet it still fails the parse after the first
    // lang was reported.
    XmlParser malformed("<r><lang>sa</lang><x>1</y><lang>late</lang></r>");
    malformed.setDelegate(&bad);
    malformed.setReportedElements({"lang"});
    EXPECT_FALSE(malformed.parse());
    EXPECT_EQ(bad.errors, 1);
    EXPECT_EQ(bad.textOf["lang"], "sa");
    EXPECT_FALSE(bad.endedDocument());

    // Entities expanded in text and attributes nobody is told of still spend
    // the budget: the parse stops as it does with everything reported.
    const std::string big(100 * 1024, 'x');
    // 200 elements with two 100 KiB references each come to 40,960,000 bytes, in text in one pass
    // and in attributes in the other.
    for (const char* where : {"text", "attribute"}) {
        std::string xml = "<!DOCTYPE r [<!ENTITY big \"" + big + "\">]>\n<r><lang>sa</lang>";
        for (int i = 0; i < 200; ++i)
            xml += std::string(where) == "text" ? "<m>&big;&big;</m>" : "<m a=\"&big;&big;\"/>";
        xml += "<lang>late</lang></r>";
        Recorder r;
        XmlParser parser(xml);
        parser.setDelegate(&r);
        parser.setReportedElements({"lang"});
        EXPECT_FALSE(parser.parse()) << where;
        EXPECT_EQ(parser.parserError().code, XmlError::kExpansionBudget) << where;
        // Only the first lang arrives before the budget stops the parse.
        EXPECT_EQ(r.textOf["lang"], "sa") << where;
    }
}

// One parser runs twice: the first parse aborts inside b within lang, and the second, with a new
// delegate, must start with no nesting left from it.
TEST(XmlParser, ReportedElementsApplyToEachParseAfresh) {
    // A parse stopped inside a reported element leaves nothing behind for the next.
    Recorder first;
    first.stopAt = "b";
    XmlParser parser("<r><lang><b>1</b></lang><q>2</q></r>");
    parser.setDelegate(&first);
    parser.setReportedElements({"lang"});
    EXPECT_FALSE(parser.parse());
    Recorder second;
    parser.setDelegate(&second);
    // The filter set before the first parse still applies: only lang and its content reach the
    // second delegate, and q does not.
    EXPECT_TRUE(parser.parse());
    EXPECT_EQ(second.events, (std::vector<std::string>{"start-document", "start lang", "start b", "text 1", "end b",
                                                       "end lang", "end-document"}));
}
