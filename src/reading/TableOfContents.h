#pragma once
// The table of contents of an EPUB book, read from its NCX file (or, without
// one, from its navigation document: NavContents.h): one entry per
// navigation point (navPoint, and the pageTarget and navTarget points of the
// page and navigation lists), in document order, parent before children. An
// entry's title is the text of its label, all pieces joined and trimmed of
// white space at both ends; its target is the `src` of its content element.
// Titles and targets stay paired per point: a point without a label gets an
// empty title, one without content an empty target, and a point with neither
// is left out. Text outside every point (the document's title) is not an entry.
//
// The rules live in plain functions over names and values; the XML parser's
// delegate only forwards to them.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reading/XMLHandler.h"

namespace tovimar::reading {

struct TableOfContents {
    std::vector<std::string> content_toc;   // titles; row i of the list
    std::vector<std::string> content_toc2;  // targets, paired with the titles
};

struct TocParseState {
    struct Entry {
        std::optional<std::string> title;
        std::optional<std::string> target;
    };
    std::vector<Entry> entries;     // in order of their start tags
    std::vector<std::size_t> open;  // indexes of the points not yet ended
    bool inText = false;            // inside the label text of the innermost point
    std::string text;               // its pieces so far
};

void tocElementStarted(TocParseState& state, std::string_view name, const epub::AttributeLookup& attribute);
void tocCharacters(TocParseState& state, std::string_view text);
void tocElementEnded(TocParseState& state, std::string_view name);
// The entries read so far (also after a parse error).
TableOfContents tocEntries(const TocParseState& state);

// Parses NCX text; a parse error keeps the entries read before it.
TableOfContents parseTableOfContents(std::string ncx);

// The first file under `pathRoot` (sub-folders included, links not followed)
// whose name ends with ".ncx", in the order of the sorted relative paths.
std::optional<std::filesystem::path> firstNcxFile(const std::filesystem::path& pathRoot);

// What a package names for its contents: hrefs as written, relative to the
// package folder (EpubContent's `_ncx` and `_nav`).
struct ContentsDocuments {
    std::optional<std::string> ncx;
    std::optional<std::string> nav;
};

// The contents of the book in `bookFolder` whose package folder is `pathRoot`:
// from the NCX the package names, wherever in the book it lies; else from the
// first NCX file below `pathRoot`; else from the navigation document the
// package names, wherever in the book (see NavContents.h). Nothing outside the
// book is read (without `bookFolder`, nothing outside `pathRoot`). Targets stand
// relative to the package folder, as the manifest's hrefs do: an NCX in the
// package folder or below it keeps its `src` values as written, one outside it
// has them taken from its own folder. Empty when none can be read.
TableOfContents loadTableOfContents(const std::filesystem::path& bookFolder, const std::filesystem::path& pathRoot,
                                    const ContentsDocuments& named = {});

}  // namespace tovimar::reading
