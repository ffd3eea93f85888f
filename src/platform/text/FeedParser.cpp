#include "platform/text/FeedParser.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <vector>

#include <unicode/parsepos.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/net/Url.h"
#include "platform/text/EncodingLabels.h"
#include "platform/text/HtmlEntities.h"
#include "platform/text/TextEncoding.h"
#include "platform/text/TextEscape.h"
#include "platform/text/TextPieces.h"
#include "platform/text/XmlParser.h"

namespace platform {

namespace {

constexpr std::string_view kContentNs = "http://purl.org/rss/1.0/modules/content/";
constexpr std::string_view kDcNs = "http://purl.org/dc/elements/1.1/";
constexpr std::string_view kAtomNs = "http://www.w3.org/2005/Atom";

enum class FeedKind { Unknown, Rss2, Rss1, Atom };

// Whether an element of namespace `uri` is one of the feed's own: none
// (RSS 0.9x and 2.0, and feeds that forgot theirs), Atom 1.0 and 0.3 in an Atom
// feed; RSS 1.0 and 0.90 with RDF, or either namespace that old RSS 2.0 feeds
// declared, in the others.
bool isFeedNamespace(std::string_view uri, bool atom) {
    if (uri.empty()) return true;
    if (atom) return uri == kAtomNs || uri == "http://purl.org/atom/ns#";
    return uri == "http://purl.org/rss/1.0/" || uri == "http://my.netscape.com/rdf/simple/0.9/" ||
           uri == "http://www.w3.org/1999/02/22-rdf-syntax-ns#" || uri == "http://backend.userland.com/rss2" ||
           uri == "http://blogs.law.harvard.edu/tech/rss";
}

// An element's name as the reader compares it: "content:encoded" and
// "dc:date" by their namespaces (whatever prefix the feed wrote), the feed's
// own elements by their local name. Elements of other namespaces that share a
// local name with a feed element (media:title, itunes:summary, atom:link in an
// RSS item) get a key that matches none, so they never take its place.
std::string elementKey(const XmlName& name, bool atom) {
    if (name.namespaceUri == kContentNs) return "content:" + std::string(name.localName);
    if (name.namespaceUri == kDcNs) return "dc:" + std::string(name.localName);
    if (!isFeedNamespace(name.namespaceUri, atom))
        return "{" + std::string(name.namespaceUri) + "}" + std::string(name.localName);
    return std::string(name.localName);
}

// How a text field's characters become the item's text, which is HTML for
// the screens to convert: RSS text is HTML already; Atom says so per element
// ("text", "html" or "xhtml", or a media type in Atom 0.3).
enum class TextMode {
    Html,   // characters as they come
    Text,   // plain text: escaped, so that "<" and "&" stay characters
    Xhtml,  // markup: child elements written back as tags, characters escaped
};

TextMode atomTextMode(const XmlAttributes& attributes) {
    std::string type = asciiLower(attributes.value("type").value_or("text"));
    if (type == "xhtml" || type == "application/xhtml+xml") return TextMode::Xhtml;
    if (type == "html" || type == "text/html" || attributes.value("mode") == "escaped") return TextMode::Html;
    return TextMode::Text;
}

// The elements whose text the reader keeps as HTML: titles, summaries and
// contents, of the feed and of its items.
bool isTextField(std::string_view key) {
    return key == "title" || key == "description" || key == "summary" || key == "subtitle" || key == "content" ||
           key == "content:encoded";
}

// Reads the document's events into feed information and items and reports
// them to the parser's delegate as they complete.
class FeedReader : public XmlParserDelegate {
public:
    FeedReader(FeedParser& owner, FeedParserDelegate& delegate, FeedParseType type, std::string documentAddress)
        : owner_(owner), delegate_(delegate), type_(type), documentAddress_(std::move(documentAddress)) {}

    bool notAFeed = false;
    bool stopped = false;  // the delegate stopped the parse from a report

    void didStartElement(XmlParser& parser, const XmlName& element, const XmlAttributes& attributes) override {
        if (stack_.empty()) {
            std::string_view root = element.localName;
            kind_ = root == "rss"    ? FeedKind::Rss2
                    : root == "RDF"  ? FeedKind::Rss1
                    : root == "feed" ? FeedKind::Atom
                                     : FeedKind::Unknown;
            if (kind_ == FeedKind::Unknown) {
                notAFeed = true;
                parser.abortParsing();
                return;
            }
        }
        if (captureDepth_ > 0) {
            // Markup inside a text field stays markup in its text.
            text_ += '<';
            text_.append(element.localName);
            for (const auto& a : attributes) {
                text_ += ' ';
                text_ += a.name.qualifiedName();
                text_ += "=\"";
                appendEscapedXmlText(text_, a.value);
                text_ += '"';
            }
            text_ += '>';
            stack_.emplace_back(element.localName);  // the end tag's name
            return;
        }
        stack_.push_back(elementKey(element, kind_ == FeedKind::Atom));
        // Compared as a view: lengths first, so most comparisons end there.
        std::string_view name = stack_.back();
        text_.clear();
        if (auto base = attributes.value("xml:base"))
            bases_.emplace_back(stack_.size(), resolved(*base).value_or(std::string(*base)));

        bool isItem = (name == "item" && kind_ != FeedKind::Atom) || (name == "entry" && kind_ == FeedKind::Atom);
        if (isItem && !item_) {
            reportInfo(parser);
            if (stopped) return;
            item_ = std::make_shared<FeedItem>();
            itemDepth_ = stack_.size();
            return;
        }
        bool field = item_ ? stack_.size() == itemDepth_ + 1 : isChannelChild(stack_.size());
        if (!field) return;
        if (isTextField(name)) {
            captureDepth_ = stack_.size();
            textMode_ = kind_ == FeedKind::Atom ? atomTextMode(attributes) : TextMode::Html;
        }
        if (kind_ == FeedKind::Atom && name == "link") {
            auto rel = attributes.value("rel");
            auto href = attributes.value("href");
            if (href && (!rel || *rel == "alternate")) {
                std::optional<std::string>& link = item_ ? item_->link : info_.link;
                if (!link) link = resolved(*href).value_or(std::string(*href));
            }
        }
    }

    void foundCharacters(XmlParser&, std::string_view text) override {
        if (captureDepth_ > 0 && textMode_ != TextMode::Html)
            appendEscapedXmlText(text_, text);
        else
            text_.append(text);
    }

    void didEndElement(XmlParser& parser, const XmlName&) override {
        if (stack_.empty()) return;
        std::size_t depth = stack_.size();  // of the element that ends
        if (captureDepth_ > 0 && depth > captureDepth_) {
            text_ += "</";
            text_ += stack_.back();
            text_ += '>';
            stack_.pop_back();
            return;
        }
        captureDepth_ = 0;
        std::string_view key = stack_.back();

        if (item_) {
            if (depth == itemDepth_) {
                finishItem(parser);
            } else if (depth == itemDepth_ + 1) {
                itemField(key);
            } else if (depth == itemDepth_ + 2 && key == "name" && stack_[depth - 2] == "author" && !item_->author) {
                item_->author = trimmed(text_);
            }
        } else if (isChannelChild(depth)) {
            if (key == "title" && !info_.title) info_.title = stringByConvertingHTMLToPlainText(text_);
            if (key == "link" && kind_ != FeedKind::Atom && !info_.link) info_.link = resolvedLink();
            if ((key == "description" || key == "subtitle") && !info_.summary) info_.summary = text_;
        } else if ((key == "channel" && kind_ != FeedKind::Atom) || depth == 1) {
            reportInfo(parser);
        }
        if (!bases_.empty() && bases_.back().first == depth) bases_.pop_back();
        stack_.pop_back();
        text_.clear();
    }

private:
    // The feed's own fields: rss/channel/x, RDF/channel/x, feed/x.
    bool isChannelChild(std::size_t depth) const {
        if (kind_ == FeedKind::Atom) return depth == 2;
        return depth == 3 && stack_.size() >= 2 && std::string_view(stack_[1]) == "channel";
    }

    // `reference` against the xml:base in effect, else the feed's address.
    std::optional<std::string> resolved(std::string_view reference) const {
        const std::string& base = bases_.empty() ? documentAddress_ : bases_.back().second;
        return resolveUrlReference(base, reference);
    }
    std::string resolvedLink() const {
        std::string link = trimmed(text_);
        if (link.empty()) return link;
        return resolved(link).value_or(link);
    }

    void itemField(std::string_view key) {
        FeedItem& item = *item_;
        if (key == "title")
            item.title = trimmed(text_);
        else if (key == "link" && kind_ != FeedKind::Atom)
            item.link = resolvedLink();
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
    std::size_t captureDepth_ = 0;  // of the text field being read, 0 outside one
    TextMode textMode_ = TextMode::Html;
    std::string documentAddress_;
    // The xml:base addresses in effect, each with the depth of its element.
    std::vector<std::pair<std::size_t, std::string>> bases_;
    FeedInfo info_;
    bool infoReported_ = false;
};

}  // namespace

std::shared_ptr<FeedParser> FeedParser::create(std::optional<std::string> url) {
    return std::shared_ptr<FeedParser>(new FeedParser(std::move(url)));
}

FeedParser::~FeedParser() { download_.cancel(); }

std::optional<std::string> FeedParser::fetchAddress(std::string_view url) {
    auto parsed = Url::parse(url);
    if (!parsed) return std::nullopt;
    std::string address(url);
    if (asciiLower(parsed->scheme()) == "feed") {
        std::string rest = parsed->resourceSpecifier();
        address = rest.rfind("//", 0) == 0 ? "http:" + rest : rest;
        parsed = Url::parse(address);
        if (!parsed) return std::nullopt;
    }
    if (!parsed->isWebUrl() || parsed->host().empty()) return std::nullopt;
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
        failSoon(feed_error::NotInitiated, "The feed address is not a web address");
        return false;
    }
    parsing_ = true;
    d->feedParserDidStart(*this);

    HttpRequest request;
    request.url = *address;
    request.header("User-Agent", kUserAgent);
    request.timeout = Settings::number(kTimeoutKey);
    request.maxBodyBytes = static_cast<std::size_t>(Settings::number(kMaxBytesKey));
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
        const std::string why = !response.errorMessage.empty()
                                    ? response.errorMessage
                                    : "The feed could not be downloaded (status " + std::to_string(response.status) + ")";
        fail(response.answered ? feed_error::ResponseFailed : feed_error::ConnectionFailed, why);
        return;
    }
    parseDocument(response.body, response.textEncodingName(), response.effectiveUrl);
}

namespace {

bool isXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whether the document names its own encoding in a way the XML reader follows:
// a byte-order mark, a first character in UTF-16 or UTF-32 (a zero byte among
// the first four), or a label of the table of labels in its XML declaration
// (XmlParser reads the document in that encoding).
bool declaresEncoding(std::string_view document) {
    if (document.substr(0, 3) == "\xEF\xBB\xBF" || document.substr(0, 2) == "\xFE\xFF" ||
        document.substr(0, 2) == "\xFF\xFE")
        return true;
    if (document.substr(0, 4).find('\0') != std::string_view::npos) return true;
    auto declared = xmlDeclaredEncoding(document);
    return declared && encodingForLabel(declared->label);
}

// The document as the XML reader takes it: blank space before the XML
// declaration is dropped; one that declares its encoding is the reader's; any
// other that is not UTF-8 is read in the answer's `charset`, else in the code
// page its bytes show, and turned into UTF-8. A label outside the table names
// no encoding, as browsers have it: the document is read as one that declares
// none, and its declaration then says UTF-8.
std::string readableDocument(std::string document, std::string_view charset) {
    // Blank space before the declaration, after a byte-order mark if any.
    std::size_t start = document.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    std::size_t blank = start;
    while (blank < document.size() && isXmlBlank(document[blank])) ++blank;
    if (blank > start && document.compare(blank, 5, "<?xml") == 0) document.erase(start, blank - start);
    if (declaresEncoding(document)) return document;
    std::optional<std::pair<std::size_t, std::string>> unknownLabel;
    if (auto declared = xmlDeclaredEncoding(document))
        unknownLabel.emplace(declared->offset, std::string(declared->label));
    std::string text = isValidUtf8(document) ? std::move(document) : legacyTextToUtf8(document, charset);
    // The declaration is ASCII, so the label stands where it stood.
    if (unknownLabel &&
        std::string_view(text).substr(std::min(unknownLabel->first, text.size())).starts_with(unknownLabel->second))
        text.replace(unknownLabel->first, unknownLabel->second.size(), "UTF-8");
    return text;
}

}  // namespace

bool FeedParser::parseDocument(const std::string& document, std::string_view charset, std::string_view address) {
    auto keep = weak_from_this().lock();  // reports may let go of the parser
    auto d = delegate.lock();
    if (!d) {
        parsing_ = false;
        return false;
    }
    parsing_ = true;
    std::string base(address);
    if (base.empty() && url_) base = fetchAddress(*url_).value_or("");
    FeedReader reader(*this, *d, feedParseType, std::move(base));
    XmlParser xml(readableDocument(document, charset));
    xml.setDelegate(&reader);
    xml.setKnowsHtmlEntities(true);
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

// What HTML reads the code points 0x80 to 0x9F as when a reference names them
// (feeds write "&#146;" for the Windows-1252 apostrophe): the Windows-1252
// characters; where that code page has none the code point stays.
std::uint32_t htmlCharacter(std::uint32_t cp) {
    if (cp < 0x80 || cp > 0x9F) return cp;
    char32_t c = windows1252Character(static_cast<unsigned char>(cp));
    return c == 0xFFFD ? cp : c;
}

// A character reference at `s[i]` ("&eacute;", "&#233;", "&#xE9;") appended
// to `out` as UTF-8; its length, or 0 when none stands there (the "&" is then
// text). Named references are the whole HTML set; numeric ones that name no
// character give U+FFFD.
std::size_t appendEntityAt(std::string_view s, std::size_t i, std::string& out) {
    auto semi = s.find(';', i + 1);
    if (semi == std::string_view::npos || semi - i - 1 > kLongestHtmlEntityName) return 0;
    std::string_view body = s.substr(i + 1, semi - i - 1);
    if (body.size() > 1 && body[0] == '#') {
        auto cp = characterNumber(body);
        if (!cp) return 0;
        appendUtf8(out, htmlCharacter(*cp));
        return semi - i + 1;
    }
    auto text = htmlNamedEntity(body);
    if (!text) return 0;
    out.append(*text);
    return semi - i + 1;
}

bool isInlineTag(std::string_view name) {
    static constexpr std::array<std::string_view, 11> kInline{"a",      "b",    "i",    "q",       "span", "em",
                                                              "strong", "cite", "abbr", "acronym", "label"};
    for (auto t : kInline)
        if (t == name) return true;
    return false;
}

bool isHtmlBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Plain text as it is written: runs of white space (no-break spaces among
// them) become one blank, and none stands at either end.
class CollapsingText {
public:
    explicit CollapsingText(std::size_t capacity) { out_.reserve(capacity); }

    void blank() { blank_ = !out_.empty(); }
    // Text that is not white space.
    void visible(std::string_view text) {
        if (blank_) out_ += ' ';
        blank_ = false;
        out_.append(text);
    }
    // Text that may hold white space (a decoded reference), whole UTF-8.
    void decoded(std::string_view text) {
        for (std::size_t k = 0; k < text.size(); ++k) {
            if (isHtmlBlank(text[k])) {
                blank();
            } else if (text[k] == '\xC2' && k + 1 < text.size() && text[k + 1] == '\xA0') {
                blank();
                ++k;
            } else {
                visible(text.substr(k, 1));
            }
        }
    }
    std::string& scratch() { return scratch_; }
    std::string take() { return std::move(out_); }

private:
    std::string out_;
    std::string scratch_;
    bool blank_ = false;
};

}  // namespace

std::string stringByConvertingHTMLToPlainText(std::string_view html) {
    CollapsingText text(html.size());
    std::string& piece = text.scratch();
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
                // Only a short name can be an inline one.
                char name[8];
                std::size_t length = 0;
                for (; n < close && std::isalnum(static_cast<unsigned char>(html[n])); ++n, ++length)
                    if (length < sizeof name)
                        name[length] = static_cast<char>(std::tolower(static_cast<unsigned char>(html[n])));
                if (length > sizeof name || !isInlineTag(std::string_view(name, length))) text.blank();
                i = close + 1;
                continue;
            }
        }
        if (c == '&') {
            piece.clear();
            if (std::size_t n = appendEntityAt(html, i, piece)) {
                text.decoded(piece);
                i += n;
                continue;
            }
        }
        if (isHtmlBlank(c)) {
            text.blank();
            ++i;
            continue;
        }
        // A run of plain characters up to the next markup, reference or
        // white space, copied at once when it is all valid UTF-8.
        std::size_t end = i;
        while (end < html.size()) {
            char e = html[end];
            if (e == '<' || e == '&' || isHtmlBlank(e) || e == '\xC2') break;
            if (static_cast<unsigned char>(e) < 0x80) {
                ++end;
                continue;
            }
            std::size_t n = utf8Length(html, end);
            if (n == 0) break;
            end += n;
        }
        if (end > i) {
            text.visible(html.substr(i, end - i));
            i = end;
            continue;
        }
        std::size_t n = utf8Length(html, i);
        piece.clear();
        if (n == 0) {
            appendUtf8(piece, 0xFFFD);
            ++i;
        } else if (n == 2 && c == '\xC2' && static_cast<unsigned char>(html[i + 1]) <= 0x9F) {
            // A C1 control character, which no text shows: what the XML
            // reader made of such a reference in the feed itself.
            appendUtf8(piece, htmlCharacter(static_cast<unsigned char>(html[i + 1])));
            i += n;
        } else {
            piece.append(html.substr(i, n));
            i += n;
        }
        text.decoded(piece);
    }
    return text.take();
}

// ---- Dates ----

namespace {

// A run of exactly `n` ASCII digits at `s[at]`, as a number.
std::optional<int> fixedDigits(std::string_view s, std::size_t at, std::size_t n) {
    if (at + n > s.size()) return std::nullopt;
    int v = 0;
    for (std::size_t k = at; k < at + n; ++k) {
        if (s[k] < '0' || s[k] > '9') return std::nullopt;
        v = v * 10 + (s[k] - '0');
    }
    return v;
}

// A calendar moment read from a fixed form, before its zone is applied.
struct DateFields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    int weekday = -1;  // 0 for Sunday; -1 when the text named none
    int offsetSeconds = 0;
};

// The fields as seconds since 1970, when they name a day that exists (with
// the weekday given, if one was) and a time within it; none otherwise.
std::optional<double> exactMoment(const DateFields& f) {
    using namespace std::chrono;
    if (f.year < 1900 || f.hour > 23 || f.minute > 59 || f.second > 59) return std::nullopt;
    year_month_day ymd{year{f.year}, month{static_cast<unsigned>(f.month)}, day{static_cast<unsigned>(f.day)}};
    if (!ymd.ok()) return std::nullopt;
    sys_days days{ymd};
    if (f.weekday >= 0 && weekday{days}.c_encoding() != static_cast<unsigned>(f.weekday)) return std::nullopt;
    double seconds = static_cast<double>(days.time_since_epoch().count()) * 86400.0 + f.hour * 3600 + f.minute * 60 +
                     f.second - f.offsetSeconds;
    return (seconds * 1000.0 + f.millisecond) / 1000.0;
}

// "hh:mm:ss" at `s[at]`.
bool readClock(std::string_view s, std::size_t at, DateFields& f) {
    auto h = fixedDigits(s, at, 2), m = fixedDigits(s, at + 3, 2), sec = fixedDigits(s, at + 6, 2);
    if (!h || !m || !sec || s[at + 2] != ':' || s[at + 5] != ':') return false;
    f.hour = *h;
    f.minute = *m;
    f.second = *sec;
    return true;
}

// A numeric offset ("+hhmm", or "+hh:mm" with `colon`) that is all of `s`.
bool readOffset(std::string_view s, bool colon, DateFields& f) {
    if (s.size() != (colon ? 6u : 5u) || (s[0] != '+' && s[0] != '-') || (colon && s[3] != ':')) return false;
    auto h = fixedDigits(s, 1, 2), m = fixedDigits(s, colon ? 4 : 3, 2);
    if (!h || !m || *h > 23 || *m > 59) return false;
    f.offsetSeconds = (s[0] == '-' ? -1 : 1) * (*h * 3600 + *m * 60);
    return true;
}

// The forms nearly every feed writes, read without ICU (whose parse costs
// microseconds a date): "Mon, 02 Mar 2015 10:00:00 GMT" with or without the
// weekday, the zone GMT, a numeric offset or none. Anything else (other zone
// names, other spacing or widths, a weekday the day does not fall on) is left
// to the ICU patterns, which read it as they always have.
std::optional<double> quickRFC822(std::string_view s) {
    static constexpr std::string_view kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    DateFields f;
    if (s.size() > 5 && s[3] == ',' && s[4] == ' ') {
        auto day = std::find(std::begin(kDays), std::end(kDays), s.substr(0, 3));
        if (day == std::end(kDays)) return std::nullopt;
        f.weekday = static_cast<int>(day - std::begin(kDays));
        s.remove_prefix(5);
    }
    std::size_t width = s.size() > 1 && s[1] == ' ' ? 1 : 2;
    auto day = fixedDigits(s, 0, width);
    if (!day || s.size() < width + 18 || s[width] != ' ' || s[width + 4] != ' ' || s[width + 9] != ' ') return std::nullopt;
    auto month = std::find(std::begin(kMonths), std::end(kMonths), s.substr(width + 1, 3));
    auto year = fixedDigits(s, width + 5, 4);
    if (month == std::end(kMonths) || !year || !readClock(s, width + 10, f)) return std::nullopt;
    f.day = *day;
    f.month = static_cast<int>(month - std::begin(kMonths)) + 1;
    f.year = *year;
    std::string_view zone = s.substr(width + 18);
    if (!zone.empty()) {
        if (zone[0] != ' ') return std::nullopt;
        zone.remove_prefix(1);
        if (zone != "GMT" && !readOffset(zone, false, f)) return std::nullopt;
    }
    return exactMoment(f);
}

// "2015-03-02", and "2015-03-02T10:00:00" with or without ".123" and with
// "Z", "+01:00" or no zone; anything else is left to the ICU patterns.
std::optional<double> quickRFC3339(std::string_view s) {
    DateFields f;
    auto year = fixedDigits(s, 0, 4), month = fixedDigits(s, 5, 2), day = fixedDigits(s, 8, 2);
    if (!year || !month || !day || s[4] != '-' || s[7] != '-') return std::nullopt;
    f.year = *year;
    f.month = *month;
    f.day = *day;
    if (s.size() > 10) {
        if (s.size() < 19 || s[10] != 'T' || !readClock(s, 11, f)) return std::nullopt;
        std::string_view rest = s.substr(19);
        if (!rest.empty() && rest[0] == '.') {
            auto ms = fixedDigits(rest, 1, 3);
            if (!ms) return std::nullopt;
            f.millisecond = *ms;
            rest.remove_prefix(4);
        }
        if (!rest.empty() && rest != "Z" && !readOffset(rest, true, f)) return std::nullopt;
    }
    return exactMoment(f);
}

std::optional<double> parseWithPatterns(std::string_view text, const std::vector<const char*>& patterns,
                                        std::vector<std::unique_ptr<icu::SimpleDateFormat>>& cache,
                                        std::optional<double> (*quick)(std::string_view)) {
    std::string_view trimmedText = trimmedView(text);
    if (trimmedText.empty()) return std::nullopt;
    if (auto moment = quick(trimmedText)) return moment;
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
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(trimmedText.data(), static_cast<int32_t>(trimmedText.size())));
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
    return parseWithPatterns(text, patterns, cache, quickRFC822);
}

std::optional<double> dateFromRFC3339String(std::string_view text) {
    static const std::vector<const char*> patterns{
        "yyyy-MM-dd'T'HH:mm:ssXXX", "yyyy-MM-dd'T'HH:mm:ss.SSSXXX", "yyyy-MM-dd'T'HH:mmXXX",
        "yyyy-MM-dd'T'HH:mm:ss",    "yyyy-MM-dd'T'HH:mm:ss.SSS",    "yyyy-MM-dd",
    };
    thread_local std::vector<std::unique_ptr<icu::SimpleDateFormat>> cache;
    return parseWithPatterns(text, patterns, cache, quickRFC3339);
}

}  // namespace platform
