// Parsing a 1 MB RSS feed, and a 1 MB Atom feed, in memory with the feed
// parser, each item's title and summary turned into plain text as the RSS list
// shows them, beside bare libxml2 SAX2 with empty callbacks over the same
// bytes; timed in turn and reported as a ratio (ours over bare).

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "BareSax.h"
#include "PairedTiming.h"
#include "platform/text/FeedParser.h"

namespace {

// Items with HTML summaries (escaped markup and entities), CDATA content with
// a picture, and RFC 822 dates, up to 1 MB.
const std::string& feed() {
    static const std::string xml = [] {
        std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\" "
                        "xmlns:content=\"http://purl.org/rss/1.0/modules/content/\"><channel><title>Bench</title>\n";
        for (int i = 0; s.size() < 1024 * 1024; ++i) {
            std::string n = std::to_string(i);
            s += "<item><title>Story " + n + " &amp; more</title><link>http://site.test/" + n + "</link>"
                 "<pubDate>Mon, 02 Mar 2015 10:" + std::to_string(10 + i % 50) + ":00 GMT</pubDate>"
                 "<description>&lt;p&gt;Caf&amp;eacute; &amp;amp; cr&amp;egrave;me, story " + n +
                 " &lt;b&gt;today&lt;/b&gt;&lt;br/&gt;More text here.&lt;/p&gt;</description>"
                 "<content:encoded><![CDATA[<p><img src=\"http://img.test/" + n + ".jpg\">Body " + n +
                 "</p>]]></content:encoded></item>\n";
        }
        s += "</channel></rss>\n";
        return s;
    }();
    return xml;
}

// Entries with HTML titles and summaries, XHTML content with a picture, and
// RFC 3339 dates, up to 1 MB.
const std::string& atomFeed() {
    static const std::string xml = [] {
        std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\">"
                        "<title>Bench</title><link href=\"http://site.test/\"/>\n";
        for (int i = 0; s.size() < 1024 * 1024; ++i) {
            std::string n = std::to_string(i);
            s += "<entry><title type=\"html\">Story " + n + " &amp;amp; more</title>"
                 "<link rel=\"alternate\" href=\"/" + n + "\"/><id>tag:site.test," + n + "</id>"
                 "<published>2015-03-02T10:" + std::to_string(10 + i % 50) + ":00Z</published>"
                 "<updated>2015-03-02T11:" + std::to_string(10 + i % 50) + ":00+01:00</updated>"
                 "<summary type=\"html\">&lt;p&gt;Caf&amp;eacute; &amp;amp; cr&amp;egrave;me, story " + n +
                 " &lt;b&gt;today&lt;/b&gt;&lt;br/&gt;More text here.&lt;/p&gt;</summary>"
                 "<content type=\"xhtml\"><div xmlns=\"http://www.w3.org/1999/xhtml\"><p><img src=\"http://img.test/" +
                 n + ".jpg\"/>Body " + n + "</p></div></content></entry>\n";
        }
        s += "</feed>\n";
        return s;
    }();
    return xml;
}

struct PlainTextDelegate : platform::FeedParserDelegate {
    std::size_t characters = 0;
    void didParseFeedItem(platform::FeedParser&, const std::shared_ptr<platform::FeedItem>& item) override {
        if (item->title) characters += platform::stringByConvertingHTMLToPlainText(*item->title).size();
        if (item->summary) characters += platform::stringByConvertingHTMLToPlainText(*item->summary).size();
    }
};

std::size_t parseFeed(const std::string& xml) {
    auto delegate = std::make_shared<PlainTextDelegate>();
    auto parser = platform::FeedParser::create(std::string("http://feed.test/"));
    parser->delegate = delegate;
    return parser->parseDocument(xml) ? delegate->characters : 0;
}

std::size_t parseWithLibxml2(const std::string& xml) {
    xmlSAXHandler sax = bench::emptySaxHandler();
    return xmlSAXUserParseMemory(&sax, nullptr, xml.data(), static_cast<int>(xml.size())) == 0 ? 1 : 0;
}

void timeBesideLibxml2(benchmark::State& state, const std::string& xml) {
    if (parseFeed(xml) == 0) state.SkipWithError("the feed did not parse");
    bench::timeInTurn(
        state, bench::kMilliseconds, "feed", "libxml2", [&] { benchmark::DoNotOptimize(parseFeed(xml)); },
        [&] { benchmark::DoNotOptimize(parseWithLibxml2(xml)); });
    state.counters["doc_bytes"] = static_cast<double>(xml.size());
}

void BM_FeedParserBesideLibxml2(benchmark::State& state) { timeBesideLibxml2(state, feed()); }
BENCHMARK(BM_FeedParserBesideLibxml2)->Unit(benchmark::kMillisecond);

void BM_AtomFeedBesideLibxml2(benchmark::State& state) { timeBesideLibxml2(state, atomFeed()); }
BENCHMARK(BM_AtomFeedBesideLibxml2)->Unit(benchmark::kMillisecond);

}  // namespace
