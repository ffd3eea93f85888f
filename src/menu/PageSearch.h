#pragma once
// The search over the app's pages. The configuration file lists the pages
// (`pageNewid`: their names, `pageid`: their type ids, both comma-separated, by
// position) and holds, element by element, the content of each kind of page.
// The index (names and type keys) is read once by the event parser; the file
// read as a map gives each type's content, folded once into a `FoldedPageIndex`;
// a search lists the pages whose name or whose type's content contains the
// query (lower case, canonically equivalent sequences equal). Content is
// searched as its JSON text (names, attributes and values; every slash written
// "\/"); plain-text content as its text.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/XmlDictionary.h"
#include "platform/text/XmlParser.h"

namespace tovimar {

// The type ids and the content element each one's content lies under.
struct PageTypeTable {
    std::vector<std::string> originalArr;
    std::vector<std::string> replaceArr;
    static PageTypeTable standard();
    // The content element of `typeId` (the first equal id decides); none for an unknown id.
    const std::string* contentElement(const std::string& typeId) const;
};

// The page index, built by the event parser with this object as delegate: the
// i-th entries of the two lists describe page i.
class PageIndexBuilder : public platform::XmlParserDelegate {
public:
    explicit PageIndexBuilder(const PageTypeTable& table) : table_(table) {}
    std::vector<std::string> searchPageNameArr;
    std::vector<std::string> pageIDArr;
    std::string currentStringValue;

    void didStartElement(platform::XmlParser&, const platform::XmlName&, const platform::XmlAttributes&) override;
    void foundCharacters(platform::XmlParser&, std::string_view text) override;
    void didEndElement(platform::XmlParser&, const platform::XmlName& element) override;

    // Parses `file`; a parse error keeps what was built before it.
    void build(const std::filesystem::path& file);

private:
    const PageTypeTable& table_;
};

// The candidates of one search, kept in step.
struct SearchCandidates {
    std::vector<std::string> searchPageNameSendArr;
    std::vector<std::string> pagenewIDIndex;
};

// Whether a query is long enough to be searched (4 UTF-16 units, blanks count).
bool searchableQuery(std::string_view query);

// The pages and their content folded for searching, built once per
// configuration; a search only scans it. A page index without a name matches by
// content alone; a type with k pages looks at the entries that exist among its
// first k. Without a configuration map (or with one that is not a map) nothing
// is ever listed.
class FoldedPageIndex {
public:
    FoldedPageIndex(const std::vector<std::string>& names, const std::vector<std::string>& typeKeys,
                    const std::optional<platform::OrderedJson>& root);
    // The candidates for `query`, in page order: each page found once, however
    // many entries of its type hold the query.
    SearchCandidates search(std::string_view query) const;

private:
    // One type's content: the whole value, each entry of a list (a single
    // value: itself), and how many pages the type has.
    struct Content {
        std::string whole;
        std::vector<std::string> entries;
        std::size_t typeCount = 0;
    };
    struct Page {
        std::optional<std::string> name;  // as listed
        std::string foldedName;
        std::size_t content = 0;  // into contents_
    };
    std::vector<std::optional<Page>> pages_;  // none: the type has no content
    std::vector<Content> contents_;
};

// The candidates for `query` over the index and the configuration map, folded
// for this one search.
SearchCandidates searchPages(const std::vector<std::string>& names, const std::vector<std::string>& typeKeys,
                             const std::optional<platform::OrderedJson>& root, std::string_view query);

// The result rows: each candidate's name and index (the search lists each page once).
struct SearchResults {
    std::vector<std::string> searchPageName;
    std::vector<std::string> searchPageIndexArr;
};
SearchResults resultRows(const SearchCandidates& candidates);

}  // namespace tovimar
