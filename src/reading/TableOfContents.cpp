/*
 * Builds a book's table of contents from an NCX file, or from its navigation document when no NCX
 * can be found. The XML parser's events go through TocEvents into the tocElement… functions, which
 * fill one TocParseState: a stack of the open points' indexes makes each label and content element
 * belong to the innermost point. tocEntries then turns the finished state into paired title and
 * target lists. loadTableOfContents picks the source in order: the NCX the package names, then the
 * first NCX file below the package folder, then the named navigation document.
 */
#include "reading/TableOfContents.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/net/Url.h"
#include "platform/text/TextPieces.h"
#include "platform/text/XmlParser.h"
#include "reading/BookPaths.h"
#include "reading/NavContents.h"

namespace tovimar::reading {

namespace fs = std::filesystem;

namespace {

// Each of these three elements starts a new entry, whatever its nesting.
bool isPoint(std::string_view name) { return name == "navPoint" || name == "pageTarget" || name == "navTarget"; }

class TocEvents : public platform::XmlParserDelegate {
public:
    void didStartElement(platform::XmlParser&, const platform::XmlName& element,
                         const platform::XmlAttributes& attributes) override {
        tocElementStarted(state, epub::ruleName(element), epub::attributeLookup(attributes));
    }
    void foundCharacters(platform::XmlParser&, std::string_view text) override { tocCharacters(state, text); }
    void didEndElement(platform::XmlParser&, const platform::XmlName& element) override {
        tocElementEnded(state, epub::ruleName(element));
    }
    void parseErrorOccurred(platform::XmlParser&, const platform::XmlError& error) override {
        platform::debugLog("contents: parse error at line %d: %s", error.line, error.message.c_str());
    }
    TocParseState state;
};

}  // namespace

// The new point's index is pushed before its entry is appended, so it equals entries.size() at
// that moment (entries 0–2 exist, so index 3). Only the first label and first content of a point
// count; later ones are ignored once title or target is set.
void tocElementStarted(TocParseState& s, std::string_view name, const epub::AttributeLookup& attribute) {
    if (isPoint(name)) {
        s.open.push_back(s.entries.size());
        s.entries.emplace_back();
        // This stops a parent's unfinished label from collecting text that belongs to this child.
        s.inText = false;
        return;
    }
    // Text and content outside every point, such as the document title, are skipped.
    if (s.open.empty()) return;
    auto& entry = s.entries[s.open.back()];
    if (name == "text" && !entry.title) {
        s.inText = true;
        s.text.clear();
    } else if (name == "content" && !entry.target) {
        // A content element without `src` still marks the target as present, with an empty value.
        entry.target = std::string(attribute("src").value_or(""));
    }
}

void tocCharacters(TocParseState& s, std::string_view text) {
    if (s.inText) s.text.append(text);
}

void tocElementEnded(TocParseState& s, std::string_view name) {
    if (isPoint(name)) {
        // The guard keeps a stray end tag from popping an empty stack.
        if (!s.open.empty()) s.open.pop_back();
        s.inText = false;
    } else if (name == "text" && s.inText) {
        s.entries[s.open.back()].title = platform::trimmed(s.text);
        s.inText = false;
    }
}

// A point with only a target ("ch1.xhtml") gives the row ("", "ch1.xhtml"); a point with neither
// is dropped, so row i of both lists stays the same point.
TableOfContents tocEntries(const TocParseState& s) {
    TableOfContents toc;
    for (const auto& e : s.entries) {
        if (!e.title && !e.target) continue;
        toc.content_toc.push_back(e.title.value_or(""));
        toc.content_toc2.push_back(e.target.value_or(""));
    }
    return toc;
}

TableOfContents parseTableOfContents(std::string ncx) {
    platform::XmlParser parser(std::move(ncx));
    TocEvents events;
    parser.setDelegate(&events);
    parser.parse();
    return tocEntries(events.state);
}

// Paths are collected and the smallest is taken, so the choice does not depend on directory order:
// "a/toc.ncx" comes before "toc.ncx". A walk error ends the search with what was found so far.
std::optional<fs::path> firstNcxFile(const fs::path& pathRoot) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(pathRoot, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Links are skipped even when they point at a regular file.
        if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".ncx") == 0 && it->is_regular_file(ec) &&
            !it->is_symlink(ec))
            found.push_back(it->path().lexically_relative(pathRoot));
    }
    if (found.empty()) return std::nullopt;
    return pathRoot / *std::min_element(found.begin(), found.end());
}

namespace {

// The file a document the package names is, when it is a regular file inside the book.
std::optional<fs::path> namedFile(const fs::path& book, const fs::path& pathRoot, const std::string& href) {
    auto file = packageHrefPath(book, pathRoot.string(), href);
    std::error_code ec;
    if (!file || !fs::is_regular_file(*file, ec)) return std::nullopt;
    return file;
}

// Whether an href leads out of the package folder ("../toc.ncx").
bool leavesPackageFolder(std::string_view href) {
    // The fragment is cut and the href percent-decoded before normalizing, so "%2E%2E/toc.ncx"
    // counts as leaving; an href that fails to decode counts as staying.
    auto decoded = platform::percentDecodeUtf8(withoutFragment(href));
    if (!decoded) return false;
    fs::path normal = fs::path(*decoded).lexically_normal();
    return !normal.empty() && *normal.begin() == "..";
}

}  // namespace

TableOfContents loadTableOfContents(const fs::path& bookFolder, const fs::path& pathRoot,
                                    const ContentsDocuments& named) {
    // With no book folder, the package folder bounds every lookup.
    const fs::path& book = bookFolder.empty() ? pathRoot : bookFolder;
    if (named.ncx) {
        auto file = namedFile(book, pathRoot, *named.ncx);
        if (auto text = file ? platform::readFile(*file) : std::nullopt) {
            auto toc = parseTableOfContents(std::move(*text));
            // Its `src` values are relative to its own folder, which is not the package's.
            if (leavesPackageFolder(*named.ncx))
                for (auto& target : toc.content_toc2) target = navTargetInPackage(*named.ncx, target);
            return toc;
        }
    }
    // An NCX that is found but cannot be read gives an empty result; the navigation document is
    // not tried.
    if (auto file = firstNcxFile(pathRoot)) {
        auto text = platform::readFile(*file);
        return text ? parseTableOfContents(std::move(*text)) : TableOfContents{};
    }
    if (!named.nav) return {};
    auto file = namedFile(book, pathRoot, *named.nav);
    auto text = file ? platform::readFile(*file) : std::nullopt;
    return text ? parseNavContents(std::move(*text), *named.nav) : TableOfContents{};
}

}  // namespace tovimar::reading
