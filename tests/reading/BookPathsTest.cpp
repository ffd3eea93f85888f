// Where the reading screens find their files: the path guards, item paths,
// contents targets, reading positions and the PDF book's path, in tables.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ReadingWorld.h"
#include "platform/core/UserDefaults.h"
#include "reading/BookPaths.h"
#include "reading/ReadingPosition.h"

namespace fs = std::filesystem;
using namespace tovimar::reading;
using tovimar::EpubContent;
using tovimar::test::ReadingWorld;

// Each case pairs an entry name with the relative path archiveEntryPath should give, or nullopt
// where it is refused. Empty and absolute names are refused, and so is any ".." element, even
// "a/../b", which would end inside the folder. "./" elements are dropped and a trailing slash is
// kept. The NUL case needs the length argument of std::string, since a C string would end at the
// NUL.
TEST(BookPaths, ArchiveEntryNamesStayInsideTheirFolder) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"OEBPS/content.opf", "OEBPS/content.opf"},
        {"META-INF/", "META-INF/"},
        {"./a/./b.html", "a/b.html"},
        {"a name with blanks.html", "a name with blanks.html"},
        {"", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"../evil", std::nullopt},
        {"a/../../evil", std::nullopt},
        {"a/../b", std::nullopt},
        {"..", std::nullopt},
        {std::string("a\0b", 3), std::nullopt},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        auto got = archiveEntryPath(name);
        EXPECT_EQ(got.has_value(), expected.has_value());
        // Text is compared only when both sides hold a value: a mismatch in presence is already
        // reported above, and dereferencing an empty optional is undefined.
        if (got && expected) {
            EXPECT_EQ(got->string(), *expected);
        }
    }
}

// insideFolder refuses a path that passes through a symbolic link below the folder, even a link
// whose target is inside it, yet accepts paths that do not exist yet.
TEST(BookPaths, LinksBelowTheFolderAreRefused) {
    ReadingWorld world;
    fs::path folder = world.documents() / "Downloads" / "book";
    fs::create_directories(folder / "real");
    fs::create_directory_symlink(folder / "real", folder / "link");
    EXPECT_TRUE(insideFolder(folder, "real/page.html"));
    EXPECT_TRUE(insideFolder(folder, "not/made/yet.html"));
    EXPECT_FALSE(insideFolder(folder, "link/page.html"));
    EXPECT_FALSE(insideFolder(folder, "link"));
}

// bookFolder decodes escapes once, keeps the element after the last comma, and the flag picks
// newStandData over Downloads, so "old,new" with true gives newStandData/new. The escaped ".." and
// "/" and the escaped NUL are refused, so the checks apply to the decoded name.
TEST(BookPaths, BookFoldersByNameAndKind) {
    ReadingWorld world;
    fs::path docs = world.documents();
    EXPECT_EQ(bookFolder("my%20book", false), docs / "Downloads" / "my book");
    EXPECT_EQ(bookFolder("old,new", true), docs / "newStandData" / "new");
    EXPECT_EQ(bookFolder("../Library", false), std::nullopt);
    EXPECT_EQ(bookFolder("/etc", false), std::nullopt);
    EXPECT_EQ(bookFolder("", false), std::nullopt);
    EXPECT_EQ(bookFolder("%C3%A9t%C3%A9", false), docs / "Downloads" / "\u00e9t\u00e9");
    EXPECT_EQ(bookFolder("%2E%2E%2FLibrary", false), std::nullopt);  // ".." written as escapes
    EXPECT_EQ(bookFolder("a%00b", false), std::nullopt);
}

// lastListElement splits on commas before it decodes, so "%2C" inside the last element stays a
// comma in the result. It decodes once, so "%2525" gives "%25". An invalid escape or bytes that
// are not UTF-8 stay as written while the valid escapes around them still decode.
TEST(BookPaths, ANameIsItsLastElementDecodedOnce) {
    const std::pair<std::string, std::string> cases[] = {
        {"a,b%20c", "b c"},
        {"Downloads/%C3%A9t%C3%A9.epub", "Downloads/\u00e9t\u00e9.epub"},
        {"100%25.epub", "100%.epub"},
        {"%2525", "%25"},                  // once only
        {"one,two%2Cthree", "two,three"},  // split before decoding
        {"it's%20(1)%20[a].epub", "it's (1) [a].epub"},
        {"50%off%20now", "50%off now"},    // not an escape: as written, but the blank
        {"bad%C3%28%20x", "bad%C3%28 x"},  // not UTF-8: likewise
        {"", ""},
    };
    for (const auto& [list, name] : cases) EXPECT_EQ(lastListElement(list), name) << list;
}

// Pages that stored a download under its escaped name keep finding it; where
// both names exist the decoded one counts.
TEST(BookPaths, TheNameAsWrittenCountsWhereOnlyItExists) {
    // The first lookup finds only the folder stored under its escaped name. Once "a+b" exists too,
    // the decoded name wins.
    ReadingWorld world;
    fs::path downloads = world.documents() / "Downloads";
    fs::create_directories(downloads / "a%2Bb");
    EXPECT_EQ(bookFolder("a%2Bb", false), downloads / "a%2Bb");
    fs::create_directories(downloads / "a+b");
    EXPECT_EQ(bookFolder("a%2Bb", false), downloads / "a+b");
    // Neither exists: the decoded name, so that a message names what is missing.
    EXPECT_EQ(bookFolder("c%2Bd", false), downloads / "c+d");
    // archivePath takes a path relative to Documents and makes the same choice between the decoded
    // and escaped names.
    EXPECT_EQ(archivePath("Downloads/a%2Bb"), downloads / "a+b");
}

TEST(BookPaths, ItemPathsResolveManifestHrefsInsideTheBook) {
    ReadingWorld world;
    fs::path book = world.documents() / "Downloads" / "book";
    // Hrefs resolve against the folder of the package file, so "../Images/cover.xhtml" lands in
    // book/Images, still inside the book, while "../../secret.html" leaves it.
    std::string root = (book / "OEBPS").string() + "/";
    EpubContent content;
    content._manifest = std::map<std::string, std::string>{
        {"at", "Text/three%40home.xhtml"}, {"blank", "Text/my%20page.html"}, {"up", "../Images/cover.xhtml"},
        {"out", "../../secret.html"},      {"abs", "/etc/passwd"},           {"bad", "bad%ZZ.html"},
        {"dots", "%2E%2E/%2E%2E/x"}};
    content._spine = std::vector<std::string>{"at", "blank", "up", "out", "abs", "bad", "missing", "dots"};

    // Index 8 equals the spine's size, so it is the first index past the end.
    const std::vector<std::pair<std::int64_t, std::optional<fs::path>>> cases = {
        {0, book / "OEBPS/Text/three@home.xhtml"},
        {1, book / "OEBPS/Text/my page.html"},
        {2, book / "Images/cover.xhtml"},
        {3, std::nullopt},  // leaves the book
        {4, std::nullopt},
        {5, std::nullopt},  // not a valid escape
        {6, std::nullopt},  // an id the manifest lacks
        {7, std::nullopt},  // ".." written as escapes
        {8, std::nullopt},  // past the spine
        {-1, std::nullopt},
    };
    for (const auto& [index, expected] : cases) {
        SCOPED_TRACE(index);
        EXPECT_EQ(itemPath(content, book, root, index), expected);
    }
    // A default EpubContent, and one whose spine and manifest are set but empty, both give no path
    // for index 0.
    EpubContent empty;
    EXPECT_EQ(itemPath(empty, book, root, 0), std::nullopt);
    empty._spine = std::vector<std::string>{};
    empty._manifest = std::map<std::string, std::string>{};
    EXPECT_EQ(itemPath(empty, book, root, 0), std::nullopt);
}

// spineIndexForTarget compares normalized paths, so "Text/../Text/two.html" finds index 1.
// "one.html" matches both "a" and "again" ("./one.html"), and 3 is expected because the later
// match wins. withoutFragment strips "#section2" before the lookup.
TEST(BookPaths, ContentsTargetsFindTheirSpineItem) {
    ReadingWorld world;
    fs::path book = world.documents() / "Downloads" / "book";
    std::string root = (book / "OEBPS").string() + "/";
    EpubContent content;
    content._manifest = std::map<std::string, std::string>{
        {"a", "one.html"}, {"b", "Text/two.html"}, {"c", "Text/three.html"}, {"again", "./one.html"}};
    content._spine = std::vector<std::string>{"a", "b", "c", "again"};

    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
        {withoutFragment("Text/three.html#section2"), 2},
        {"Text/two.html", 1},
        {"one.html", 3},  // the last match wins
        {"Text/../Text/two.html", 1},
        {"nowhere.html", std::nullopt},
        {"../../outside.html", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [target, expected] : cases) {
        SCOPED_TRACE(target);
        EXPECT_EQ(spineIndexForTarget(content, book, root, target), expected);
    }
}

// readerPdfPath accepts absolute paths under Documents, the bundle or the sandbox home, and also
// paths relative to Documents. It decodes escapes and drops colons, so "a:b:c.pdf" becomes
// "abc.pdf". It refuses other folders, a ".." that climbs out of Documents, and invalid escapes.
TEST(BookPaths, ThePdfBookOpensOnlyFilesOfTheAppsOwnFolders) {
    ReadingWorld world;
    fs::path home = world.env().sandbox().home();
    fs::path bundle = world.env().bundle().root();
    std::string docs = world.documents().string();
    const std::vector<std::pair<std::string, std::optional<fs::path>>> cases = {
        {docs + "/Downloads/my%20book.pdf", world.documents() / "Downloads/my book.pdf"},
        {docs + "/a:b:c.pdf", world.documents() / "abc.pdf"},
        {(bundle / "www/guide.pdf").string(), bundle / "www/guide.pdf"},
        {"Downloads/rel.pdf", world.documents() / "Downloads/rel.pdf"},
        {(home / "Library/x.pdf").string(), home / "Library/x.pdf"},
        {"/etc/passwd", std::nullopt},
        {docs + "/../../outside.pdf", std::nullopt},
        {"bad%ZZ.pdf", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(readerPdfPath(text), expected);
    }
}

// The spine index is stored under the book name exactly as given, escapes included, and the page
// under that name plus "###Check". A book never stored reads back spine index 0.
TEST(ReadingPosition, PositionsAreKeptPerBookAndTheAppsOwnKeysAreRefused) {
    ReadingWorld world;
    auto& defaults = world.env().defaults();
    EXPECT_TRUE(storeSpineIndex("my%20book", 3));
    EXPECT_TRUE(storePageInSpine("my%20book", 7));
    EXPECT_EQ(defaults.integerForKey("my%20book"), 3);
    EXPECT_EQ(defaults.integerForKey("my%20book###Check"), 7);
    auto position = storedReadingPosition("my%20book");
    EXPECT_EQ(position.spineIndex, 3);
    EXPECT_EQ(position.pageInSpine, 7);
    EXPECT_EQ(storedReadingPosition("never opened").spineIndex, 0);

    // appName is given a value first, so that the test can show a refused store leaves an existing
    // key unchanged.
    defaults.setString("My App", "appName");
    // Names that match the app's own keys are refused by isUsableBookName and by both stores. No
    // key is written, not even the "###Check" one, while the empty name is still accepted.
    for (const char* name : {"appName", "HasLaunchedOnce", "isPageScrolled", "lang", "text"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(isUsableBookName(name));
        EXPECT_FALSE(storeSpineIndex(name, 5));
        EXPECT_FALSE(storePageInSpine(name, 5));
    }
    EXPECT_EQ(defaults.stringForKey("appName"), "My App");
    EXPECT_FALSE(defaults.hasKey("HasLaunchedOnce"));
    EXPECT_FALSE(defaults.hasKey("appName###Check"));
    EXPECT_TRUE(isUsableBookName(""));
}
