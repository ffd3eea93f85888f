// The feed parser on feeds written here (RSS 2.0, RSS 1.0 with dc:date,
// Atom), its HTML-to-text helper, its dates and the addresses it fetches.

#include <gtest/gtest.h>

#include "platform/text/FeedParser.h"
#include "support/LoopbackServer.h"
#include "support/TestApp.h"

namespace tovimar::test {
namespace {

using platform::FeedItem;
using platform::FeedParser;

// Records every report in order.
struct Reports : platform::FeedParserDelegate {
    // The order of delegate calls, e.g. "info", "item", …, then "finished" or "failed N", so a
    // test can check both order and count.
    std::vector<std::string> log;
    // Held as shared_ptr, so the items stay readable after the parser is gone.
    std::vector<std::shared_ptr<FeedItem>> items;
    std::string feedTitle;
    std::optional<std::string> feedLink;
    // A feed without a title leaves feedTitle empty rather than unset.
    void didParseFeedInfo(FeedParser&, const platform::FeedInfo& info) override {
        feedTitle = info.title.value_or("");
        feedLink = info.link;
        log.push_back("info");
    }
    void didParseFeedItem(FeedParser&, const std::shared_ptr<FeedItem>& item) override {
        items.push_back(item);
        log.push_back("item");
    }
    void feedParserDidFinish(FeedParser&) override { log.push_back("finished"); }
    void didFailWithError(FeedParser&, const platform::ui::Error& e) override {
        log.push_back("failed " + std::to_string(e.code));
    }
};

// The tests read the reports as soon as this returns, so parseDocument must deliver every report
// before returning. An empty charset means the answer named none; feedAddress is the base for
// relative links.
std::shared_ptr<Reports> parse(const std::string& document, const std::string& charset = "",
                               const std::string& feedAddress = "http://feed.test/") {
    auto reports = std::make_shared<Reports>();
    auto parser = FeedParser::create(feedAddress);
    parser->delegate = reports;
    parser->parseDocument(document, charset);
    return reports;
}

// The first item's title as a row shows it.
std::string shownTitle(const Reports& r) {
    // Returns "(none)" instead of indexing an empty list, so a failed parse shows up as a readable
    // mismatch rather than a crash.
    if (r.items.empty() || !r.items[0]->title) return "(none)";
    return platform::stringByConvertingHTMLToPlainText(*r.items[0]->title);
}

// The namespace of the div that wraps type="xhtml" text in Atom.
constexpr const char* kXhtmlNs = "http://www.w3.org/1999/xhtml";

TEST(FeedParser, ReadsAnRss2FeedWithItsFieldsAndMovesContentToAMissingSummary) {
    auto r = parse(R"(<?xml version="1.0"?>
<rss version="2.0" xmlns:content="http://purl.org/rss/1.0/modules/content/">
 <channel><title>News &amp; more</title><link>http://site.test/</link>
  <item><title> First </title><link>http://site.test/1</link><guid>g1</guid>
   <pubDate>Mon, 02 Mar 2015 10:00:00 GMT</pubDate><description>Short</description>
   <content:encoded><![CDATA[<p>Long <img src="http://img.test/a.png"></p>]]></content:encoded></item>
  <item><title>Second</title><content:encoded>Only content</content:encoded></item>
 </channel></rss>)");
    ASSERT_EQ(r->log, (std::vector<std::string>{"info", "item", "item", "finished"}));
    EXPECT_EQ(r->feedTitle, "News & more");
    const FeedItem& first = *r->items[0];
    // The spaces around " First " are trimmed.
    EXPECT_EQ(first.title, "First");
    EXPECT_EQ(first.link, "http://site.test/1");
    EXPECT_EQ(first.identifier, "g1");
    // 2015-03-02 00:00 UTC is 1425254400; adding 10 h × 3600 gives 1425290400.
    EXPECT_EQ(first.date, 1425290400.0);
    EXPECT_EQ(first.summary, "Short");
    EXPECT_EQ(first.content, "<p>Long <img src=\"http://img.test/a.png\"></p>");
    const FeedItem& second = *r->items[1];
    // With no description, the encoded content becomes the summary, and content is left unset for
    // that item.
    EXPECT_EQ(second.summary, "Only content");
    EXPECT_FALSE(second.content.has_value());
    EXPECT_FALSE(second.date.has_value());
    EXPECT_FALSE(second.link.has_value());
}

TEST(FeedParser, ReadsAnRss1FeedWithDublinCoreDates) {
    auto r = parse(R"(<?xml version="1.0"?>
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns="http://purl.org/rss/1.0/"
         xmlns:dc="http://purl.org/dc/elements/1.1/">
 <channel rdf:about="http://site.test/"><title>RDF site</title></channel>
 <item rdf:about="http://site.test/a"><title>A</title><link>http://site.test/a</link>
  <dc:date>2015-03-02T10:00:00+01:00</dc:date><description>About A</description></item>
</rdf:RDF>)");
    ASSERT_EQ(r->log, (std::vector<std::string>{"info", "item", "finished"}));
    EXPECT_EQ(r->feedTitle, "RDF site");
    // 10:00 at +01:00 is 09:00 UTC, so 1425290400 − 3600 = 1425286800.
    EXPECT_EQ(r->items[0]->date, 1425286800.0);
    EXPECT_EQ(r->items[0]->link, "http://site.test/a");
}

TEST(FeedParser, ReadsAnAtomFeedWithLinksPublishedElseUpdatedAndXhtmlContent) {
    auto r = parse(R"(<?xml version="1.0"?>
<feed xmlns="http://www.w3.org/2005/Atom"><title>Atom site</title>
 <link rel="self" href="http://site.test/feed"/><link href="http://site.test/"/>
 <entry><title>One</title><link rel="edit" href="http://site.test/edit"/><link rel="alternate" href="http://site.test/1"/>
  <published>2015-03-02T10:00:00Z</published><updated>2015-03-05T10:00:00Z</updated>
  <content type="xhtml"><div xmlns="http://www.w3.org/1999/xhtml">Hi <b>there</b> &lt;3</div></content></entry>
 <entry><title>Two</title><updated>2015-03-05T10:00:00.500Z</updated><summary>S</summary></entry>
</feed>)");
    ASSERT_EQ(r->log, (std::vector<std::string>{"info", "item", "item", "finished"}));
    EXPECT_EQ(r->feedTitle, "Atom site");
    // Of the entry's two links, the rel="alternate" one is taken, not rel="edit".
    EXPECT_EQ(r->items[0]->link, "http://site.test/1");
    // published wins over updated: this is 2 March, not 5 March.
    EXPECT_EQ(r->items[0]->date, 1425290400.0);
    // xhtml content keeps its markup, but the div loses its namespace declaration and &lt; stays
    // escaped.
    EXPECT_EQ(r->items[0]->summary, "<div>Hi <b>there</b> &lt;3</div>");
    // Only updated is present, fraction included: 1425254400 + 3 × 86400 + 36000 + 0.5 =
    // 1425549600.5.
    EXPECT_EQ(r->items[1]->date, 1425549600.5);
}

TEST(FeedParser, FailsOnceAfterTheItemsBeforeABreakAndNeverFinishes) {
    auto r = parse(R"(<rss><channel><title>T</title><item><title>1</title></item><item><title>2</title></item>
<item><title>3</title></item><item><title>4</title><broken></item></channel></rss>)");
    // The three complete items are still reported before the unclosed <broken>. There is exactly
    // one failure, and "finished" never follows it.
    EXPECT_EQ(r->log, (std::vector<std::string>{"info", "item", "item", "item", "failed 3"}));
}

TEST(FeedParser, RefusesDocumentsThatAreNoFeedAndNestedEntitiesBeyondTheBudget) {
    // Well-formed XML without a feed root fails with 4; text that is not XML fails with 3.
    EXPECT_EQ(parse("<html><body>hi</body></html>")->log, std::vector<std::string>{"failed 4"});
    EXPECT_EQ(parse("not xml at all")->log, std::vector<std::string>{"failed 3"});
    // Ten levels of ten references each: 10^10 letters if expanded.
    std::string bomb = "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY a \"aaaaaaaaaa\">";
    // Entities b through k each hold ten references to the letter before, so each level multiplies
    // the expansion by ten.
    for (char c = 'b'; c <= 'k'; ++c) {
        std::string refs;
        for (int i = 0; i < 10; ++i) refs += std::string("&") + static_cast<char>(c - 1) + ";";
        bomb += std::string("<!ENTITY ") + c + " \"" + refs + "\">";
    }
    // The title references k, the top of the chain.
    bomb += "]><rss><channel><item><title>&k;</title></item></channel></rss>";
    auto r = parse(bomb);
    ASSERT_FALSE(r->log.empty());
    // rfind(…, 0) == 0 tests that the last report starts with "failed".
    EXPECT_EQ(r->log.back().rfind("failed", 0), 0u);
    // Any item that was reported must still have a title under 100 << 20 bytes, i.e. 100 MiB.
    for (const auto& item : r->items) EXPECT_LT(item->title.value_or("").size(), 100u << 20);
}

TEST(FeedParser, TurnsHtmlIntoPlainText) {
    struct Case {
        const char* html;
        const char* text;
    };
    // Whitespace runs collapse to one space and the ends are trimmed. Block tags and <br> become
    // spaces, while inline tags join their neighbours and comments vanish. Each reference is
    // decoded only once. A bad reference or a bad byte becomes U+FFFD, while an unknown name is
    // left as written.
    const Case cases[] = {
        {"<p>One</p><p>Two</p>", "One Two"},
        {"a<b>b</b>c <span>d</span>e", "abc de"},
        {"x<br/>y<!-- hidden <p> -->z", "x yz"},
        {"  lots \n\t of   space  ", "lots of space"},
        {"&amp;lt; &lt;b&gt; &#233;&#xE9; &hellip; &nbsp;x", "&lt; <b> éé … x"},
        // The whole HTML set, each decoded once; names are case-sensitive.
        {"Caf&eacute; cr&egrave;me br&ucirc;l&eacute;e &Eacute;", "Café crème brûlée É"},
        {"&amp;eacute; &AMP;amp;", "&eacute; &amp;"},
        {"&NotEqualTilde; &CounterClockwiseContourIntegral; &fjlig;", "\u2242\u0338 \u2233 fj"},
        {"&Eacute &EACUTE; &CounterClockwiseContourIntegralX;", "&Eacute &EACUTE; &CounterClockwiseContourIntegralX;"},
        {"a&nbsp;&nbsp;b\u00A0\u00A0c", "a b c"},
        {"&#0; &#xD800; &#1114112; &unknown;", "\xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD &unknown;"},
        {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
        // Windows-1252 numbers written as references, or read as such by the
        // XML reader, are that code page's characters; U+0081 has none.
        {"it&#146;s &#147;q&#x94; &#150; &#128; &#129;", "it’s “q” – € "},
        {"it\xC2\x92s \xC2\x85", "it’s …"},
        {"a < b", "a < b"},
    };
    // The input is printed with any failing case.
    for (const auto& c : cases) EXPECT_EQ(platform::stringByConvertingHTMLToPlainText(c.html), c.text) << c.html;
}

TEST(FeedParser, TitlesWithMarkupGiveTheirText) {
    struct Case {
        std::string feed;
        std::string title;
    };
    // Wraps one entry in an Atom feed whose own title is "F".
    auto atom = [](const std::string& entry) {
        return "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>F</title><entry>" + entry + "</entry></feed>";
    };
    const Case cases[] = {
        {atom(std::string("<title type=\"xhtml\"><div xmlns=\"") + kXhtmlNs +
              "\">An <em>XHTML</em> &amp; <b>bold</b> title</div></title>"),
         "An XHTML & bold title"},
        {atom("<title type=\"html\">An &lt;b&gt;HTML&lt;/b&gt; title &amp;amp; more</title>"), "An HTML title & more"},
        {atom("<title type=\"html\"><![CDATA[<i>Cdata</i> title]]></title>"), "Cdata title"},
        // Atom text is text: "<" and "&eacute;" written in it are characters.
        {atom("<title>1 &lt; 2 &amp;eacute; <x>3</x></title>"), "1 < 2 &eacute; 3"},
        {atom("<title type=\"text/html\" mode=\"escaped\">Old &lt;b&gt;Atom&lt;/b&gt;</title>"), "Old Atom"},
        {"<rss><channel><item><title>RSS <b>child</b> <a href=\"x\">elements</a></title></item></channel></rss>",
         "RSS child elements"},
    };
    for (const auto& c : cases) {
        auto r = parse(c.feed);
        // Every case must parse to the end without a failure.
        EXPECT_EQ(r->log.back(), "finished") << c.feed;
        EXPECT_EQ(shownTitle(*r), c.title) << c.feed;
    }
    // The feed's own xhtml title is flattened the same way as the items' titles.
    auto r = parse(std::string("<feed xmlns=\"http://www.w3.org/2005/Atom\"><title type=\"xhtml\"><div xmlns=\"") +
                   kXhtmlNs + "\">Feed <b>name</b> &amp; co</div></title></feed>");
    EXPECT_EQ(r->feedTitle, "Feed name & co");
}

TEST(FeedParser, ElementsOfOtherNamespacesNeverTakeTheFeedsFields) {
    // As podcast and photo sites write RSS: Atom self links, iTunes and Media
    // RSS elements whose local names are the feed's own.
    auto r = parse(R"(<rss version="2.0" xmlns:atom="http://www.w3.org/2005/Atom"
 xmlns:itunes="http://www.itunes.com/dtds/podcast-1.0.dtd" xmlns:media="http://search.yahoo.com/mrss/">
<channel><title>Pod</title><atom:link href="http://feed.test/rss" rel="self"/><link>http://site.test/</link>
 <item><title>Episode 1</title><link>http://site.test/1</link><description>Show notes</description>
  <atom:link href="http://feed.test/1" rel="self"/><itunes:summary>iTunes summary</itunes:summary>
  <itunes:title>iTunes title</itunes:title><media:title>Media title</media:title>
  <media:description>Media text</media:description><media:content url="http://cdn.test/1.mp3"/></item>
</channel></rss>)");
    // Exactly one item proves that the itunes, media and atom elements started no items of their
    // own.
    ASSERT_EQ(r->log, (std::vector<std::string>{"info", "item", "finished"}));
    // The channel's atom:link with rel="self" does not replace <link>.
    EXPECT_EQ(r->feedLink, "http://site.test/");
    const FeedItem& item = *r->items[0];
    EXPECT_EQ(shownTitle(*r), "Episode 1");
    EXPECT_EQ(item.link, "http://site.test/1");
    // itunes:summary and media:description leave the description as the summary, and media:content
    // does not fill content.
    EXPECT_EQ(item.summary, "Show notes");
    EXPECT_EQ(item.content, std::nullopt);

    // The old RSS 2.0 namespace is the feed's own.
    auto old = parse("<rss xmlns=\"http://backend.userland.com/rss2\"><channel><item><title>Old</title>"
                     "<link>http://site.test/2</link></item></channel></rss>");
    EXPECT_EQ(shownTitle(*old), "Old");
    ASSERT_EQ(old->items.size(), 1u);
    EXPECT_EQ(old->items[0]->link, "http://site.test/2");
}

TEST(FeedParser, ReadsHtmlEntitiesInTheXmlWithoutFetchingTheDtd) {
    // A server that answers nothing; its request count shows whether the DOCTYPE's system
    // identifier was ever fetched.
    LoopbackServer dtdHost;
    const std::string old = "<?xml version=\"1.0\"?>\n<!DOCTYPE rss PUBLIC \"-//Netscape Communications//DTD RSS 0.91//EN\" \"" +
                            dtdHost.url("/rss-0.91.dtd") +
                            "\">\n<rss version=\"0.91\"><channel><title>Caf&eacute;s</title><item>"
                            "<title>Caf&eacute; &amp; cr&egrave;me&nbsp;br&ucirc;l&eacute;e</title>"
                            "<link>http://site.test/?a=1&amp;b=&eacute;</link></item></channel></rss>";
    auto r = parse(old);
    ASSERT_EQ(r->log, (std::vector<std::string>{"info", "item", "finished"}));
    EXPECT_EQ(r->feedTitle, "Cafés");
    EXPECT_EQ(shownTitle(*r), "Café & crème brûlée");
    // In the link, &amp; becomes "&" and &eacute; becomes "é" before the link is stored.
    EXPECT_EQ(r->items[0]->link, "http://site.test/?a=1&b=é");
    EXPECT_EQ(dtdHost.requestCount(), 0u);

    // Without a DOCTYPE too; what the document declares itself wins; a name
    // HTML does not know is still an error.
    EXPECT_EQ(shownTitle(*parse("<rss><channel><item><title>&hellip;&AMP;lt;</title></item></channel></rss>")), "…<");
    // &#146; is read as its Windows-1252 character, the right single quote.
    EXPECT_EQ(shownTitle(*parse("<rss><channel><item><title>It&#146;s</title></item></channel></rss>")), "It’s");
    // The document's own ENTITY eacute ("E") overrides the HTML meaning.
    EXPECT_EQ(shownTitle(*parse("<!DOCTYPE rss [<!ENTITY eacute \"E\">]><rss><channel><item><title>Caf&eacute;</title>"
                                "</item></channel></rss>")),
              "CafE");
    // A name neither the document nor HTML defines makes the parse fail with 3.
    EXPECT_EQ(parse("<rss><channel><item><title>&bogus;</title></item></channel></rss>")->log.back(), "failed 3");
}

TEST(FeedParser, ReadsFeedsInTheCodePageTheyWereWrittenIn) {
    struct Case {
        const char* name;
        std::string feed;
        std::string charset;  // the answer's
        std::string title;
    };
    // head goes before <rss>, e.g. an XML declaration or a byte-order mark, and the title sits in
    // a single item.
    auto rss = [](const std::string& title, const std::string& head = "") {
        return head + "<rss version=\"2.0\"><channel><title>T</title><item><title>" + title +
               "</title></item></channel></rss>";
    };
    const Case cases[] = {
        {"Latin-1, detected", rss("Caf\xE9 cr\xE8me br\xFBl\xE9" "e \xE0 la fran\xE7" "aise"), "",
         "Café crème brûlée à la française"},
        {"Windows-1252 quotes", rss("\x93Quoted\x94 \x96 it\x92s caf\xE9"), "", "\u201CQuoted\u201D \u2013 it\u2019s café"},
        {"the answer's charset", rss("\xF0\xD2\xC9\xD7\xC5\xD4"), "koi8-r", "Привет"},
        {"a declaration without encoding", rss("Caf\xE9", "<?xml version=\"1.0\"?>"), "", "Café"},
        {"declared, wins over detection", rss("\xE1\xE2\xE3", "<?xml version=\"1.0\" encoding=\"ISO-8859-7\"?>"), "",
         "αβγ"},
        {"UTF-8 stays", rss("Caf\xC3\xA9"), "windows-1252", "Café"},
        // UTF-8 but for one stray Latin-1 byte: the UTF-8 stays as it is.
        {"UTF-8 with a stray byte",
         rss("Caf\xC3\xA9 cr\xC3\xA8me \xE2\x80\x9C" "br\xC3\xBBl\xC3\xA9" "e\xE2\x80\x9D, na\xC3\xAFve r\xC3\xA9sum\xC3\xA9, stray caf\xE9"),
         "", "Café crème “brûlée”, naïve résumé, stray café"},
        {"blank lines before the declaration", rss("Caf\xC3\xA9", "\n\n  <?xml version=\"1.0\"?>"), "", "Café"},
        {"blank lines after a byte-order mark", rss("Caf\xC3\xA9", "\xEF\xBB\xBF\n<?xml version=\"1.0\" encoding=\"utf-8\"?>"),
         "", "Café"},
        // Latin-1 and ASCII labels read as Windows-1252, as browsers read them.
        {"declared Latin-1", rss("Caf\xE9", "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>"), "", "Café"},
        {"declared Latin-1, Windows-1252 quotes", rss("\x93Hi\x94 it\x92s", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"),
         "", "\u201CHi\u201D it\u2019s"},
        {"declared ASCII, letters beyond it", rss("Caf\xE9", "<?xml version='1.0' encoding='us-ascii'?>"), "", "Café"},
        // Every label as browsers read it: GB2312 as GBK, EUC-KR as windows-949,
        // Big5 with HKSCS, the answer's charset too.
        {"declared GB2312, GBK characters",
         rss("\xC4\xE3\xBA\xC3\x81\x40", "<?xml version=\"1.0\" encoding=\"GB2312\"?>"), "", "你好丂"},
        {"declared euc-kr, windows-949 syllables",
         rss("\xB0\xA1\x81\x41", "<?xml version=\"1.0\" encoding=\"euc-kr\"?>"), "", "가갂"},
        {"declared big5, HKSCS", rss("\xA4\x40\x87\x40", "<?xml version=\"1.0\" encoding=\"big5\"?>"), "", "一䏰"},
        {"the answer's charset gb2312", rss("\xC4\xE3\xBA\xC3\x81\x40"), "gb2312", "你好丂"},
        // A label outside the table names nothing: the feed reads as one that declares none.
        {"declared latin-1, not a label", rss("Caf\xE9 \x93", "<?xml version=\"1.0\" encoding=\"latin-1\"?>"), "",
         "Café “"},
        {"declared latin-1 on UTF-8", rss("Caf\xC3\xA9", "<?xml version=\"1.0\" encoding=\"latin-1\"?>"), "", "Café"},
    };
    // Each case is parsed with its charset as the answer's; empty means the answer named none.
    for (const auto& c : cases) {
        auto r = parse(c.feed, c.charset);
        EXPECT_EQ(r->log, (std::vector<std::string>{"info", "item", "finished"})) << c.name;
        EXPECT_EQ(shownTitle(*r), c.title) << c.name;
    }
}

TEST(FeedParser, ResolvesRelativeLinksAgainstXmlBaseThenTheFeedAddress) {
    auto r = parse(R"(<rss version="2.0"><channel><title>T</title><link>/</link>
 <item><title>Root</title><link> /a/1.html </link></item>
 <item><title>Sibling</title><link>2.html?x=1#top</link></item>
 <item><title>Absolute</title><link>https://other.test/3</link></item>
 <item xml:base="http://cdn.test/posts/"><title>Based</title><link>../4.html</link></item>
</channel></rss>)",
                   "", "feed://site.test/news/rss.xml");
    ASSERT_EQ(r->items.size(), 4u);
    EXPECT_EQ(r->items[0]->link, "http://site.test/a/1.html");
    EXPECT_EQ(r->items[1]->link, "http://site.test/news/2.html?x=1#top");
    EXPECT_EQ(r->items[2]->link, "https://other.test/3");
    EXPECT_EQ(r->items[3]->link, "http://cdn.test/4.html");

    auto a = parse(R"(<feed xmlns="http://www.w3.org/2005/Atom" xml:base="http://blog.test/2015/">
 <title>A</title><link href="./"/>
 <entry><title>One</title><link href="03/one.html"/></entry>
 <entry xml:base="/archive/"><title>Two</title><link xml:base="sub/" href="two.html"/></entry>
</feed>)");
    ASSERT_EQ(a->items.size(), 2u);
    EXPECT_EQ(a->items[0]->link, "http://blog.test/2015/03/one.html");
    EXPECT_EQ(a->items[1]->link, "http://blog.test/archive/sub/two.html");

    // The address a redirect ended at is the base.
    auto reports = std::make_shared<Reports>();
    auto parser = FeedParser::create(std::string("http://old.test/feed"));
    parser->delegate = reports;
    // The third argument is the address the fetch ended at; it replaces the creation address as
    // the base.
    parser->parseDocument("<rss><channel><item><link>x.html</link></item></channel></rss>", "",
                          "https://new.test/feeds/main");
    ASSERT_EQ(reports->items.size(), 1u);
    EXPECT_EQ(reports->items[0]->link, "https://new.test/feeds/x.html");
}

TEST(FeedParser, ReadsTheTwoDateForms) {
    // +0100 is an hour ahead of UTC, so an hour is subtracted: 1425290400 − 3600.
    EXPECT_EQ(platform::dateFromRFC822String("Mon, 02 Mar 2015 10:00:00 +0100"), 1425286800.0);
    EXPECT_EQ(platform::dateFromRFC822String("2 Mar 2015 10:00:00 GMT"), 1425290400.0);
    EXPECT_FALSE(platform::dateFromRFC822String("yesterday").has_value());
    // A date alone is midnight UTC.
    EXPECT_EQ(platform::dateFromRFC3339String("2015-03-02"), 1425254400.0);
    // Month 13, day 45 and hour 99 are all out of range, so there is no value.
    EXPECT_FALSE(platform::dateFromRFC3339String("2015-13-45T99:00:00Z").has_value());
}

// The common forms are read by a quick path and every other one by the ICU
// patterns; both must give what the patterns alone always gave (a weekday
// the day does not fall on is ignored, spacing and widths vary, names may
// be lower case, out-of-range fields fail).
TEST(FeedParser, ReadsEveryDateAsThePatternsDo) {
    struct Case {
        const char* text;
        std::optional<double> seconds;
    };
    // A weekday that does not match the day ("Tue") is ignored, and a missing zone reads as UTC.
    // +2359 subtracts 86340 s: 1425291000 − 86340 = 1425204660. -0530 adds 19800 and EST adds
    // 18000. Out-of-range offsets, hours, minutes and seconds, and days that do not exist (29 Feb
    // 2015, 31 Apr), all give nullopt, as do a missing space after the comma and a zone with
    // trailing letters.
    const Case rfc822[] = {
        {"Mon, 02 Mar 2015 10:10:00 GMT", 1425291000.0},
        {"  Mon, 2 Mar 2015 10:10:00 GMT\n", 1425291000.0},
        {"Tue, 02 Mar 2015 10:10:00 GMT", 1425291000.0},
        {"mon, 02 mar 2015 10:10:00 gmt", 1425291000.0},
        {"Monday, 02 March 2015 10:10:00 GMT", 1425291000.0},
        {"Mon, 02 Mar 2015 10:10:00 +0100", 1425287400.0},
        {"Mon, 02 Mar 2015 10:10:00 -0530", 1425310800.0},
        {"Mon, 02 Mar 2015 10:10:00 +2359", 1425204660.0},
        {"Mon, 02 Mar 2015 10:10:00 -0000", 1425291000.0},
        {"Mon, 02 Mar 2015 10:10:00 UTC", 1425291000.0},
        {"Mon, 02 Mar 2015 10:10:00 EST", 1425309000.0},
        {"Mon, 02 Mar 2015 10:10:00 GMT+01:00", 1425287400.0},
        {"Mon, 02 Mar 2015 10:10:00", 1425291000.0},
        {"02 Mar 2015 10:10:00 GMT", 1425291000.0},
        {"2 Mar 2015 10:10:00 +0100", 1425287400.0},
        {"2 Mar 2015 10:10:00", 1425291000.0},
        {"Mon, 02 Mar 2015 10:10 GMT", 1425291000.0},
        {"Mon, 02 Mar 2015 9:10:00 GMT", 1425287400.0},
        {"Mon,  02 Mar 2015  10:10:00 GMT", 1425291000.0},
        {"Mon, 002 Mar 02015 10:10:00 GMT", 1425291000.0},
        {"Sat, 29 Feb 2016 10:10:00 GMT", 1456740600.0},
        {"Thu, 01 Jan 1970 00:00:00 GMT", 0.0},
        {"Sun, 31 Dec 1899 23:00:00 GMT", -2208992400.0},
        {"Fri, 31 Dec 9999 23:59:59 GMT", 253402300799.0},
        {"Mon, 02 Mar 2015 10:10:00 +2400", std::nullopt},
        {"Mon, 02 Mar 2015 10:10:00 +0060", std::nullopt},
        {"02 Mar 2015 10:10 GMT", std::nullopt},
        {"Sun, 29 Feb 2015 10:10:00 GMT", std::nullopt},
        {"Mon, 31 Apr 2015 10:10:00 GMT", std::nullopt},
        {"Mon, 00 Mar 2015 10:10:00 GMT", std::nullopt},
        {"Mon, 02 Mar 2015 24:00:00 GMT", std::nullopt},
        {"Mon, 02 Mar 2015 23:59:60 GMT", std::nullopt},
        {"Mon, 02 Mar 2015 10:60:00 GMT", std::nullopt},
        {"Mon,02 Mar 2015 10:10:00 GMT", std::nullopt},
        {"Mon, 02 Mar 2015 10:10:00 GMTX", std::nullopt},
        {"", std::nullopt},
    };
    // nullopt here means the parse must give no value at all.
    for (const auto& c : rfc822) EXPECT_EQ(platform::dateFromRFC822String(c.text), c.seconds) << c.text;

    // Fractions are kept to milliseconds, so .123456 gives .123, and a missing zone reads as UTC.
    // A lowercase z is accepted, but a lowercase t or a space separator is not. An offset without
    // a colon and a five-digit year are read, while a one-digit month or day is not.
    const Case rfc3339[] = {
        {"2015-03-02", 1425254400.0},
        {"2015-03-02T10:10:00Z", 1425291000.0},
        {"2015-03-02T10:10:00z", 1425291000.0},
        {"2015-03-02T10:10:00+01:00", 1425287400.0},
        {"2015-03-02T10:10:00-05:30", 1425310800.0},
        {"2015-03-02T10:10:00+23:59", 1425204660.0},
        {"2015-03-02T10:10:00+0100", 1425287400.0},
        {"2015-03-02T10:10:00.123Z", 1425291000.123},
        {"2015-03-02T10:10:00.999+02:00", 1425283800.999},
        {"2015-03-02T10:10:00.5Z", 1425291000.5},
        {"2015-03-02T10:10:00.123456Z", 1425291000.123},
        {"2015-03-02T10:10:00.123", 1425291000.123},
        {"2015-03-02T10:10:00", 1425291000.0},
        {"2015-03-02T10:10Z", 1425291000.0},
        {"2016-02-29T10:10:00Z", 1456740600.0},
        {"1899-12-31T23:00:00Z", -2208992400.0},
        {"0001-01-01T00:00:00Z", -62135769600.0},
        {"20150-03-02", 573710601600.0},
        {"2015-03-02t10:10:00Z", std::nullopt},
        {"2015-03-02 10:10:00Z", std::nullopt},
        {"2015-02-29T10:10:00Z", std::nullopt},
        {"2015-03-02T24:00:00Z", std::nullopt},
        {"2015-03-02T10:10:60Z", std::nullopt},
        {"2015-03-02T10:10:00+24:00", std::nullopt},
        {"2015-03-02T10:10:00+00:60", std::nullopt},
        {"2015-3-2", std::nullopt},
    };
    // Each text is printed with its failure.
    for (const auto& c : rfc3339) EXPECT_EQ(platform::dateFromRFC3339String(c.text), c.seconds) << c.text;
}

TEST(FeedParser, FetchesOnlyWebAndFeedAddresses) {
    struct Case {
        const char* url;
        std::optional<std::string> fetched;
    };
    const Case cases[] = {
        {"http://a.test/rss", "http://a.test/rss"},
        {"HTTPS://a.test/rss", "HTTPS://a.test/rss"},
        {"feed://a.test/rss", "http://a.test/rss"},
        {"feed:https://a.test/rss", "https://a.test/rss"},
        {"file:///etc/passwd", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"feed:file:///etc/passwd", std::nullopt},
        {"not a url", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(FeedParser::fetchAddress(c.url), c.fetched) << c.url;
}

TEST(FeedParser, WithoutAddressOrDelegateFailsOnTheNextTurn) {
    TestAppOptions options;
    options.sampleBundle = false;
    TestApp t(options);
    auto reports = std::make_shared<Reports>();
    auto parser = FeedParser::create(std::nullopt);
    parser->delegate = reports;
    // Without an address, parse() returns false and reports nothing before it returns.
    EXPECT_FALSE(parser->parse());
    EXPECT_TRUE(reports->log.empty());
    // The failure arrives only when the loop runs again, with code 1, and it is the only report.
    t.runUntilIdle();
    EXPECT_EQ(reports->log, std::vector<std::string>{"failed 1"});
}

}  // namespace
}  // namespace tovimar::test
