// The page search: the XML-to-dictionary converter's shape, the JSON text it
// is searched as, the page index read by the event parser, and the search and
// result rules on small configuration files written at test time.

#include <fstream>

#include <gtest/gtest.h>

#include "menu/PageSearch.h"
#include "platform/text/TextSearch.h"
#include "platform/text/XmlDictionary.h"
#include "support/TempFiles.h"

namespace tovimar::test {
namespace {

using platform::OrderedJson;

TEST(XmlDictionary, MapShape) {
    auto map = platform::xmlDictionaryFromData(R"(<root a="1">
        <item>one</item>
        <item k="v">two</item>
        <empty/>
        <only><![CDATA[  cdata text  ]]></only>
        <!-- dropped -->
        <mixed> first <b>x</b> second </mixed>
        <nested><inner>in</inner></nested>
    </root>)");
    ASSERT_TRUE(map);
    EXPECT_EQ(platform::jsonText(*map),
              R"({"_a":"1","item":["one",{"_k":"v","__text":"two"}],"only":"cdata text",)"
              R"("mixed":{"b":"x","__text":["first","second"]},"nested":{"inner":"in"}})");
}

TEST(XmlDictionary, BrokenAndMissingInput) {
    // Cut by an XML error: what was read before it.
    auto cut = platform::xmlDictionaryFromData("<root><a>1</a><b>2</b><c>3</oops></root>");
    ASSERT_TRUE(cut);
    EXPECT_EQ((*cut)["a"], "1");
    EXPECT_EQ((*cut)["b"], "2");
    EXPECT_FALSE(platform::xmlDictionaryFromData(""));
    EXPECT_FALSE(platform::xmlDictionaryFromData("not xml"));
    EXPECT_FALSE(platform::xmlDictionaryFromFile("/nonexistent/Tovimar.xml"));
    auto textRoot = platform::xmlDictionaryFromData("<r>just text</r>");
    ASSERT_TRUE(textRoot);
    EXPECT_EQ(platform::jsonText(*textRoot), R"({"__text":"just text"})");
}

TEST(JsonText, EscapesAsThePlatformWrites) {
    OrderedJson v = {{"z", "a/b"}, {"q", "say \"hi\"\\"}, {"c", "\x01"}, {"u", "äö"}};
    EXPECT_EQ(platform::jsonText(v), R"({"z":"a\/b","q":"say \"hi\"\\","c":"\u0001","u":"äö"})");
    // Bytes that are not UTF-8 never make it fail.
    EXPECT_NO_THROW(platform::jsonText(OrderedJson("\xff\xfe")));
}

TEST(TextSearch, CaseAndCanonicalEquivalence) {
    EXPECT_TRUE(platform::containsIgnoringCase("Home page", "HOME"));
    // "é" composed in one, decomposed in the other.
    EXPECT_TRUE(platform::containsIgnoringCase("Caf\xC3\xA9", "CAFE\xCC\x81"));
    // Diacritics count.
    EXPECT_FALSE(platform::containsIgnoringCase("Cafe", "café"));
    EXPECT_FALSE(platform::containsIgnoringCase("abc", "\xff"));
}

// A configuration file written for one test.
class PageSearchFile : public ::testing::Test {
protected:
    std::filesystem::path write(const std::string& xml) {
        auto path = dir.path() / "Tovimar.xml";
        std::ofstream(path) << xml;
        return path;
    }
    struct Found {
        std::vector<std::string> names, indexes;
    };
    SearchCandidates candidates(const std::string& xml, const std::string& query) {
        auto path = write(xml);
        PageIndexBuilder builder(table);
        builder.build(path);
        return searchPages(builder.searchPageNameArr, builder.pageIDArr, platform::xmlDictionaryFromFile(path), query);
    }
    Found search(const std::string& xml, const std::string& query) {
        auto rows = resultRows(candidates(xml, query));
        return {rows.searchPageName, rows.searchPageIndexArr};
    }
    PageTypeTable table = PageTypeTable::standard();
    TempDir dir;
};

TEST_F(PageSearchFile, IndexByTheTypeTable) {
    auto path = write(R"(<app><pageid>about,blog,unknown,, about</pageid><x>1</x>
                         <pageNewid>A,B,,D</pageNewid><pageid><![CDATA[cut]]>rss</pageid></app>)");
    PageIndexBuilder builder(table);
    builder.build(path);
    // The later occurrence replaces the list; CDATA is not gathered.
    EXPECT_EQ(builder.pageIDArr, std::vector<std::string>{"Rss"});
    EXPECT_EQ(builder.searchPageNameArr, (std::vector<std::string>{"A", "B", "", "D"}));

    path = write("<app><pageid>about,blog,unknown,, about</pageid><pageNewid>A,B</pageNewid><oops></app>");
    PageIndexBuilder cut(table);
    cut.build(path);
    // Ids compared exactly; the lists kept what was read before the error.
    EXPECT_EQ(cut.pageIDArr, (std::vector<std::string>{"aboutUs", "Blog", "unknown", "", " about"}));
    EXPECT_EQ(cut.searchPageNameArr, (std::vector<std::string>{"A", "B"}));
}

TEST_F(PageSearchFile, SearchRules) {
    const std::string three = R"(<app><pageNewid>Home Page,B,C</pageNewid><pageid>about,blog,about</pageid>
        <aboutUs><title>Our story</title></aboutUs><aboutUs><title>Team</title></aboutUs>
        <Blog><post kind="news">Weekly https://x.test/a</post></Blog></app>)";
    struct Case {
        const char* query;
        std::vector<std::string> names, indexes;
    };
    const Case cases[] = {
        // Only the blog's content: B, index 1.
        {"weekly", {"B"}, {"1"}},
        // A name, whatever the case; its page only.
        {"HOME", {"Home Page"}, {"0"}},
        // Found in the second about entry only: both about pages, each once, in page order.
        {"team", {"Home Page", "C"}, {"0", "2"}},
        // A child element's name every about entry has: every about page.
        {"title", {"Home Page", "C"}, {"0", "2"}},
        // An attribute's name is in the text with its "_".
        {"_kind", {"B"}, {"1"}},
        // A slash is written escaped in the content text.
        {"x.test/a", {}, {}},
        {"x.test\\/a", {"B"}, {"1"}},
        {"nothing here", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        auto found = search(three, c.query);
        EXPECT_EQ(found.names, c.names);
        EXPECT_EQ(found.indexes, c.indexes);
    }
}

TEST_F(PageSearchFile, ShortListsAndMissingContent) {
    struct Case {
        const char* xml;
        const char* query;
        std::vector<std::string> names, indexes;
    };
    const Case cases[] = {
        // A name that matches but whose type has no element is not listed.
        {"<app><pageNewid>Contact</pageNewid><pageid>contact</pageid></app>", "contact", {}, {}},
        // A page without a name matches by its content alone.
        {"<app><pageNewid>A</pageNewid><pageid>about,rss</pageid><Rss>feed here</Rss></app>", "feed", {""}, {"1"}},
        // Two pages of a type with one element: the one entry there is is tested.
        {"<app><pageNewid>A,B</pageNewid><pageid>blog,blog</pageid><Blog><p>solo</p></Blog></app>",
         "solo",
         {"A", "B"},
         {"0", "1"}},
        // Plain-text content is searched as its text (no quotes around it).
        {"<app><pageNewid>A</pageNewid><pageid>textpage</pageid><TextPage>\"quoted\"</TextPage></app>",
         "\"quoted\"",
         {"A"},
         {"0"}},
        // Four blanks are searched.
        {"<app><pageNewid>A</pageNewid><pageid>textpage</pageid><TextPage>a    b</TextPage></app>", "    ", {"A"}, {"0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        auto found = search(c.xml, c.query);
        EXPECT_EQ(found.names, c.names);
        EXPECT_EQ(found.indexes, c.indexes);
    }
    EXPECT_FALSE(searchableQuery("abc"));
    EXPECT_TRUE(searchableQuery("    "));
    // A character beyond the first plane counts two units.
    EXPECT_TRUE(searchableQuery("a\xF0\x9F\x98\x80z"));
}

// A type of k pages looks at its first k entries; a page of it is a candidate
// once, whichever and however many of them hold the query.
TEST_F(PageSearchFile, APageOfASharedTypeIsOneCandidateInPageOrder) {
    auto about = [](const std::string& pages, const std::string& ids, const std::vector<std::string>& entries) {
        std::string xml = "<app><pageNewid>" + pages + "</pageNewid><pageid>" + ids + "</pageid>";
        for (const auto& e : entries) xml += "<aboutUs><p>" + e + "</p></aboutUs>";
        return xml + "<Blog><p>market</p></Blog></app>";
    };
    struct Case {
        const char* what;
        std::string xml;
        const char* query;
        std::vector<std::string> names, indexes;
    };
    const Case cases[] = {
        {"every entry holds it", about("A,B,Blog,C", "about,about,blog,about", {"market a", "market b", "market c"}),
         "market", {"A", "B", "Blog", "C"}, {"0", "1", "2", "3"}},
        {"only the last entry looked at", about("A,B,C", "about,about,about", {"x", "y", "z market"}), "market",
         {"A", "B", "C"}, {"0", "1", "2"}},
        {"an entry past the first k", about("A,B", "about,about", {"x", "y", "z market"}), "market", {}, {}},
        {"more pages than entries", about("A,B,C,D", "about,about,about,about", {"market", "y"}), "market",
         {"A", "B", "C", "D"}, {"0", "1", "2", "3"}},
        {"a name only", about("Market A,B", "about,about", {"x", "y"}), "market", {"Market A"}, {"0"}},
        {"a name and its entries", about("Market A,B", "about,about", {"market", "market"}), "market",
         {"Market A", "B"}, {"0", "1"}},
        {"pages of one name", about("A,A", "about,about", {"market", "x"}), "market", {"A", "A"}, {"0", "1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto found = candidates(c.xml, c.query);
        EXPECT_EQ(found.searchPageNameSendArr, c.names);
        EXPECT_EQ(found.pagenewIDIndex, c.indexes);
        auto rows = resultRows(found);
        EXPECT_EQ(rows.searchPageName, c.names);
        EXPECT_EQ(rows.searchPageIndexArr, c.indexes);
    }
}

}  // namespace
}  // namespace tovimar::test
