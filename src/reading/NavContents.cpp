/*
 * Reads the table of contents out of an EPUB navigation document. parseNavContents runs the
 * platform XML parser with a NavEvents delegate, which hands each start tag, text run and end tag
 * to navElementStarted, navCharacters and navElementEnded. These three functions share one
 * NavParseState: it counts the open elements, keeps a flag for each open list item saying whether
 * its label was taken, and gathers the label text. Each label opens one row in the parallel
 * vectors content_toc (titles) and content_toc2 (targets), and finishLabel closes that row.
 * navTargetInPackage turns each link's href into a target relative to the package.
 */
#include "reading/NavContents.h"

#include <cctype>
#include <filesystem>
#include <utility>

#include "platform/core/Log.h"
#include "platform/text/TextPieces.h"
#include "reading/BookPaths.h"

namespace tovimar::reading {

namespace {

// The namespace URI that epub: is bound to, so an epub:type written with another prefix bound to
// it still counts.
constexpr std::string_view kOpsNamespace = "http://www.idpf.org/2007/ops";

// Whether an href starts with a scheme ("http:", "mailto:"): it names no file of the book.
bool hasScheme(std::string_view href) {
    // Examples: "mailto:x" gives true. "ch1.xhtml#a:b" gives false, because '#' comes before the
    // colon. ":x" gives false because the colon is first, and "1a:b" gives false because it starts
    // with a digit.
    auto colon = href.find(':');
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(href[0])))
        return false;
    for (char c : href.substr(0, colon))
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    return true;
}

// The nav element of the contents: its epub:type (by prefix or namespace) holds "toc".
bool isContentsNav(const platform::XmlName& element, const platform::XmlAttributes& attributes) {
    if (element.localName != "nav") return false;
    for (const auto& a : attributes)
        if (a.name.localName == "type" && (a.name.prefix == "epub" || a.name.namespaceUri == kOpsNamespace) &&
            platform::holdsWord(a.value, "toc"))
            return true;
    return false;
}

class NavEvents : public platform::XmlParserDelegate {
public:
    explicit NavEvents(std::string navHref) : state(std::move(navHref)) {}
    void didStartElement(platform::XmlParser&, const platform::XmlName& element,
                         const platform::XmlAttributes& attributes) override {
        navElementStarted(state, element, attributes);
    }
    void foundCharacters(platform::XmlParser&, std::string_view text) override { navCharacters(state, text); }
    void didEndElement(platform::XmlParser&, const platform::XmlName& element) override {
        navElementEnded(state, element);
    }
    void parseErrorOccurred(platform::XmlParser&, const platform::XmlError& error) override {
        platform::debugLog("contents: nav parse error at line %d: %s", error.line, error.message.c_str());
    }
    NavParseState state;
};

// The label read so far becomes its row's title; a row with neither title nor
// target goes.
void finishLabel(NavParseState& s) {
    s.labelDepth = 0;
    std::string title = platform::blanksJoined(s.label);
    // Both vectors grow together in navElementStarted, so back() of each is the row this label
    // opened. Example: "<span> </span>" gives no title and no target, so its row is dropped. An
    // "<a href="x.xhtml">" with no text keeps its row with an empty title.
    if (title.empty() && s.toc.content_toc2.back().empty()) {
        s.toc.content_toc.pop_back();
        s.toc.content_toc2.pop_back();
    } else {
        s.toc.content_toc.back() = std::move(title);
    }
}

}  // namespace

std::string navTargetInPackage(std::string_view navHref, std::string_view href) {
    // Empty, scheme-bearing and absolute hrefs come back unchanged. An empty href with an empty
    // title later makes finishLabel drop its row.
    if (href.empty() || hasScheme(href) || href.front() == '/') return std::string(href);
    const std::string navFile = withoutFragment(navHref);
    // A fragment-only link points into the navigation document itself: "#s2" with navHref
    // "Text/nav.xhtml" gives "Text/nav.xhtml#s2".
    if (href.front() == '#') return navFile + std::string(href);
    const auto hash = href.find('#');
    const std::string_view path = href.substr(0, hash);
    const std::string_view fragment = hash == std::string_view::npos ? std::string_view() : href.substr(hash);
    const auto slash = navFile.rfind('/');
    std::filesystem::path folder = slash == std::string::npos ? std::string() : navFile.substr(0, slash);
    // Example: navHref "Text/nav.xhtml" and href "../ch1.xhtml#s2" give the folder "Text".
    // "Text/../ch1.xhtml" normalizes to "ch1.xhtml", so the result is "ch1.xhtml#s2". With no
    // slash in navHref the folder is empty and the path stays as written.
    return (folder / std::string(path)).lexically_normal().generic_string() + std::string(fragment);
}

void navElementStarted(NavParseState& s, const platform::XmlName& element, const platform::XmlAttributes& attributes) {
    if (s.done) return;
    if (s.depth == 0) {
        // Elements before the contents nav are skipped uncounted; the nav itself makes depth 1.
        if (isContentsNav(element, attributes)) s.depth = 1;
        return;
    }
    // Counted before the label check, so the decrement in navElementEnded matches every start, the
    // label's own elements included.
    ++s.depth;
    if (s.labelDepth > 0) {
        ++s.labelDepth;  // an element inside the label: its text counts
        return;
    }
    const std::string_view name = element.localName;
    // Each li pushes its own flag, so a nested list's items get their own labels while the outer
    // item's flag stays set.
    if (name == "li") {
        s.itemLabelled.push_back(false);
    } else if ((name == "a" || name == "span") && !s.itemLabelled.empty() && !s.itemLabelled.back()) {
        // The item's first link or span is its label; what follows is its nested list.
        s.itemLabelled.back() = true;
        s.labelDepth = 1;
        s.label.clear();
        s.toc.content_toc.emplace_back();
        // A span label gets an empty target, and a link without href counts as an empty href. One
        // entry goes into each vector here, so the two keep the same length.
        s.toc.content_toc2.push_back(name == "a" ? navTargetInPackage(s.navHref, attributes.value("href").value_or(""))
                                                 : std::string());
    }
}

void navCharacters(NavParseState& s, std::string_view text) {
    // Text outside a label is dropped, for example headings between the nav and its list.
    if (s.labelDepth > 0) s.label.append(text);
}

void navElementEnded(NavParseState& s, const platform::XmlName& element) {
    if (s.done || s.depth == 0) return;
    // The contents nav's own end tag brings depth back to 0.
    if (--s.depth == 0) {
        s.done = true;  // only the first contents nav counts
        return;
    }
    if (s.labelDepth > 0) {
        if (--s.labelDepth == 0) finishLabel(s);
        return;
    }
    // Popping this item's flag uncovers the enclosing item's, which is already true, so later
    // links of the outer item are not taken as labels.
    if (element.localName == "li" && !s.itemLabelled.empty()) s.itemLabelled.pop_back();
}

TableOfContents parseNavContents(std::string xhtml, std::string_view navHref) {
    platform::XmlParser parser(std::move(xhtml));
    NavEvents events{std::string(navHref)};
    // events lives in this scope until parse returns, so the pointer given to the parser stays
    // valid throughout.
    parser.setDelegate(&events);
    parser.parse();
    // A parse error inside a label keeps what the label had by then.
    if (events.state.labelDepth > 0) finishLabel(events.state);
    return std::move(events.state.toc);
}

}  // namespace tovimar::reading
