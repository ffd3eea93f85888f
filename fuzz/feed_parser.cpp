// Feeds any bytes to the feed parser as a downloaded feed and checks what it
// promises its delegate: "finished" or "failed" exactly once, never both, and
// nothing after either; every item's texts turned into plain text are valid
// UTF-8; the thumbnail rule takes any content and gives back only web addresses.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "feeds/RSSRules.h"
#include "platform/net/Url.h"
#include "platform/text/FeedParser.h"

namespace {

class CheckingDelegate : public platform::FeedParserDelegate {
public:
    int ends = 0;
    void didParseFeedInfo(platform::FeedParser&, const platform::FeedInfo& info) override {
        if (ends) std::abort();
        checkText(info.title);
        checkText(info.summary);
    }
    void didParseFeedItem(platform::FeedParser&, const std::shared_ptr<platform::FeedItem>& item) override {
        if (ends || !item) std::abort();
        checkText(item->title);
        checkText(item->summary);
        checkText(item->content);
        if (item->content) {
            auto t = tovimar::rss::thumbnailRule(*item->content);
            if (t.kind == tovimar::rss::Thumbnail::Kind::Address && !tovimar::rss::isArticleLink(t.address))
                std::abort();
        }
    }
    void feedParserDidFinish(platform::FeedParser&) override { ++ends; }
    void didFailWithError(platform::FeedParser&, const platform::ui::Error&) override { ++ends; }

private:
    static void checkText(const std::optional<std::string>& text) {
        if (!text) return;
        if (!platform::isValidUtf8(platform::stringByConvertingHTMLToPlainText(*text))) std::abort();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    auto delegate = std::make_shared<CheckingDelegate>();
    auto parser = platform::FeedParser::create(std::string("http://feed.test/"));
    parser->delegate = delegate;
    bool finished = parser->parseDocument(bytes);
    if (delegate->ends != 1 || parser->isParsing()) std::abort();
    (void)finished;
    // The helper alone on the raw bytes (not valid UTF-8, half tags, entities).
    if (!platform::isValidUtf8(platform::stringByConvertingHTMLToPlainText(bytes))) std::abort();
    auto t = tovimar::rss::thumbnailRule(bytes);
    if (t.kind == tovimar::rss::Thumbnail::Kind::Address && !tovimar::rss::isArticleLink(t.address)) std::abort();
    return 0;
}
