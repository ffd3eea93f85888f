#include "platform/text/FeedParser.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <vector>

#include <unicode/parsepos.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/net/Url.h"
#include "platform/text/TextEscape.h"
#include "platform/text/TextPieces.h"
#include "platform/text/XmlParser.h"

namespace platform {

namespace {

constexpr std::string_view kContentNs = "http://purl.org/rss/1.0/modules/content/";
constexpr std::string_view kDcNs = "http://purl.org/dc/elements/1.1/";
constexpr std::string_view kAtomNs = "http://www.w3.org/2005/Atom";

enum class FeedKind { Unknown, Rss2, Rss1, Atom };

// An element's name as the reader compares it: "content:encoded" and
// "dc:date" by their namespaces (whatever prefix the feed wrote), others by
// their local name.
std::string elementKey(const XmlName& name) {
    if (name.namespaceUri == kContentNs) return "content:" + std::string(name.localName);
    if (name.namespaceUri == kDcNs) return "dc:" + std::string(name.localName);
    return std::string(name.localName);
}

// Reads the document's events into feed information and items and reports
// them to the parser's delegate as they complete.
class FeedReader : public XmlParserDelegate {
public:
    FeedReader(FeedParser& owner, FeedParserDelegate& delegate, FeedParseType type)
        : owner_(owner), delegate_(delegate), type_(type) {}

    bool notAFeed = false;
    bool stopped = false;  // the delegate stopped the parse from a report

    void didStartElement(XmlParser& parser, const XmlName& element, const XmlAttributes& attributes) override {
        std::string key = elementKey(element);
        if (stack_.empty()) {
            kind_ = key == "rss"    ? FeedKind::Rss2
                    : key == "RDF"  ? FeedKind::Rss1
                    : key == "feed" ? FeedKind::Atom
                                    : FeedKind::Unknown;
            if (kind_ == FeedKind::Unknown) {
                notAFeed = true;
                parser.abortParsing();
                return;
            }
        }
        if (xhtmlDepth_ > 0) {
            // Markup inside Atom XHTML content stays markup in the text.
            ++xhtmlDepth_;
            text_ += '<' + std::string(element.localName);
            for (const auto& a : attributes)
                text_ += ' ' + a.name.qualifiedName() + "=\"" + escapeAttribute(a.value) + '"';
            text_ += '>';
            stack_.push_back(key);
            return;
        }
        stack_.push_back(key);
        text_.clear();

        bool isItem = (key == "item" && kind_ != FeedKind::Atom) || (key == "entry" && kind_ == FeedKind::Atom);
        if (isItem && !item_) {
            reportInfo(parser);
            if (stopped) return;
            item_ = std::make_shared<FeedItem>();
            itemDepth_ = stack_.size();
            return;
        }
        if (kind_ == FeedKind::Atom && key == "link") {
            auto rel = attributes.value("rel");
            auto href = attributes.value("href");
            if (href && (!rel || *rel == "alternate")) {
                if (item_ && stack_.size() == itemDepth_ + 1 && !item_->link) item_->link = std::string(*href);
                if (!item_ && stack_.size() == 2 && !info_.link) info_.link = std::string(*href);
            }
        }
        if (kind_ == FeedKind::Atom && (key == "content" || key == "summary")) {
            auto type = attributes.value("type");
            if (type && *type == "xhtml") xhtmlDepth_ = 1;
        }
    }

    void foundCharacters(XmlParser&, std::string_view text) override {
        if (xhtmlDepth_ > 0)
            text_ += escapeText(text);
        else
            text_.append(text);
    }

    void didEndElement(XmlParser& parser, const XmlName&) override {
        if (stack_.empty()) return;
        std::string key = std::move(stack_.back());
        stack_.pop_back();
        if (xhtmlDepth_ > 1) {
            --xhtmlDepth_;
            text_ += "</" + key + '>';
            return;
        }
        xhtmlDepth_ = 0;
        std::size_t depth = stack_.size() + 1;  // of the element that ended

        if (item_) {
            if (depth == itemDepth_) {
                finishItem(parser);
            } else if (depth == itemDepth_ + 1) {
                itemField(key);
            } else if (depth == itemDepth_ + 2 && key == "name" && stack_.back() == "author" && !item_->author) {
                item_->author = trimmed(text_);
            }
        } else if (isChannelChild(depth)) {
            if (key == "title" && !info_.title) info_.title = trimmed(text_);
            if (key == "link" && kind_ != FeedKind::Atom && !info_.link) info_.link = trimmed(text_);
            if ((key == "description" || key == "subtitle") && !info_.summary) info_.summary = text_;
        } else if ((key == "channel" && kind_ != FeedKind::Atom) || depth == 1) {
            reportInfo(parser);
        }
        text_.clear();
    }

private:
    static std::string escapeText(std::string_view text) {
        std::string out;
        for (char c : text) {
            if (c == '<')
                out += "&lt;";
            else if (c == '>')
                out += "&gt;";
            else if (c == '&')
                out += "&amp;";
            else
                out += c;
        }
        return out;
    }
    static std::string escapeAttribute(std::string_view text) {
        std::string out = escapeText(text);
        std::string quoted;
        for (char c : out) quoted += c == '"' ? std::string("&quot;") : std::string(1, c);
        return quoted;
    }

    // The feed's own fields: rss/channel/x, RDF/channel/x, feed/x.
    bool isChannelChild(std::size_t depth) const {
        if (kind_ == FeedKind::Atom) return depth == 2;
        return depth == 3 && stack_.size() == 2 && stack_[1] == "channel";
    }

    void itemField(const std::string& key) {
        FeedItem& item = *item_;
        if (key == "title")
            item.title = trimmed(text_);
        else if (key == "link" && kind_ != FeedKind::Atom)
            item.link = trimmed(text_);
        else if (key == "guid" || key == "id")
            item.identifier = trimmed(text_);
        else if (key == "description" || key == "summary")
            item.summary = text_;
        else if (key == "content:encoded" || (key == "content" && kind_ == FeedKind::Atom))
            item.content = text_;
        else if (key == "pubDate")
            item.date = dateFromRFC822String(text_);
        else if (key == "dc:date" || key == "published")
            item.date = dateFromRFC3339String(text_);
        else if (key == "updated")
            item.updated = dateFromRFC3339String(text_);
        else if ((key == "author" || key == "dc:creator") && kind_ != FeedKind::Atom)
            item.author = trimmed(text_);
    }

    void finishItem(XmlParser& parser) {
        auto item = std::move(item_);
        item_.reset();
        if (!item->date && item->updated) item->date = item->updated;
        if (!item->summary && item->content) {
            item->summary = std::move(item->content);
            item->content.reset();
        }
        if (type_ == FeedParseType::InfoOnly) return;
        delegate_.didParseFeedItem(owner_, item);
        if (owner_.isStopped()) {
            stopped = true;
            parser.abortParsing();
        }
    }

    void reportInfo(XmlParser& parser) {
        if (infoReported_) return;
        infoReported_ = true;
        if (type_ == FeedParseType::ItemsOnly) return;
        delegate_.didParseFeedInfo(owner_, info_);
        if (owner_.isStopped()) {
            stopped = true;
            parser.abortParsing();
        }
    }

    FeedParser& owner_;
    FeedParserDelegate& delegate_;
    FeedParseType type_;
    FeedKind kind_ = FeedKind::Unknown;
    std::vector<std::string> stack_;
    std::string text_;
    std::shared_ptr<FeedItem> item_;
    std::size_t itemDepth_ = 0;
    std::size_t xhtmlDepth_ = 0;
    FeedInfo info_;
    bool infoReported_ = false;
};

std::size_t settingNumber(const char* key, std::size_t fallback) {
    auto v = Settings::current().find(key);
    if (!v) return fallback;
    try {
        double d = std::stod(*v);
        return d > 0 ? static_cast<std::size_t>(d) : fallback;
    } catch (...) {
        return fallback;
    }
}

}  // namespace

std::shared_ptr<FeedParser> FeedParser::create(std::optional<std::string> url) {
    return std::shared_ptr<FeedParser>(new FeedParser(std::move(url)));
}

FeedParser::~FeedParser() { download_.cancel(); }

std::optional<std::string> FeedParser::fetchAddress(std::string_view url) {
    auto parsed = Url::parse(url);
    if (!parsed) return std::nullopt;
    std::string scheme = asciiLower(parsed->scheme());
    std::string address(url);
    if (scheme == "feed") {
        std::string rest = parsed->resourceSpecifier();
        address = rest.rfind("//", 0) == 0 ? "http:" + rest : rest;
        parsed = Url::parse(address);
        if (!parsed) return std::nullopt;
        scheme = asciiLower(parsed->scheme());
    }
    if ((scheme != "http" && scheme != "https") || parsed->host().empty()) return std::nullopt;
    return address;
}

bool FeedParser::parse() {
    if (parsing_) return false;
    auto d = delegate.lock();
    std::optional<std::string> address = url_ ? fetchAddress(*url_) : std::nullopt;
    if (!url_ || !d) {
        failSoon(feed_error::NotInitiated, "Delegate or URL not specified");
        return false;
    }
    if (!address) {
        failSoon(feed_error::ConnectionFailed, "The feed address is not a web address");
        return false;
    }
    parsing_ = true;
    d->feedParserDidStart(*this);

    HttpRequest request;
    request.url = *address;
    request.header("User-Agent", kUserAgent);
    request.timeout = static_cast<double>(settingNumber(kTimeoutKey, 60));
    request.maxBodyBytes = settingNumber(kMaxBytesKey, 8u << 20);
    if (connectionType == FeedConnectionType::Synchronous) {
        downloaded(HttpClient::send(request));
        return true;
    }
    std::weak_ptr<FeedParser> weak = weak_from_this();
    download_ = HttpClient::sendAsync(std::move(request), [weak](const HttpResponse& response) {
        if (auto self = weak.lock()) self->downloaded(response);
    });
    return true;
}

void FeedParser::stopParsing() {
    if (!parsing_) return;
    parsing_ = false;
    download_.cancel();
    if (auto d = delegate.lock()) d->feedParserDidFinish(*this);
}

void FeedParser::failSoon(int code, const std::string& description) {
    // Reported on the next turn, so the owner finishes setting up first.
    std::weak_ptr<FeedParser> weak = weak_from_this();
    RunLoop::main().post([weak, code, description] {
        if (auto self = weak.lock()) self->fail(code, description);
    });
}

void FeedParser::fail(int code, const std::string& description) {
    parsing_ = false;
    if (auto d = delegate.lock())
        d->didFailWithError(*this, ui::Error{feed_error::Domain, code, description, url_.value_or("")});
}

void FeedParser::downloaded(const HttpResponse& response) {
    if (!parsing_) return;
    if (response.error != http_error::None || response.status < 200 || response.status >= 300) {
        fail(feed_error::ConnectionFailed,
             response.errorMessage.empty() ? "The feed could not be downloaded" : response.errorMessage);
        return;
    }
    parseDocument(response.body);
}

bool FeedParser::parseDocument(const std::string& document) {
    auto keep = weak_from_this().lock();  // reports may let go of the parser
    auto d = delegate.lock();
    if (!d) {
        parsing_ = false;
        return false;
    }
    parsing_ = true;
    FeedReader reader(*this, *d, feedParseType);
    XmlParser xml(document);
    xml.setDelegate(&reader);
    bool ok = xml.parse();
    if (reader.stopped) return false;  // stopped from a report: "finished" was said then
    if (reader.notAFeed) {
        fail(feed_error::FeedValidationError, "The document is not a web feed");
        return false;
    }
    if (!ok) {
        fail(feed_error::FeedParsingError, xml.parserError().message);
        return false;
    }
    if (!parsing_) return false;
    parsing_ = false;
    d->feedParserDidFinish(*this);
    return true;
}

// ---- HTML to text ----

namespace {

// The length of the valid UTF-8 sequence at `s[i]`, 0 when it is not one.
std::size_t utf8Length(std::string_view s, std::size_t i) {
    auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    std::uint32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
        auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

bool isInlineTag(std::string_view name) {
    static constexpr std::array<std::string_view, 11> kInline{"a",      "b",    "i",    "q",       "span", "em",
                                                              "strong", "cite", "abbr", "acronym", "label"};
    for (auto t : kInline)
        if (t == name) return true;
    return false;
}

}  // namespace

std::string stringByConvertingHTMLToPlainText(std::string_view html) {
    std::string raw;
    raw.reserve(html.size());
    std::size_t i = 0;
    while (i < html.size()) {
        char c = html[i];
        if (c == '<') {
            if (html.compare(i, 4, "<!--") == 0) {
                auto end = html.find("-->", i + 4);
                i = end == std::string_view::npos ? html.size() : end + 3;
                continue;
            }
            auto close = html.find('>', i + 1);
            if (close != std::string_view::npos) {
                std::size_t n = i + 1;
                if (n < close && html[n] == '/') ++n;
                std::string name;
                while (n < close && std::isalnum(static_cast<unsigned char>(html[n])))
                    name += static_cast<char>(std::tolower(static_cast<unsigned char>(html[n++])));
                if (!isInlineTag(name)) raw += ' ';
                i = close + 1;
                continue;
            }
        }
        if (c == '&') {
            if (auto e = htmlCharacterReferenceAt(html, i)) {
                appendUtf8(raw, e->first);
                i += e->second;
                continue;
            }
        }
        std::size_t n = utf8Length(html, i);
        if (n == 0) {
            appendUtf8(raw, 0xFFFD);
            ++i;
        } else {
            raw.append(html.substr(i, n));
            i += n;
        }
    }
    // Runs of white space become one blank; none at the ends.
    std::string out;
    out.reserve(raw.size());
    bool blank = false;
    for (char c : raw) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

// ---- Dates ----

namespace {

std::optional<double> parseWithPatterns(std::string_view text, const std::vector<const char*>& patterns,
                                        std::vector<std::unique_ptr<icu::SimpleDateFormat>>& cache) {
    const std::string trimmedText = trimmed(text);
    if (trimmedText.empty()) return std::nullopt;
    if (cache.empty()) {
        for (const char* p : patterns) {
            UErrorCode status = U_ZERO_ERROR;
            auto f = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(p), icu::Locale("en_US_POSIX"), status);
            if (U_FAILURE(status)) continue;
            f->setLenient(false);
            f->adoptTimeZone(icu::TimeZone::createTimeZone("GMT"));
            cache.push_back(std::move(f));
        }
    }
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(trimmedText);
    for (auto& f : cache) {
        icu::ParsePosition pos(0);
        UDate d = f->parse(u, pos);
        if (pos.getErrorIndex() < 0 && pos.getIndex() == u.length()) return d / 1000.0;
    }
    return std::nullopt;
}

}  // namespace

std::optional<double> dateFromRFC822String(std::string_view text) {
    static const std::vector<const char*> patterns{
        "EEE, d MMM yyyy HH:mm:ss zzz", "EEE, d MMM yyyy HH:mm:ss Z", "EEE, d MMM yyyy HH:mm zzz",
        "EEE, d MMM yyyy HH:mm Z",      "d MMM yyyy HH:mm:ss zzz",    "d MMM yyyy HH:mm:ss Z",
        "EEE, d MMM yyyy HH:mm:ss",     "d MMM yyyy HH:mm:ss",        "EEE, d MMM yy HH:mm:ss zzz",
    };
    thread_local std::vector<std::unique_ptr<icu::SimpleDateFormat>> cache;
    return parseWithPatterns(text, patterns, cache);
}

std::optional<double> dateFromRFC3339String(std::string_view text) {
    static const std::vector<const char*> patterns{
        "yyyy-MM-dd'T'HH:mm:ssXXX", "yyyy-MM-dd'T'HH:mm:ss.SSSXXX", "yyyy-MM-dd'T'HH:mmXXX",
        "yyyy-MM-dd'T'HH:mm:ss",    "yyyy-MM-dd'T'HH:mm:ss.SSS",    "yyyy-MM-dd",
    };
    thread_local std::vector<std::unique_ptr<icu::SimpleDateFormat>> cache;
    return parseWithPatterns(text, patterns, cache);
}

}  // namespace platform
