// The book's contents from its NCX file: titles and targets paired per point,
// in a table of NCX texts, and which NCX file of a book counts; without one,
// from the navigation document: its contents nav in a table of documents, and
// its links made relative to the package folder.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BookFixtures.h"
#include "ReadingWorld.h"
#include "reading/NavContents.h"
#include "reading/TableOfContents.h"
#include "support/TempFiles.h"

namespace fs = std::filesystem;
using namespace tovimar::reading;
using Rows = std::vector<std::pair<std::string, std::string>>;

namespace {

// Builds one navPoint with its label in navLabel/text and its target on a self-closing content
// element; `inner` goes after the content, inside the point, so child points nest under their
// parent. Every point shares id "p" and playOrder "1", so the expected rows below rest on document
// order alone.
std::string point(const std::string& label, const std::string& src, const std::string& inner = "") {
    return "<navPoint id=\"p\" playOrder=\"1\"><navLabel><text>" + label + "</text></navLabel><content src=\"" + src +
           "\"/>" + inner + "</navPoint>";
}

// Wraps a navMap in a whole NCX document in the NCX namespace, with a docTitle whose text must not
// turn into a row. `after` lands after the navMap but inside ncx, where the page-list case puts
// its pageList.
std::string ncx(const std::string& navMap, const std::string& after = "") {
    return "<?xml version=\"1.0\"?>\n<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\">"
           "<head/><docTitle><text>The Book</text></docTitle><navMap>" +
           navMap + "</navMap>" + after + "</ncx>";
}

// Zips the two parallel vectors into (label, target) pairs, content_toc giving the label and
// content_toc2 the target. A length mismatch is flagged but not fatal: the loop stops at the
// shorter vector, so the case also reports the common prefix instead of reading past either end.
Rows rows(const TableOfContents& toc) {
    Rows out;
    EXPECT_EQ(toc.content_toc.size(), toc.content_toc2.size());
    for (std::size_t i = 0; i < toc.content_toc.size() && i < toc.content_toc2.size(); ++i)
        out.emplace_back(toc.content_toc[i], toc.content_toc2[i]);
    return out;
}

}  // namespace

// Every case parses text in memory, with no files. Each expected list holds (label, target) pairs
// in document order, with "" standing in any position the point leaves out.
TEST(TableOfContents, TitlesAndTargetsPairPerPoint) {
    struct Case {
        const char* name;
        std::string text;
        Rows expected;
    };
    // In the third case the label mixes an entity, a CDATA section and two &#233; references; the
    // expected text has them resolved to UTF-8 bytes, the pieces joined and the outer blanks and
    // newlines cut. The parse-error case skips ncx() and never closes its second text element, so
    // only the first point is complete.
    const std::vector<Case> cases = {
        {"two chapters, the document title left out",
         ncx(point("One", "one.html") + point("Two", "two.html#s2")),
         {{"One", "one.html"}, {"Two", "two.html#s2"}}},
        {"nested points, parent first",
         ncx(point("Part", "part.html", point("Chapter 1", "c1.html") + point("Chapter 2", "c2.html")) +
             point("End", "end.html")),
         {{"Part", "part.html"}, {"Chapter 1", "c1.html"}, {"Chapter 2", "c2.html"}, {"End", "end.html"}}},
        {"a label in pieces is joined and trimmed",
         ncx(point("\n   Tom &amp; <![CDATA[Jerry]]> &#233;t&#233;\n  ", "t.html")),
         {{"Tom & Jerry \xC3\xA9t\xC3\xA9", "t.html"}}},
        {"a point without content keeps the pairing",
         ncx("<navPoint><navLabel><text>No target</text></navLabel></navPoint>" + point("Two", "two.html")),
         {{"No target", ""}, {"Two", "two.html"}}},
        {"a point without a label keeps the pairing",
         ncx("<navPoint><content src=\"bare.html\"/></navPoint>" + point("Two", "two.html")),
         {{"", "bare.html"}, {"Two", "two.html"}}},
        {"the page list's targets follow the map",
         ncx(point("One", "one.html"),
             "<pageList><navLabel><text>Pages</text></navLabel><pageTarget type=\"normal\" value=\"1\">"
             "<navLabel><text>1</text></navLabel><content src=\"one.html#p1\"/></pageTarget></pageList>"),
         {{"One", "one.html"}, {"1", "one.html#p1"}}},
        {"a parse error keeps the points read before it",
         "<ncx><navMap>" + point("One", "one.html") + "<navPoint><navLabel><text>Two</navLabel>",
         {{"One", "one.html"}}},
        {"elements under the NCX namespace's prefix count, under another's not",
         "<n:ncx xmlns:n=\"http://www.daisy.org/z3986/2005/ncx/\" xmlns:x=\"urn:other\"><n:navMap>"
         "<n:navPoint><n:navLabel><n:text>One</n:text></n:navLabel><n:content src=\"one.html\"/></n:navPoint>"
         "<x:navPoint><x:navLabel><x:text>Other</x:text></x:navLabel><x:content src=\"x.html\"/></x:navPoint>"
         "</n:navMap></n:ncx>",
         {{"One", "one.html"}}},
        {"no points", ncx(""), {}},
    };
    for (const auto& c : cases) {
        // Puts the case's name on every failure inside this iteration, since the table shares one
        // EXPECT.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rows(parseTableOfContents(c.text)), c.expected);
    }
}

// No NCX is named here, so each call has to find one by listing the package folder.
TEST(TableOfContents, WithoutANamedNcxTheFirstNcxFileOfThePackageFolderCounts) {
    tovimar::test::ReadingWorld world;
    fs::path book = world.documents() / "Downloads" / "book";
    fs::path root = book / "OEBPS";
    fs::create_directories(root);
    // An empty package folder gives no rows and no failure.
    EXPECT_EQ(rows(loadTableOfContents(book, root)), Rows{});

    tovimar::test::writeFile(root / "nav" / "toc.ncx", ncx(point("Deep", "nav/deep.html")));
    tovimar::test::writeFile(root / "toc.NCX", ncx(point("Upper case", "u.html")));
    // toc.NCX sits at the top level yet loses to nav/toc.ncx, so only the lower-case extension
    // counts and sub-folders are searched.
    EXPECT_EQ(rows(loadTableOfContents(book, root)), (Rows{{"Deep", "nav/deep.html"}})) << "found in a sub-folder";

    tovimar::test::writeFile(root / "b.ncx", ncx(point("Second", "b.html")));
    tovimar::test::writeFile(root / "a.ncx", ncx(point("First", "a.html")));
    // b.ncx was written before a.ncx and still loses, so the pick goes by name, not by when a file
    // was written; a.ncx also beats nav/toc.ncx.
    EXPECT_EQ(rows(loadTableOfContents(book, root)), (Rows{{"First", "a.html"}}));
    // A named NCX that is not there leaves the listing to decide.
    EXPECT_EQ(rows(loadTableOfContents(book, root, {"missing.ncx", {}})), (Rows{{"First", "a.html"}}));

    // A link is not followed, even when it sorts first.
    fs::create_symlink(root / "b.ncx", root / "0.ncx");
    // Asked of firstNcxFile directly, which returns a path rather than rows: 0.ncx sorts ahead of
    // a.ncx, but as a symlink it is passed over.
    EXPECT_EQ(firstNcxFile(root), root / "a.ncx");
}

namespace {

using tovimar::test::books::navXhtml;

// The label and any nested list go inside one list item, the way a nav nests a sub-list under its
// entry.
std::string li(const std::string& label, const std::string& inner = "") { return "<li>" + label + inner + "</li>"; }
// href and text go in exactly as given, so cases can pass inner markup or empty strings.
std::string a(const std::string& href, const std::string& text) { return "<a href=\"" + href + "\">" + text + "</a>"; }
std::string ol(const std::string& items) { return "<ol>" + items + "</ol>"; }

}  // namespace

// Every case passes "nav.xhtml" as the nav document's path, at the top of the package folder, so
// targets come back as written and compare straight to the hrefs.
TEST(NavContents, TheContentsNavGivesOneRowPerEntryParentFirst) {
    struct Case {
        const char* name;
        std::string text;
        Rows expected;
    };
    // A landmarks nav with a single cover link; any "Cover" row in the results would mean it had
    // been read.
    const std::string landmarks =
        "<nav epub:type=\"landmarks\"><ol><li><a epub:type=\"cover\" href=\"cover.xhtml\">Cover</a></li></ol></nav>";
    // Expected rows show nested span and em text joined, blank runs and newlines folded to one
    // space, and an item with no link giving a row with an empty target. &nbsp; is no predefined
    // XML entity, so parsing stops there, yet "Tw" and its href, read before it, survive.
    const std::vector<Case> cases = {
        {"entries, nested lists after their parent",
         navXhtml(ol(li(a("one.xhtml", "One"), ol(li(a("one.xhtml#a", "One A")) + li(a("one.xhtml#b", "One B")))) +
                     li(a("two.xhtml", "Two")))),
         {{"One", "one.xhtml"}, {"One A", "one.xhtml#a"}, {"One B", "one.xhtml#b"}, {"Two", "two.xhtml"}}},
        {"a heading without a link, and white space in labels",
         navXhtml(
             ol(li("<span>Part\n   One</span>", ol(li(a("c1.xhtml", "\n  <span>Chapter</span>\n  <em>1</em> ")))))),
         {{"Part One", ""}, {"Chapter 1", "c1.xhtml"}}},
        {"other navs before and after count for nothing",
         navXhtml(ol(li(a("c1.xhtml", "One"))), landmarks,
                  "<nav epub:type=\"page-list\"><ol><li><a href=\"c1.xhtml#p1\">1</a></li></ol></nav>"),
         {{"One", "c1.xhtml"}}},
        {"a second contents nav counts for nothing",
         navXhtml(ol(li(a("c1.xhtml", "One"))), "",
                  "<nav epub:type=\"toc\"><ol><li><a href=\"c2.xhtml\">Again</a></li></ol></nav>"),
         {{"One", "c1.xhtml"}}},
        {"the epub namespace under another prefix",
         "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:ops=\"http://www.idpf.org/2007/ops\"><body>"
         "<nav ops:type=\"toc\">" +
             ol(li(a("c1.xhtml", "One"))) + "</nav></body></html>",
         {{"One", "c1.xhtml"}}},
        {"a plain type attribute is not the contents",
         "<html><body><nav type=\"toc\">" + ol(li(a("c1.xhtml", "One"))) + "</nav></body></html>",
         {}},
        {"an item's second link is no entry, an empty one no row",
         navXhtml(ol(li(a("c1.xhtml", "One") + a("c9.xhtml", "Extra")) + li("<span> </span>") + li(a("", "")))),
         {{"One", "c1.xhtml"}}},
        {"a parse error keeps the entries before it",
         navXhtml(ol(li(a("c1.xhtml", "One")) + "<li><a href=\"c2.xhtml\">Tw&nbsp;o</a></li>")),
         {{"One", "c1.xhtml"}, {"Tw", "c2.xhtml"}}},
        {"no contents nav", "<html><body><p>Nothing</p></body></html>", {}},
    };
    for (const auto& c : cases) {
        // Names the case in each failure message.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rows(parseNavContents(c.text, "nav.xhtml")), c.expected);
    }
}

// navTargetInPackage resolves an href against the nav file's folder, both given relative to the
// package folder. From "Text/nav.xhtml", "../Images/map.xhtml" climbs out of Text and gives
// "Images/map.xhtml"; a bare "#intro" points into the nav file itself. A fragment on the nav's own
// path is dropped, escapes such as %20 stay escaped, and URLs with a scheme, rooted paths and ""
// pass through unchanged.
TEST(NavContents, LinksAreMadeRelativeToThePackageFolder) {
    struct Case {
        const char* nav;
        const char* href;
        const char* target;
    };
    const Case cases[] = {
        {"nav.xhtml", "c1.xhtml#s", "c1.xhtml#s"},
        {"Text/nav.xhtml", "c1.xhtml#s", "Text/c1.xhtml#s"},
        {"Text/nav.xhtml", "./c%201.xhtml", "Text/c%201.xhtml"},
        {"Text/nav.xhtml", "../Images/map.xhtml", "Images/map.xhtml"},
        {"Text/nav.xhtml", "#intro", "Text/nav.xhtml#intro"},
        {"Text/nav.xhtml#x", "c1.xhtml", "Text/c1.xhtml"},
        {"nav.xhtml", "../outside.xhtml", "../outside.xhtml"},  // refused when the row is chosen
        {"Text/nav.xhtml", "http://example.com/a.html", "http://example.com/a.html"},
        {"Text/nav.xhtml", "/abs.xhtml", "/abs.xhtml"},
        {"Text/nav.xhtml", "", ""},
    };
    // With no SCOPED_TRACE here, the message prints both inputs of the failing case.
    for (const auto& c : cases) EXPECT_EQ(navTargetInPackage(c.nav, c.href), c.target) << c.nav << " " << c.href;
}

TEST(NavContents, WithoutAnNcxTheNavigationDocumentCounts) {
    tovimar::test::ReadingWorld world;
    // book is this root's parent, so "../" from root reaches the book folder and "../../" leaves
    // it.
    fs::path root = world.documents() / "Downloads" / "book" / "OEBPS";
    fs::create_directories(root);
    tovimar::test::writeFile(root / "Text" / "nav doc.xhtml", navXhtml(ol(li(a("c1.xhtml", "One")))));
    const fs::path book = root.parent_path();
    // No NCX is named, only the navigation document's href, as the package would give it.
    auto nav = [&](const std::string& href) { return loadTableOfContents(book, root, {std::nullopt, href}); };
    // A nav beside the book, under Downloads, that lies outside the book even though it exists.
    tovimar::test::writeFile(book.parent_path() / "other" / "nav.xhtml", navXhtml(ol(li(a("c1.xhtml", "Other")))));
    const Rows fromNav{{"One", "Text/c1.xhtml"}};
    // %20 is decoded to find "nav doc.xhtml", and c1.xhtml, resolved from Text, comes back
    // relative to the package folder.
    EXPECT_EQ(rows(nav("Text/nav%20doc.xhtml")), fromNav);
    // A fragment on the nav's href does not keep the file from being found.
    EXPECT_EQ(rows(nav("Text/nav%20doc.xhtml#toc")), fromNav);
    EXPECT_EQ(rows(loadTableOfContents(book, root)), Rows{});  // the package names none
    // A named nav that does not exist gives no rows rather than an error.
    EXPECT_EQ(rows(nav("Text/missing.xhtml")), Rows{});
    // Out of the package folder and back; beside it in the book; never out of the book.
    EXPECT_EQ(rows(nav("../OEBPS/Text/nav%20doc.xhtml")), (Rows{{"One", "../OEBPS/Text/c1.xhtml"}}));
    // From the book folder, "OEBPS/Text/c1.xhtml" resolves into the package and comes back
    // relative to it as "../OEBPS/Text/c1.xhtml".
    tovimar::test::writeFile(book / "nav.xhtml", navXhtml(ol(li(a("OEBPS/Text/c1.xhtml", "Beside")))));
    EXPECT_EQ(rows(nav("../nav.xhtml")), (Rows{{"Beside", "../OEBPS/Text/c1.xhtml"}}));
    // The file exists, but it lies outside the book, so it is not read.
    EXPECT_EQ(rows(nav("../../other/nav.xhtml")), Rows{});
    // With an empty book path, "../nav.xhtml" falls outside the only folder allowed and is
    // refused.
    EXPECT_EQ(rows(loadTableOfContents({}, root, {std::nullopt, "../nav.xhtml"})), Rows{})
        << "without the book's folder, the package folder is all there is";
    // %ZZ is no valid escape, so the href is refused rather than read literally.
    EXPECT_EQ(rows(nav("bad%ZZ.xhtml")), Rows{});

    // The NCX stays first.
    tovimar::test::writeFile(root / "toc.ncx", ncx(point("From the NCX", "n.html")));
    // Once the package folder holds an NCX, that file wins over the named navigation document.
    EXPECT_EQ(rows(nav("Text/nav%20doc.xhtml")), (Rows{{"From the NCX", "n.html"}}));
}

// Some converters put the NCX beside the package folder and name it "../toc.ncx"
// in the manifest; a navigation document may sit there too. What the package
// names is read wherever in the book it lies (first, before any NCX the package
// folder holds), its targets made relative to the package folder; nothing
// outside the book is read.
TEST(TableOfContents, TheNcxThePackageNamesIsReadWhereverInTheBookItLies) {
    // Four NCX files across the book and one outside it let each case below show which file got
    // picked.
    tovimar::test::ReadingWorld world;
    const fs::path book = world.documents() / "Downloads" / "book";
    const fs::path root = book / "OEBPS";
    fs::create_directories(root);
    // At the top of the book, outside the package folder: one target leads into OEBPS, one names a
    // file beside it, and one is a full URL.
    tovimar::test::writeFile(book / "toc.ncx",
                             ncx(point("One", "OEBPS/Text/one.html#s") + point("Cover", "cover.html") +
                                 point("Away", "http://example.com/a.html")));
    // The blank in the folder's file name is reached through %20 in the cases below.
    tovimar::test::writeFile(book / "Misc" / "toc two.ncx", ncx(point("Two", "../OEBPS/Text/two.html")));
    tovimar::test::writeFile(root / "nav" / "toc.ncx", ncx(point("Inside", "Text/in.html")));
    // a.ncx is what the listing picks whenever the named file is refused.
    tovimar::test::writeFile(root / "a.ncx", ncx(point("Listed first", "a.html")));
    // Sits beside the book folder, so it is outside the book.
    tovimar::test::writeFile(world.documents() / "Downloads" / "outside.ncx", ncx(point("Outside", "x.html")));

    // Targets relative to the package folder ("../OEBPS/" leads back into it).
    const Rows outside{
        {"One", "../OEBPS/Text/one.html#s"}, {"Cover", "../cover.html"}, {"Away", "http://example.com/a.html"}};
    struct Case {
        const char* ncxHref;
        Rows expected;
    };
    // Worked: "../toc.ncx" from OEBPS names book/toc.ncx. Its "OEBPS/Text/one.html#s", resolved
    // from the book folder, comes back as "../OEBPS/Text/one.html#s", "cover.html" as
    // "../cover.html", and the URL unchanged. In "./../toc.ncx#x" the "./" and the fragment change
    // nothing.
    const Case cases[] = {
        {"../toc.ncx", outside},
        {"../Misc/toc%20two.ncx", {{"Two", "../OEBPS/Text/two.html"}}},
        // Inside the package folder its targets stand as written, as the listing's do.
        {"nav/toc.ncx", {{"Inside", "Text/in.html"}}},
        {"./../toc.ncx#x", outside},
        // Outside the book, missing or badly escaped: the listing's first NCX.
        {"../../outside.ncx", {{"Listed first", "a.html"}}},
        {"/etc/passwd", {{"Listed first", "a.html"}}},
        {"../none.ncx", {{"Listed first", "a.html"}}},
        {"../toc%ZZ.ncx", {{"Listed first", "a.html"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rows(loadTableOfContents(book, root, {c.ncxHref, std::nullopt})), c.expected) << c.ncxHref;
    // A link on the way out is not followed.
    fs::create_symlink(world.documents() / "Downloads" / "outside.ncx", book / "linked.ncx");
    // linked.ncx lies inside the book but points outside it, so the listing's first NCX is used.
    EXPECT_EQ(rows(loadTableOfContents(book, root, {"../linked.ncx", std::nullopt})),
              (Rows{{"Listed first", "a.html"}}));
}
