// The feed parser on feeds written here (RSS 2.0, RSS 1.0 with dc:date,
// Atom), its HTML-to-text helper, its dates and the addresses it fetches.

#include <gtest/gtest.h>

#include "platform/text/FeedParser.h"
#include "support/TestApp.h"

namespace tovimar::test {
namespace {

using platform::FeedItem;
using platform::FeedParser;

// Records every report in order.
struct Reports : platform::FeedParserDelegate {
    std::vector<std::string> log;
    std::vector<std::shared_ptr<FeedItem>> items;
    std::string feedTitle;
    void didParseFeedInfo(FeedParser&, const platform::FeedInfo& info) override {
        feedTitle = info.title.value_or("");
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

std::shared_ptr<Reports> parse(const std::string& document) {
    auto reports = std::make_shared<Reports>();
    auto parser = FeedParser::create(std::string("http://feed.test/"));
    parser->delegate = reports;
    parser->parseDocument(document);
    return reports;
}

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
    EXPECT_EQ(first.title, "First");
    EXPECT_EQ(first.link, "http://site.test/1");
    EXPECT_EQ(first.identifier, "g1");
    EXPECT_EQ(first.date, 1425290400.0);
    EXPECT_EQ(first.summary, "Short");
    EXPECT_EQ(first.content, "<p>Long <img src=\"http://img.test/a.png\"></p>");
    const FeedItem& second = *r->items[1];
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
    EXPECT_EQ(r->items[0]->link, "http://site.test/1");
    EXPECT_EQ(r->items[0]->date, 1425290400.0);
    EXPECT_EQ(r->items[0]->summary, "<div>Hi <b>there</b> &lt;3</div>");
    EXPECT_EQ(r->items[1]->date, 1425549600.5);
}

TEST(FeedParser, FailsOnceAfterTheItemsBeforeABreakAndNeverFinishes) {
    auto r = parse(R"(<rss><channel><title>T</title><item><title>1</title></item><item><title>2</title></item>
<item><title>3</title></item><item><title>4</title><broken></item></channel></rss>)");
    EXPECT_EQ(r->log, (std::vector<std::string>{"info", "item", "item", "item", "failed 3"}));
}

TEST(FeedParser, RefusesDocumentsThatAreNoFeedAndNestedEntitiesBeyondTheBudget) {
    EXPECT_EQ(parse("<html><body>hi</body></html>")->log, std::vector<std::string>{"failed 4"});
    EXPECT_EQ(parse("not xml at all")->log, std::vector<std::string>{"failed 3"});
    // Ten levels of ten references each: 10^10 letters if expanded.
    std::string bomb = "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY a \"aaaaaaaaaa\">";
    for (char c = 'b'; c <= 'k'; ++c) {
        std::string refs;
        for (int i = 0; i < 10; ++i) refs += std::string("&") + static_cast<char>(c - 1) + ";";
        bomb += std::string("<!ENTITY ") + c + " \"" + refs + "\">";
    }
    bomb += "]><rss><channel><item><title>&k;</title></item></channel></rss>";
    auto r = parse(bomb);
    ASSERT_FALSE(r->log.empty());
    EXPECT_EQ(r->log.back().rfind("failed", 0), 0u);
    for (const auto& item : r->items) EXPECT_LT(item->title.value_or("").size(), 100u << 20);
}

TEST(FeedParser, TurnsHtmlIntoPlainText) {
    struct Case {
        const char* html;
        const char* text;
    };
    const Case cases[] = {
        {"<p>One</p><p>Two</p>", "One Two"},
        {"a<b>b</b>c <span>d</span>e", "abc de"},
        {"x<br/>y<!-- hidden <p> -->z", "x yz"},
        {"  lots \n\t of   space  ", "lots of space"},
        {"&amp;lt; &lt;b&gt; &#233;&#xE9; &hellip; &nbsp;x", "&lt; <b> éé … x"},
        {"&#0; &#xD800; &#1114112; &unknown;", "\xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD &unknown;"},
        {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
        {"a < b", "a < b"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::stringByConvertingHTMLToPlainText(c.html), c.text) << c.html;
}

TEST(FeedParser, ReadsTheTwoDateForms) {
    EXPECT_EQ(platform::dateFromRFC822String("Mon, 02 Mar 2015 10:00:00 +0100"), 1425286800.0);
    EXPECT_EQ(platform::dateFromRFC822String("2 Mar 2015 10:00:00 GMT"), 1425290400.0);
    EXPECT_FALSE(platform::dateFromRFC822String("yesterday").has_value());
    EXPECT_EQ(platform::dateFromRFC3339String("2015-03-02"), 1425254400.0);
    EXPECT_FALSE(platform::dateFromRFC3339String("2015-13-45T99:00:00Z").has_value());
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
    EXPECT_FALSE(parser->parse());
    EXPECT_TRUE(reports->log.empty());
    t.runUntilIdle();
    EXPECT_EQ(reports->log, std::vector<std::string>{"failed 1"});
}

}  // namespace
}  // namespace tovimar::test
