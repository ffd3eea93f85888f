// The EPUB reader screen on a running app with the virtual clock: books written
// into Documents, opened through the reading commands, laid out by the page's
// scripted answers to the scroll width, and turned with the margin swipes.

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BookFixtures.h"
#include "platform/core/FileWrites.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/GestureRecognizers.h"
#include "platform/ui/RecordingWebEngine.h"
#include "platform/ui/WebView.h"
#include "reading/EpubReaderViewController.h"
#include "reading/Pagination.h"
#include "reading/TableOfContentViewController.h"
#include "support/TempFiles.h"
#include "support/TestApp.h"

namespace fs = std::filesystem;
using namespace tovimar;
using platform::ui::ScriptResponder;
using platform::ui::WebView;
using tovimar::test::TestApp;

namespace {

constexpr double kWidth = 375;  // the reader's web view on the test phone

// The small test book, unpacked under Documents/Downloads/NAME (or newStandData).
void writeBook(TestApp& t, const std::string& name, const std::string& under = "Downloads") {
    for (const auto& entry : tovimar::test::books::epubEntries()) {
        if (entry.name.ends_with("/")) continue;
        tovimar::test::writeFile(t.env().sandbox().documents() / under / name / entry.name, entry.data);
    }
}

// Each item answers the scroll width of its own page count (by its file name).
void pagesPerItem(std::map<std::string, int> pages) {
    ScriptResponder::current().addHandler(
        [pages](WebView& view, const std::string& script) -> std::optional<std::string> {
            if (script != reading::kScrollWidthScript) return std::nullopt;
            for (const auto& [file, count] : pages)
                if (view.currentUrl().find(file) != std::string::npos)
                    return std::to_string(static_cast<int>(count * kWidth));
            return "0";
        });
}

EpubReaderViewController& reader(TestApp& t) {
    auto* screen = dynamic_cast<EpubReaderViewController*>(t.topScreen());
    if (!screen) throw std::runtime_error("no reader in front");
    return *screen;
}

std::vector<std::string> scripts(EpubReaderViewController& r) { return r.webview()->evaluatedScripts(); }

std::string lastScroll(EpubReaderViewController& r) {
    auto all = scripts(r);
    auto it = std::find_if(all.rbegin(), all.rend(), [](const std::string& s) { return s.starts_with("pageScroll("); });
    return it == all.rend() ? "" : *it;
}

struct Position {
    std::int64_t spine, page;
    bool operator==(const Position&) const = default;
};

Position stored(TestApp& t, const std::string& book) {
    return {t.defaults().integerForKey(book), t.defaults().integerForKey(book + "###Check")};
}

void swipe(EpubReaderViewController& r, bool left, TestApp& t) {
    for (const auto& g : platform::ui::visibleRecognizers(*r.view(), "Swipe"))
        if (static_cast<platform::ui::SwipeGestureRecognizer&>(*g).swipe(left ? platform::ui::swipe_direction::Left
                                                                              : platform::ui::swipe_direction::Right))
            break;
    t.runUntilIdle();
}

class Reader : public ::testing::Test {
protected:
    TestApp t;
    void SetUp() override {
        writeBook(t, "my book");
        pagesPerItem({{"one.xhtml", 3}, {"two.xhtml", 2}, {"three@home.xhtml", 5}});
    }
    EpubReaderViewController& open(const std::string& url) {
        t.navigate(url);
        t.runUntilIdle();
        return reader(t);
    }
};

// ---- the style sheet and the page count ----

TEST(Pagination, LayoutRulesForA320By480View) {
    auto texts = reading::paginationScripts(320, 480, 150, false);
    ASSERT_EQ(texts.size(), 8u);
    EXPECT_EQ(texts[3].text(),
              "addCSSRule('html','padding:0px; height: 485.000000px; -webkit-column-gap: 0px; "
              "-webkit-column-width: 320.000000px;')");
    EXPECT_EQ(texts[5].text(), "addCSSRule('body', '-webkit-text-size-adjust: 150%;')");
    EXPECT_EQ(texts[6].text(), "addCSSRule('img', 'max-width: 280.000000px; max-height:440.000000px;')");
    EXPECT_EQ(texts[7].text(), "addCSSRule('svg',  'height:450.000000px;')");
    // Night mode adds its ten rules after the layout.
    auto night = reading::paginationScripts(320, 480, 100, true);
    ASSERT_EQ(night.size(), 18u);
    EXPECT_EQ(night[8].text(), "addCSSRule('body', 'color: white !important; background-color: black;')");
    EXPECT_EQ(night[17].text(), "addCSSRule('div', 'color: white !important;')");
    EXPECT_EQ(reading::nightModeScripts(false)[1].text(), "addCSSRule('p', 'color: black !important;')");
}

TEST(Pagination, PageCountFromTheScrollWidth) {
    struct Case {
        const char* answer;
        double width;
        std::int64_t pages;
    } cases[] = {{"960", 320, 3}, {"959", 320, 2},  {"320", 320, 1},  {"319", 320, 0},
                 {"", 320, 0},    {"wide", 320, 0}, {"-640", 320, 0}, {"960", 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(reading::pageCountFromScrollWidth(c.answer, c.width), c.pages) << c.answer << " / " << c.width;
    EXPECT_EQ(reading::pageScrollScripts(2, 320)[1].text(), "pageScroll(640.000000)");
}

// ---- opening and the reading position ----

TEST_F(Reader, OpensTheFolderOfTheNameWithSpacesAndStoresUnderTheNameAsWritten) {
    auto& r = open("epubreader:my%20book:page_number:1");
    EXPECT_NE(r.webview()->currentUrl().find("/Downloads/my%20book/OEBPS/Text/two.xhtml"), std::string::npos)
        << r.webview()->currentUrl();
    EXPECT_EQ(r.pagesInItem(), 2);
    EXPECT_EQ(stored(t, "my%20book"), (Position{1, 0}));
    EXPECT_EQ(t.events("transition").front(), "pageCurl fromLeft 0.5s key=WebPageCurl");
}

TEST_F(Reader, APendingPagePastTheItemShowsItsLastPage) {
    auto& r = open("bookmarkreader:my%20book:page_number:2:current_page_number:7");
    EXPECT_EQ(r.pageInItem(), 4);
    EXPECT_EQ(lastScroll(r), "pageScroll(1500.000000)");
    EXPECT_EQ(r.pendingPage(), -1);
    EXPECT_EQ(stored(t, "my%20book"), (Position{2, 4}));
    // The "%40" of the href names the file with "@".
    EXPECT_NE(r.itemPath().find("three@home.xhtml"), std::string::npos);
}

TEST_F(Reader, ZeroAsSpineIndexResumesWhereTheBookWasLeft) {
    t.defaults().setInteger(2, "my%20book");
    t.defaults().setInteger(3, "my%20book###Check");
    auto& r = open("epubreader:my%20book:page_number:0");
    EXPECT_EQ(r.itemIndex(), 2);
    EXPECT_EQ(r.pageInItem(), 3);
    EXPECT_EQ(lastScroll(r), "pageScroll(1125.000000)");
}

// Pages escape book names as URLs do; the reader finds the book by the name
// decoded once, and its reading position stays under the name as sent.
TEST_F(Reader, EscapedNamesFindTheirBooks) {
    const std::pair<std::string, std::string> cases[] = {
        {"\u00e9t\u00e9.epub", "%C3%A9t%C3%A9.epub"},
        {"100%", "100%25"},
        {"it's (1) [x]", "it's%20(1)%20%5Bx%5D"},
    };
    for (const auto& [folder, sent] : cases) {
        SCOPED_TRACE(sent);
        writeBook(t, folder);
        t.defaults().setInteger(1, sent);
        t.clearEvents();
        auto& r = open("epubreader:" + sent + ":page_number:0");
        EXPECT_TRUE(t.events("alert").empty());
        EXPECT_NE(r.itemPath().find(folder + "/OEBPS/Text/two.xhtml"), std::string::npos) << r.itemPath();
        r.Back();
        t.runUntilIdle();
    }
    // Decoded, the name still has to name a book.
    open("epubreader:%C3%A9t%C3%A9:page_number:1");
    EXPECT_EQ(t.events("alert"), std::vector<std::string>{"\"Error\" | \"Root File not Valid\" | [\"OK\"]"});
}

TEST_F(Reader, MissingBookOrPackageIsAnErrorOnAnEmptyScreen) {
    auto& r = open("epubreader:no%20such%20book:page_number:1");
    EXPECT_EQ(t.events("alert"), std::vector<std::string>{"\"Error\" | \"Root File not Valid\" | [\"OK\"]"});
    EXPECT_TRUE(r.webview()->currentUrl().empty());
    r.Back();
    t.runUntilIdle();
    tovimar::test::writeFile(t.env().sandbox().documents() / "Downloads/nopackage/META-INF/container.xml",
                             tovimar::test::books::containerXml({"OEBPS/missing.opf"}));
    t.clearEvents();
    open("epubreader:nopackage:page_number:1");
    EXPECT_EQ(t.events("alert"), std::vector<std::string>{"\"Error\" | \"OPF File not found\" | [\"OK\"]"});
}

TEST_F(Reader, EditionsAreReadFromTheNewsstandFolder) {
    writeBook(t, "ed7", "newStandData");
    auto& r = open("epubreaderrrrnewstandopen:ed7");
    EXPECT_NE(r.itemPath().find("newStandData/ed7/OEBPS/Text/one.xhtml"), std::string::npos) << r.itemPath();
    EXPECT_TRUE(r.readsNewsstandEdition());
}

TEST_F(Reader, ASpineIndexPastTheSpineShowsAnEmptyPageAndTurnsNowhere) {
    auto& r = open("epubreader:my%20book:page_number:9");
    EXPECT_EQ(r.webview()->currentUrl(), "about:blank");
    EXPECT_EQ(r.pagesInItem(), 0);
    swipe(r, true, t);
    swipe(r, false, t);
    EXPECT_GE(r.pageInItem(), 0);
    EXPECT_EQ(r.itemIndex(), 8);  // the right swipe goes back one item
}

// ---- turning pages ----

TEST_F(Reader, SwipesTurnPagesAndCrossItems) {
    auto& r = open("epubreader:my%20book:page_number:1");
    // Back from page 0 of item 1: item 0 opens from the left, then curls to its last page.
    t.clearEvents();
    swipe(r, false, t);
    EXPECT_EQ(r.itemIndex(), 0);
    EXPECT_EQ(r.pageInItem(), 2);
    EXPECT_EQ(lastScroll(r), "pageScroll(750.000000)");
    EXPECT_EQ(t.events("transition"), (std::vector<std::string>{"pageCurl fromLeft 0.5s key=WebPageCurl",
                                                                "pageCurl fromLeft 0.5s key=WebPageCurl"}));
    EXPECT_EQ(stored(t, "my%20book"), (Position{0, 2}));
    // Within the first item a right swipe goes back a page; at its first page nothing happens.
    swipe(r, false, t);
    swipe(r, false, t);
    EXPECT_EQ(r.pageInItem(), 0);
    t.clearEvents();
    swipe(r, false, t);
    EXPECT_TRUE(t.events("transition").empty());
    EXPECT_EQ(stored(t, "my%20book"), (Position{0, 0}));
    // Forward: pages 1 and 2, then item 1 from its first page, curling from the right.
    for (int i = 0; i < 3; ++i) swipe(r, true, t);
    EXPECT_EQ(r.itemIndex(), 1);
    EXPECT_EQ(r.pageInItem(), 0);
    EXPECT_EQ(t.events("transition").back(), "pageCurl fromRight 0.5s key=WebPageCurl");
}

TEST_F(Reader, TheLastPageOfTheLastItemGoesNowhereAndWritesNothing) {
    auto& r = open("bookmarkreader:my%20book:page_number:2:current_page_number:4");
    t.defaults().setInteger(99, "my%20book###Check");
    t.clearEvents();
    swipe(r, true, t);
    EXPECT_EQ(r.itemIndex(), 2);
    EXPECT_EQ(r.pageInItem(), 4);
    EXPECT_TRUE(t.events("transition").empty());
    EXPECT_EQ(t.defaults().integerForKey("my%20book###Check"), 99);
}

// ---- text size, night mode, contents ----

TEST_F(Reader, TextSizeStepsAndReturnsToThePageWithoutACurl) {
    auto& r = open("bookmarkreader:my%20book:page_number:2:current_page_number:3");
    r.MinusFont();
    EXPECT_EQ(r.textSize(), 100);
    std::vector<std::int64_t> sizes;
    for (int i = 0; i < 7; ++i) {
        r.PlusFont();
        sizes.push_back(r.textSize());
    }
    EXPECT_EQ(sizes, (std::vector<std::int64_t>{150, 200, 250, 300, 350, 400, 400}));
    r.webview()->clearEvaluatedScripts();
    t.clearEvents();
    t.runUntilIdle();
    auto all = scripts(r);
    EXPECT_NE(std::find(all.begin(), all.end(), "addCSSRule('body', '-webkit-text-size-adjust: 400%;')"), all.end());
    EXPECT_EQ(lastScroll(r), "pageScroll(1125.000000)");
    EXPECT_TRUE(t.events("transition").empty());
}

TEST_F(Reader, NightModeStaysOnIntoTheNextItem) {
    auto& r = open("epubreader:my%20book:page_number:1");
    r.nightModeSwitch()->on = true;
    r.nightMode();
    EXPECT_TRUE(r.nightColours());
    r.webview()->clearEvaluatedScripts();
    swipe(r, true, t);
    swipe(r, true, t);  // into item 2
    auto all = scripts(r);
    EXPECT_NE(
        std::find(all.begin(), all.end(), "addCSSRule('body', 'color: white !important; background-color: black;')"),
        all.end());
}

TEST_F(Reader, ContentsJumpToTheTargetItemFromItsFirstPage) {
    auto& r = open("bookmarkreader:my%20book:page_number:0:current_page_number:2");
    r.toc();
    ASSERT_TRUE(r.tableOfContents());
    // The fragment is dropped; the jump has no curl.
    t.clearEvents();
    r.tocReturn("Text/three%40home.xhtml#part2");
    t.runUntilIdle();
    EXPECT_EQ(r.itemIndex(), 2);
    EXPECT_EQ(r.pageInItem(), 0);
    EXPECT_TRUE(t.events("transition").empty());
    EXPECT_EQ(stored(t, "my%20book"), (Position{2, 0}));
    // A target that names no item reloads the current one from its first page.
    r.tocReturn("Text/nowhere.xhtml");
    t.runUntilIdle();
    EXPECT_EQ(r.itemIndex(), 2);
    EXPECT_EQ(stored(t, "my%20book"), (Position{2, 0}));
}

// An EPUB 3 book without an NCX: the list comes from its navigation document,
// nested entries after their parent, and a nested entry jumps to its item.
TEST_F(Reader, ABookWithoutAnNcxListsItsNavigationDocument) {
    for (const auto& entry : tovimar::test::books::epub3Entries())
        tovimar::test::writeFile(t.env().sandbox().documents() / "Downloads/modern" / entry.name, entry.data);
    auto& r = open("epubreader:modern:page_number:1");
    r.toc();
    ASSERT_TRUE(r.tableOfContents());
    auto& list = *r.tableOfContents();
    EXPECT_EQ(list.titles(), (std::vector<std::string>{"Part One", "Chapter Two", "Three"}));
    EXPECT_EQ(list.targets(),
              (std::vector<std::string>{"Text/one.xhtml", "Text/two.xhtml#s1", "Text/three%40home.xhtml"}));
    ASSERT_TRUE(list.tableView()->tapRow({0, 2}));
    t.runUntilIdle();
    EXPECT_EQ(r.itemIndex(), 2);
    EXPECT_NE(r.itemPath().find("modern/OEBPS/Text/three@home.xhtml"), std::string::npos) << r.itemPath();
    r.toc();
    ASSERT_TRUE(r.tableOfContents()->tableView()->tapRow({0, 1}));
    t.runUntilIdle();
    EXPECT_EQ(r.itemIndex(), 1);
}

// Some converters write the NCX beside the package folder and name it
// "../toc.ncx" in the manifest, its targets relative to itself: the list reads
// it, for library books and newsstand editions alike, and a row jumps to its
// item. An NCX the manifest names outside the book is never read.
TEST_F(Reader, ContentsTheManifestNamesOutsideThePackageFolderAreListed) {
    const std::string ncxItem =
        "<item id=\"ncx\" href=\"../toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n</manifest>";
    for (const auto& [under, command] :
         {std::pair<std::string, std::string>{"Downloads", "epubreader:converted:page_number:0"},
          {"newStandData", "epubreaderrrrnewstandopen:converted"}}) {
        SCOPED_TRACE(under);
        const fs::path book = t.env().sandbox().documents() / under / "converted";
        writeBook(t, "converted", under);
        std::string opf = tovimar::test::readFileOrEmpty(book / "OEBPS/content.opf");
        opf.replace(opf.find("</manifest>"), 11, ncxItem);
        tovimar::test::writeFile(book / "OEBPS/content.opf", opf);
        tovimar::test::writeFile(
            book / "toc.ncx",
            "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\"><navMap>"
            "<navPoint><navLabel><text>One</text></navLabel><content src=\"OEBPS/Text/one.xhtml\"/></navPoint>"
            "<navPoint><navLabel><text>Three</text></navLabel><content src=\"OEBPS/Text/three%40home.xhtml#c\"/>"
            "</navPoint></navMap></ncx>");
        auto& r = open(command);
        r.toc();
        ASSERT_TRUE(r.tableOfContents());
        EXPECT_EQ(r.tableOfContents()->titles(), (std::vector<std::string>{"One", "Three"}));
        ASSERT_TRUE(r.tableOfContents()->tableView()->tapRow({0, 1}));
        t.runUntilIdle();
        EXPECT_EQ(r.itemIndex(), 2);
        EXPECT_NE(r.itemPath().find("converted/OEBPS/Text/three@home.xhtml"), std::string::npos) << r.itemPath();

        // Named outside the book: not read, and the package folder has no NCX of its own.
        std::string away = opf;
        away.replace(away.find("../toc.ncx"), 10, "../../toc.ncx");
        tovimar::test::writeFile(book / "OEBPS/content.opf", away);
        fs::copy_file(book / "toc.ncx", book.parent_path() / "toc.ncx", fs::copy_options::overwrite_existing);
        r.Back();
        t.runUntilIdle();
        auto& again = open(command);
        again.toc();
        ASSERT_TRUE(again.tableOfContents());
        EXPECT_TRUE(again.tableOfContents()->titles().empty());
        again.Back();
        t.runUntilIdle();
    }
}

// Some tools write the package and the NCX with their namespaces under a
// prefix ("opf:item", "ncx:navPoint"): the book opens and lists its contents.
TEST_F(Reader, ABookWrittenWithPrefixedElementsOpensAndListsItsContents) {
    const fs::path book = t.env().sandbox().documents() / "Downloads/prefixed";
    writeBook(t, "prefixed");
    auto prefixed = [](std::string xml, const std::string& prefix, const std::string& uri) {
        xml = std::regex_replace(xml, std::regex("<(/?)([a-zA-Z]+)"), "<$1" + prefix + ":$2");
        return std::regex_replace(xml, std::regex(" xmlns=\"" + uri + "\""), " xmlns:" + prefix + "=\"" + uri + "\"");
    };
    const std::string opf = tovimar::test::readFileOrEmpty(book / "OEBPS/content.opf");
    tovimar::test::writeFile(book / "OEBPS/content.opf", prefixed(opf, "opf", "http://www.idpf.org/2007/opf"));
    tovimar::test::writeFile(
        book / "OEBPS/toc.ncx",
        "<ncx:ncx xmlns:ncx=\"http://www.daisy.org/z3986/2005/ncx/\"><ncx:navMap><ncx:navPoint>"
        "<ncx:navLabel><ncx:text>Two</ncx:text></ncx:navLabel><ncx:content src=\"Text/two.xhtml\"/>"
        "</ncx:navPoint></ncx:navMap></ncx:ncx>");
    auto& r = open("epubreader:prefixed:page_number:1");
    EXPECT_TRUE(t.events("alert").empty());
    EXPECT_NE(r.itemPath().find("prefixed/OEBPS/Text/two.xhtml"), std::string::npos) << r.itemPath();
    r.toc();
    ASSERT_TRUE(r.tableOfContents());
    EXPECT_EQ(r.tableOfContents()->titles(), std::vector<std::string>{"Two"});
}

// ---- bookmarks from the reader ----

// A bookmark the store cannot take (Documents read-only or full, a write that
// fails) is said not to be saved; "already exist" only for one that does.
TEST_F(Reader, BookmarksAreSavedOnceAndAnEmptyNameSavesNothing) {
    using platform::StorageFault;
    auto& r = open("bookmarkreader:my%20book:page_number:1:current_page_number:1");
    const char* notSaved = "\"Bookmark could not be saved\" | \"\" | [\"OK\"]";
    const char* exists = "\"Bookmark already exist\" | \"\" | [\"OK\"]";
    struct Step {
        std::string name;
        const char* button;
        const char* answer;  // nullptr: no answer
        std::optional<StorageFault> fault = std::nullopt;  // of Documents/Epub.db's place meanwhile
    } steps[] = {{"", "Ok", nullptr},
                 {"Chapter two", "Cancel", nullptr},
                 {"Chapter two", "Ok", notSaved, StorageFault::ReadOnlyFolder},
                 {"Chapter two", "Ok", notSaved, StorageFault::NoRoom},
                 {"Chapter two", "Ok", "\"Bookmarked Successfully\" | \"\" | [\"OK\"]"},
                 {"Again here", "Ok", exists},
                 {"Again here", "Ok", exists, StorageFault::WriteFails}};
    for (const auto& s : steps) {
        t.clearEvents();
        r.saveData();
        ASSERT_TRUE(t.topAlert() && t.topAlert()->textFieldAtIndex(0));
        t.topAlert()->textFieldAtIndex(0)->text = s.name;
        if (s.fault) platform::StorageFaults::set(*s.fault, "Documents/*.db");
        const bool tapped = t.topAlert()->tapButton(s.button);
        t.runUntilIdle();
        platform::StorageFaults::clear();
        ASSERT_TRUE(tapped);
        auto alerts = t.events("alert");
        if (s.answer) {
            ASSERT_EQ(alerts.size(), 2u) << s.name;
            EXPECT_EQ(alerts[1], s.answer);
            t.topAlert()->tapButton("OK");
        } else {
            EXPECT_EQ(alerts.size(), 1u) << s.name;
        }
    }
    t.clearEvents();
    t.navigate("epubdatabase:");
    EXPECT_EQ(t.pageCalls().back(), "successBookmark('1###my%20book!!!Chapter two===1')");
}

}  // namespace
