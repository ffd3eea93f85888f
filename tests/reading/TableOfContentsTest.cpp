// The book's contents from its NCX file: titles and targets paired per point,
// in a table of NCX texts, and which NCX file of a book counts.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ReadingWorld.h"
#include "reading/TableOfContents.h"
#include "support/TempFiles.h"

namespace fs = std::filesystem;
using namespace tovimar::reading;
using Rows = std::vector<std::pair<std::string, std::string>>;

namespace {

std::string point(const std::string& label, const std::string& src, const std::string& inner = "") {
    return "<navPoint id=\"p\" playOrder=\"1\"><navLabel><text>" + label + "</text></navLabel><content src=\"" + src +
           "\"/>" + inner + "</navPoint>";
}

std::string ncx(const std::string& navMap, const std::string& after = "") {
    return "<?xml version=\"1.0\"?>\n<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\">"
           "<head/><docTitle><text>The Book</text></docTitle><navMap>" +
           navMap + "</navMap>" + after + "</ncx>";
}

Rows rows(const TableOfContents& toc) {
    Rows out;
    EXPECT_EQ(toc.content_toc.size(), toc.content_toc2.size());
    for (std::size_t i = 0; i < toc.content_toc.size() && i < toc.content_toc2.size(); ++i)
        out.emplace_back(toc.content_toc[i], toc.content_toc2[i]);
    return out;
}

}  // namespace

TEST(TableOfContents, TitlesAndTargetsPairPerPoint) {
    struct Case {
        const char* name;
        std::string text;
        Rows expected;
    };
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
        {"no points", ncx(""), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rows(parseTableOfContents(c.text)), c.expected);
    }
}

TEST(TableOfContents, TheFirstNcxFileOfThePackageFolderCounts) {
    tovimar::test::ReadingWorld world;
    fs::path root = world.documents() / "Downloads" / "book" / "OEBPS";
    fs::create_directories(root);
    EXPECT_EQ(rows(loadTableOfContents(root)), Rows{});

    tovimar::test::writeFile(root / "nav" / "toc.ncx", ncx(point("Deep", "nav/deep.html")));
    tovimar::test::writeFile(root / "toc.NCX", ncx(point("Upper case", "u.html")));
    EXPECT_EQ(rows(loadTableOfContents(root)), (Rows{{"Deep", "nav/deep.html"}})) << "found in a sub-folder";

    tovimar::test::writeFile(root / "b.ncx", ncx(point("Second", "b.html")));
    tovimar::test::writeFile(root / "a.ncx", ncx(point("First", "a.html")));
    EXPECT_EQ(rows(loadTableOfContents(root)), (Rows{{"First", "a.html"}}));

    // A link is not followed, even when it sorts first.
    fs::create_symlink(root / "b.ncx", root / "0.ncx");
    EXPECT_EQ(firstNcxFile(root), root / "a.ncx");
}
