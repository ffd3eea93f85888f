// The PDF book and the two small document screens on a running app: PDFs
// drawn with cairo into Documents, opened through `readerpdf`, turned through
// the page view with the turn sound, zoomed and rotated.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BookFixtures.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/PageViewController.h"
#include "platform/ui/WebView.h"
#include "reading/ContentViewController.h"
#include "reading/EreaderDriveViewController.h"
#include "reading/PDFScrollView.h"
#include "reading/PageViewController.h"
#include "support/TestApp.h"

namespace fs = std::filesystem;
using namespace tovimar;
using tovimar::test::TestApp;

namespace {

// Each test gets its own TestApp, so settings, files, sounds and screens start empty.
class PdfBook : public ::testing::Test {
protected:
    TestApp t;
    // A book of `pages` pages at Documents/books/NAME, opened through the router.
    PageViewController& open(int pages, const std::string& name = "guide.pdf") {
        // Every page is drawn 612 by 792. With pages at 0 nothing is written, so the router opens
        // whatever file is already there, or none.
        std::vector<std::pair<double, double>> sizes(static_cast<std::size_t>(pages), {612, 792});
        fs::path file = t.env().sandbox().documents() / "books" / name;
        fs::create_directories(file.parent_path());
        if (pages > 0) {
            EXPECT_TRUE(tovimar::test::books::writePdf(file, sizes));
        }
        t.navigate("readerpdf:books/" + name);
        t.runUntilIdle();
        auto* book = dynamic_cast<PageViewController*>(t.topScreen());
        // Throws instead of asserting, because gtest ASSERT macros can only be used in functions
        // returning void.
        if (!book) throw std::runtime_error("no PDF book in front");
        return *book;
    }
    // The page the page view shows, as its number text.
    static std::string shownPage(PageViewController& book) {
        // Returns an empty string when the page view shows no page, as in an empty book. Otherwise
        // the front controller is taken to be a ContentViewController.
        const auto& pages = book.pageView()->viewControllers();
        if (pages.empty()) return "";
        return static_cast<ContentViewController&>(*pages.front()).pageNumber();
    }
    std::size_t sounds() { return t.events("sound").size(); }
};

// Turning past either end returns false and plays nothing. Two real turns give two sounds.
// pageAfterRotation is 2 while page "3" is shown, so it counts from zero.
TEST_F(PdfBook, TurnsStopAtBothEndsAndOnlyRealTurnsPlayTheSound) {
    auto& book = open(3);
    EXPECT_EQ(book.pageCount(), 3);
    EXPECT_EQ(book.pageNumbers(), (std::vector<std::string>{"1", "2", "3"}));
    auto& pages = *book.pageView();
    EXPECT_FALSE(pages.turnBackward());
    EXPECT_EQ(sounds(), 0u);
    EXPECT_TRUE(pages.turnForward());
    EXPECT_TRUE(pages.turnForward());
    EXPECT_EQ(shownPage(book), "3");
    EXPECT_EQ(book.pageAfterRotation(), 2);
    EXPECT_FALSE(pages.turnForward());
    EXPECT_EQ(sounds(), 2u);
    EXPECT_EQ(t.events("sound").front(), "button20.mp3");
    // A turn the user lets fall back plays the sound but keeps the page.
    EXPECT_FALSE(pages.turnBackward(false));
    EXPECT_EQ(shownPage(book), "3");
    EXPECT_EQ(sounds(), 3u);
}

TEST_F(PdfBook, AOnePageBookOffersNoTurn) {
    auto& book = open(1);
    EXPECT_FALSE(book.pageView()->turnForward());
    EXPECT_FALSE(book.pageView()->turnBackward());
    EXPECT_EQ(sounds(), 0u);
}

// A file that is not a readable PDF and a missing file both open as a book with no pages and no
// turns.
TEST_F(PdfBook, WhatIsNoReadablePdfShowsAnEmptyBook) {
    tovimar::test::writeFile(t.env().sandbox().documents() / "books/broken.pdf", "%PDF-1.4 not really");
    for (const char* name : {"broken.pdf", "missing.pdf"}) {
        auto& book = open(0, name);
        EXPECT_EQ(book.pageCount(), 0) << name;
        EXPECT_TRUE(book.pageView()->viewControllers().empty()) << name;
        EXPECT_FALSE(book.pageView()->turnForward()) << name;
        // Closing each book means the next open finds its own book in front.
        book.backButtonClicked();
        t.runUntilIdle();
    }
}

// The flag starts false. A pinch of 2 doubles the page scale, mirrors it to the tiled view and
// sets isPageScrolled, and while it is set turns are silent.
TEST_F(PdfBook, ZoomingInMutesTheTurnsUntilTheZoomIsBackAtOne) {
    t.defaults().setBool(false, "isPageScrolled");
    auto& book = open(3);
    auto& first = static_cast<ContentViewController&>(*book.pageView()->viewControllers().front());
    auto& scroll = *first.scrollView();
    const double scale = scroll._PDFScale;
    ASSERT_TRUE(scroll.pinch(2));
    EXPECT_TRUE(t.defaults().boolForKey("isPageScrolled"));
    EXPECT_DOUBLE_EQ(scroll._PDFScale, scale * 2);
    EXPECT_EQ(scroll.tiledPDFView->myScale, scroll._PDFScale);
    EXPECT_TRUE(book.pageView()->turnForward());
    EXPECT_EQ(sounds(), 0u);
    // Zoomed back to where the page started: the turns sound again.
    auto& second = static_cast<ContentViewController&>(*book.pageView()->viewControllers().front());
    // On the next page, pinching 2 and then 0.5 returns the zoom to 1 and clears the flag, so the
    // following turn makes the first sound of the test.
    ASSERT_TRUE(second.scrollView()->pinch(2));
    EXPECT_TRUE(t.defaults().boolForKey("isPageScrolled"));
    ASSERT_TRUE(second.scrollView()->pinch(0.5));
    EXPECT_FALSE(t.defaults().boolForKey("isPageScrolled"));
    EXPECT_TRUE(book.pageView()->turnForward());
    EXPECT_EQ(sounds(), 1u);
}

// Turning to the last page and then rotating keeps that page in front.
TEST_F(PdfBook, RotationShowsTheSamePageAtTheLandscapeScale) {
    auto& book = open(3);
    book.pageView()->turnForward();
    book.pageView()->turnForward();
    t.env().device().setOrientation(platform::Orientation::LandscapeLeft);
    t.runUntilIdle();
    EXPECT_EQ(shownPage(book), "3");
    auto& page = static_cast<ContentViewController&>(*book.pageView()->viewControllers().front());
    // 667 / 612 is above 0.3: a phone in landscape draws it at 0.4.
    EXPECT_DOUBLE_EQ(page.scrollView()->_PDFScale, 0.4);
    // The title bar is 51 high and the page view starts right below it.
    EXPECT_EQ(book.titleBar()->frame().height(), 51);
    EXPECT_EQ(book.pageView()->view()->frame().y(), 51);
}

// The title comes from the appName default. Back dismisses the book, recorded by its screen name.
TEST_F(PdfBook, TheTitleIsTheAppNameAndBackCloses) {
    t.defaults().setString("Sample Reader", "appName");
    auto& book = open(1);
    EXPECT_EQ(book.titleLabel()->text, "Sample Reader");
    book.backButtonClicked();
    t.runUntilIdle();
    EXPECT_EQ(t.events("dismiss"), std::vector<std::string>{"PageViewController"});
}

// ---- the remote document and the bundle's PDF ----

TEST(RemoteDocument, LoadsWebAndFileAddressesOnlyUnderTheDecodedAppName) {
    // The address sits between the scheme and the first separator, and the last field is the
    // percent-decoded title ("My%20App" becomes "My App"). Only http and https addresses load,
    // kept exactly as given, while javascript and ftp leave the document view without an address.
    struct Case {
        const char* url;
        bool loads;
    } cases[] = {{"https://docs.example/guide.pdf", true},
                 {"http://docs.example/a%20b.pdf", true},
                 {"javascript:alert(1)", false},
                 {"ftp://docs.example/guide.pdf", false}};
    for (const auto& c : cases) {
        TestApp t;
        t.navigate(std::string("epubreaderotheurl:") + c.url + "$$$@@@unused$$$@@@My%20App");
        t.runUntilIdle();
        auto* screen = dynamic_cast<EreaderDriveViewController*>(t.topScreen());
        ASSERT_TRUE(screen) << c.url;
        EXPECT_EQ(screen->titleLabel()->text, "My App");
        EXPECT_EQ(screen->documentView()->currentUrl().empty(), !c.loads) << c.url;
        if (c.loads) {
            EXPECT_EQ(screen->documentView()->currentUrl(), c.url);
        }
    }
}

// 480 picks the _iP4 file, 568 the plain one, and 667 the _iPad one.
TEST(RemoteDocument, InterfaceFileByScreenHeight) {
    EXPECT_EQ(EreaderDriveViewController::interfaceFileForHeight(480), "EreaderDriveViewController_iP4");
    EXPECT_EQ(EreaderDriveViewController::interfaceFileForHeight(568), "EreaderDriveViewController");
    EXPECT_EQ(EreaderDriveViewController::interfaceFileForHeight(667), "EreaderDriveViewController_iPad");
}

// The "pdf:" address presents the screen named "PDF", and its last load names the bundle's PDF
// file.
TEST(BundlePdf, ShowsTheBundlesDocumentWithAFlip) {
    TestApp t;
    t.navigate("pdf:");
    t.runUntilIdle();
    EXPECT_EQ(t.presentedScreens().back(), "PDF");
    auto loads = t.events("load");
    ASSERT_FALSE(loads.empty());
    EXPECT_NE(loads.back().find("ZIVIRI7369[5].pdf"), std::string::npos) << loads.back();
}

}  // namespace
