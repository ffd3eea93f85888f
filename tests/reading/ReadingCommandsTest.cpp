// The reading commands through the router: the unpacking answers, the reader's
// interface files, the bookmark list and its deletions, and newsstand purchases
// as the page hears them.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BookFixtures.h"
#include "platform/core/FileWrites.h"
#include "platform/core/Sandbox.h"
#include "platform/services/Store.h"
#include "reading/DBManager.h"
#include "reading/EpubReaderViewController.h"
#include "support/TestApp.h"

namespace fs = std::filesystem;
using namespace tovimar;
using tovimar::test::TestApp;

namespace {

// The zip at the path is unpacked in place: the archive path becomes a folder that holds
// META-INF/container.xml, and only then is the page told loadLibrary().
TEST(ReadingCommands, UnpackingAnswersLoadLibraryOnceTheBookIsThere) {
    TestApp t;
    fs::path archive = t.env().sandbox().documents() / "Downloads/novel.epub";
    fs::create_directories(archive.parent_path());
    ASSERT_TRUE(tovimar::test::books::writeZip(archive, tovimar::test::books::epubEntries()));
    t.navigate("epubreaderrrr:Downloads/novel.epub");
    EXPECT_EQ(t.pageCalls().back(), "loadLibrary()");
    EXPECT_TRUE(fs::is_regular_file(archive / "META-INF/container.xml"));
}

TEST(ReadingCommands, AnEditionIsUnpackedThenOpenedWhereItWasLeft) {
    TestApp t;
    fs::path archive = t.env().sandbox().documents() / "newStandData/ed7";
    fs::create_directories(archive.parent_path());
    ASSERT_TRUE(tovimar::test::books::writeZip(archive, tovimar::test::books::epubEntries()));
    // The integer stored under the edition's name is its spine index, so 1 reopens the second
    // item, two.xhtml.
    t.defaults().setInteger(1, "ed7");
    // The command carries the archive path and then the edition name, split by "$@$@++".
    t.navigate("epubreaderrrrnewstand:newStandData/ed7$@$@++ed7");
    t.runUntilIdle();
    auto* reader = dynamic_cast<EpubReaderViewController*>(t.topScreen());
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->readsNewsstandEdition());
    EXPECT_EQ(reader->itemIndex(), 1);
    EXPECT_NE(reader->itemPath().find("newStandData/ed7/OEBPS/Text/two.xhtml"), std::string::npos);
}

TEST(ReadingCommands, ReaderInterfaceFilesBySide) {
    struct Case {
        double side;
        bool tablet;
        const char* file;
    } cases[] = {{480, false, "EpubReaderViewController_iP4"},  {667, false, "EpubReaderViewController_ip6"},
                 {736, false, "EpubReaderViewController_ip6P"}, {568, false, "EpubReaderViewController"},
                 {375, false, "EpubReaderViewController"},      {1024, true, "EpubReaderViewController_iPad"},
                 {480, true, "EpubReaderViewController_iPad"}};
    // Phones with a side of 480, 667 or 736 get their own suffix, and other phone sides such as
    // 568 and 375 get the bare name. A tablet gets _iPad at any side.
    for (const auto& c : cases)
        EXPECT_EQ(interfaceFileBySide("EpubReaderViewController", c.side, c.tablet), c.file) << c.side;
    // The arguments are width, height, landscape and tablet. A phone takes the height in portrait
    // and the width in landscape, which is 667 either way; a tablet always takes the height, here
    // 375.
    EXPECT_EQ(interfaceSide(375, 667, false, false), 667);
    EXPECT_EQ(interfaceSide(667, 375, true, false), 667) << "the width in landscape";
    EXPECT_EQ(interfaceSide(667, 375, true, true), 375) << "the height whatever the orientation";
}

// ---- bookmarks ----

TEST(ReadingCommands, TheBookmarkListAndItsDeletions) {
    TestApp t;
    t.navigate("epubdatabase:");
    // With no bookmarks the page gets the function name alone, with no argument list.
    EXPECT_EQ(t.pageCalls().back(), "successBookmark");  // no bookmark: the bare name
    auto& store = DBManager::getSharedInstance();
    // saveData takes the spine index, book name, title and page. The list writes each record as
    // index###name!!!title===page and joins records with $$$, as the next expectation shows.
    ASSERT_TRUE(store.saveData(2, "novel", "Start", 3));
    ASSERT_TRUE(store.saveData(0, "it's", "Quote 'here'", 1));
    t.navigate("epubdatabase:");
    // Values go through the page-call builder, so a quote cannot end the string.
    EXPECT_EQ(t.pageCalls().back(), "successBookmark('2###novel!!!Start===3$$$0###it\\'s!!!Quote \\'here\\'===1')");
    t.clearEvents();
    // Entries after the first, malformed ones skipped, each answered once.
    t.navigate(
        "databasedeletebookmark:novel:page_number:2:current_page_number:3@$@$garbage@$@$"
        "it's:page_number:0:current_page_number:1");
    // Entries are split on "@$@$". The "garbage" entry is skipped and each valid entry is answered
    // once, which leaves the list empty again.
    EXPECT_EQ(callsStartingWith(t, "bookmarks_after_delete()").size(), 2u);
    t.navigate("epubdatabase:");
    EXPECT_EQ(t.pageCalls().back(), "successBookmark");
}

// The entries of one command are deleted in one transaction: the store is
// written as often for three places as for one.
TEST(ReadingCommands, BookmarksDeletedInOneCommandWriteTheStoreOnce) {
    TestApp t;
    auto& store = DBManager::getSharedInstance();
    auto deleting = [&](const std::vector<int>& pages) {
        for (int page : {1, 2, 3, 4}) EXPECT_TRUE(store.saveData(page, "novel", "Mark " + std::to_string(page), 0));
        std::string command = "databasedeletebookmark:";
        for (int page : pages)
            command += (page == pages.front() ? "" : "@$@$") + std::string("novel:page_number:") +
                       std::to_string(page) + ":current_page_number:0";
        t.clearEvents();
        platform::WrittenPlaces::start();
        t.navigate(command);
        const auto written = platform::WrittenPlaces::take();
        platform::WrittenPlaces::stop();
        EXPECT_EQ(callsStartingWith(t, "bookmarks_after_delete()").size(), pages.size());
        return written.contains("Documents/*.db") ? written.at("Documents/*.db").changes : 0;
    };
    const int one = deleting({2});
    EXPECT_EQ(store.findAllDAta(), (std::vector<std::vector<std::string>>{
                                       {"1", "novel", "Mark 1", "0"}, {"3", "novel", "Mark 3", "0"}, {"4", "novel", "Mark 4", "0"}}));
    // This removes the novel's remaining three bookmarks, so the second round starts again from
    // the four.
    ASSERT_TRUE(store.deleteData("novel"));
    const int three = deleting({1, 4, 2});
    EXPECT_EQ(store.findAllDAta(), (std::vector<std::vector<std::string>>{{"3", "novel", "Mark 3", "0"}}));
    EXPECT_GT(one, 0);
    // Deleting three entries writes the store as many times as deleting one.
    EXPECT_EQ(three, one);
}

// ---- newsstand purchases ----

TEST(ReadingCommands, NewsstandOutcomesAsThePageHearsThem) {
    struct Case {
        const char* edition;
        bool known;
        platform::TransactionState outcome;
        std::vector<std::string> calls;
    } cases[] = {
        {"ed7", true, platform::TransactionState::Purchased, {"inappSuccess('ed7')"}},
        {"inAppSignup", true, platform::TransactionState::Purchased, {"signUpPaymentSuccess('inAppSignup')"}},
        {"ed7", true, platform::TransactionState::Failed, {"inappSuccess('decline');"}},
        {"ed7", true, platform::TransactionState::Restored, {"$('.tovimar-loader').hide();"}},
        {"ed7", false, platform::TransactionState::Purchased, {"$('.tovimar-loader').hide();"}},
    };
    // Each case gets a fresh app and a queued store outcome. The product id and the edition are
    // split by "@$$@", and advance(1) lets the purchase finish. A bought edition hears
    // inappSuccess with its name, and inAppSignup hears signUpPaymentSuccess instead. A failure
    // hears 'decline'. A restore or an unknown product only hides the loader, and the unknown
    // product also raises an alert.
    for (const auto& c : cases) {
        TestApp t;
        auto& store = platform::Store::current();
        if (c.known) store.addProduct("com.example.ed");
        store.setNextOutcome(c.outcome);
        t.navigate(std::string("inappnewstand:com.example.ed@$$@") + c.edition);
        t.advance(1);
        std::vector<std::string> heard;
        for (const auto& call : t.pageCalls())
            if (call.starts_with("inapp") || call.starts_with("signUp") || call.starts_with("$('.tovimar"))
                heard.push_back(call);
        EXPECT_EQ(heard, c.calls) << c.edition;
        if (!c.known) {
            EXPECT_EQ(t.events("alert"),
                      std::vector<std::string>{"\"Alert\" | \"Cannot connect to app store\" | [\"Ok\"]"});
        }
    }
}

}  // namespace
