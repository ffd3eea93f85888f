#pragma once
// The table of contents of a book that has no NCX file, read from the
// navigation document its package names: the entries of the first `nav`
// element whose epub:type holds "toc", in document order, each entry's nested
// list right after it (parent before children), as the NCX's points are.
//
// An entry is a list item's link (`a`: its text and its href) or, for a
// heading without a link, its `span` (its text and no target). Titles are the
// text of the link or span with every run of white space made one blank.
// Targets are made relative to the package folder, as the manifest's hrefs
// are: the navigation document's own folder (from its href) goes before a
// relative href, the fragment stays, escapes are kept as written. A parse
// error keeps the entries read before it.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text/XmlParser.h"
#include "reading/TableOfContents.h"

namespace tovimar::reading {

// A document's href relative to the package folder (`navHref`: a navigation
// document's, or an NCX's outside that folder) and one of its links: the link's
// target relative to the package folder.
std::string navTargetInPackage(std::string_view navHref, std::string_view href);

struct NavParseState {
    explicit NavParseState(std::string href) : navHref(std::move(href)) {}
    std::string navHref;
    TableOfContents toc;
    int depth = 0;                   // elements open inside the contents nav (0: outside it)
    bool done = false;               // the contents nav has ended: nothing more is read
    std::vector<bool> itemLabelled;  // per open list item: its label was read
    int labelDepth = 0;              // elements open inside the label being read (0: none)
    std::string label;               // its text so far
};

void navElementStarted(NavParseState& state, const platform::XmlName& element,
                       const platform::XmlAttributes& attributes);
void navCharacters(NavParseState& state, std::string_view text);
void navElementEnded(NavParseState& state, const platform::XmlName& element);

// Parses a navigation document's text; `navHref` is its href in the manifest.
TableOfContents parseNavContents(std::string xhtml, std::string_view navHref);

}  // namespace tovimar::reading
