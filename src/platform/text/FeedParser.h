#pragma once
// The feed parser: downloads an RSS 2.0, RSS 1.0 (RDF) or Atom feed and
// reports, on the main run loop, the feed's information, each item as its
// element ends, and then either "finished" or "failed" (never both). Also the
// HTML-to-text helper the feed screens show titles and summaries with, and the
// feed date readers (RFC 822 and ISO 8601: the usual fixed forms read
// directly, every other through ICU's patterns, with the same result).
//
// Only http, https and "feed:" addresses are fetched ("feed://host/x" and
// "feed:http://host/x" both name the web address). The document is read with
// platform::XmlParser: no network, no external entities, entity expansion
// within its budget. The download has a time-out and a size cap (settings
// "feeds.timeout", seconds, default 60, and "feeds.maxBytes", default 8 MiB).

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/Http.h"
#include "platform/ui/Error.h"

namespace platform {

// One entry of a feed. Absent fields are absent, not empty. Title, summary and
// content are HTML (an Atom text is escaped into HTML, Atom XHTML written back
// as tags); a link is absolute when the feed's address or its xml:base allowed
// resolving it.
struct FeedItem {
    std::optional<std::string> identifier;
    std::optional<std::string> title;
    std::optional<std::string> link;
    std::optional<double> date;     // seconds since 1970: pubDate / dc:date, or Atom published
    std::optional<double> updated;  // Atom updated
    std::optional<std::string> summary;  // description / Atom summary
    std::optional<std::string> content;  // content:encoded / Atom content
    std::optional<std::string> author;
};

struct FeedInfo {
    std::optional<std::string> title;  // plain text
    std::optional<std::string> link;
    std::optional<std::string> summary;
};

class FeedParser;

class FeedParserDelegate {
public:
    virtual ~FeedParserDelegate() = default;
    virtual void feedParserDidStart(FeedParser&) {}
    virtual void didParseFeedInfo(FeedParser&, const FeedInfo&) {}
    virtual void didParseFeedItem(FeedParser&, const std::shared_ptr<FeedItem>&) {}
    virtual void feedParserDidFinish(FeedParser&) {}
    virtual void didFailWithError(FeedParser&, const ui::Error&) {}
};

enum class FeedParseType { Full, ItemsOnly, InfoOnly };

// Error codes of the feed parser's domain.
namespace feed_error {
inline constexpr const char* Domain = "FeedParser";
constexpr int NotInitiated = 1;      // no URL or no delegate, or an address that is no web address
constexpr int ConnectionFailed = 2;  // no answer came (no connection, a time-out before an answer)
constexpr int FeedParsingError = 3;
constexpr int FeedValidationError = 4;  // the document is not a web feed
// The server answered, but not with a feed to read: an error status, or an
// answer cut short or past the size cap.
constexpr int ResponseFailed = 5;
}  // namespace feed_error

class FeedParser : public std::enable_shared_from_this<FeedParser> {
public:
    inline static constexpr const char* kTimeoutKey = "feeds.timeout";
    inline static constexpr const char* kMaxBytesKey = "feeds.maxBytes";
    inline static constexpr const char* kUserAgent = "FeedParser";

    // `url` as given; an address the parser does not fetch fails at parse().
    static std::shared_ptr<FeedParser> create(std::optional<std::string> url);
    ~FeedParser();

    std::weak_ptr<FeedParserDelegate> delegate;
    FeedParseType feedParseType = FeedParseType::Full;

    // Starts the download beside the main thread (nothing the app asks of the
    // network holds its thread); false when it could not start (failure
    // reported on the next turn of the run loop).
    bool parse();
    // While a parse is under way: the download is abandoned and "finished" is
    // reported at once. Otherwise nothing.
    void stopParsing();
    bool isParsing() const { return parsing_; }
    bool isStopped() const { return !parsing_; }

    // The address actually fetched for `url`: http and https as they are, a
    // "feed:" address turned into its web address; none for anything else.
    static std::optional<std::string> fetchAddress(std::string_view url);

    // Parses a document already at hand, reporting to `delegate` at once (the
    // download's second half; tests, the benchmark and the fuzzer use it too).
    // `charset` is the one its answer named, if any; `address` the one it came
    // from (after redirects), against which relative links are resolved (the
    // feed's own address when empty). True when it finished, false when it
    // failed.
    bool parseDocument(const std::string& document, std::string_view charset = {}, std::string_view address = {});

private:
    explicit FeedParser(std::optional<std::string> url) : url_(std::move(url)) {}
    void failSoon(int code, const std::string& description);
    void fail(int code, const std::string& description);
    void downloaded(const HttpResponse& response);

    std::optional<std::string> url_;
    bool parsing_ = false;
    HttpClient::Handle download_;
};

// HTML as plain text: tags and comments dropped, a blank where a tag stood
// other than the inline ones (a, b, i, q, span, em, strong, cite, abbr,
// acronym, label), runs of white space made one blank, character entities
// decoded. The result is valid UTF-8 (bad bytes and code points become U+FFFD).
std::string stringByConvertingHTMLToPlainText(std::string_view html);

// Feed dates in seconds since 1970; none for a text in neither form.
std::optional<double> dateFromRFC822String(std::string_view text);
std::optional<double> dateFromRFC3339String(std::string_view text);

}  // namespace platform
