// What the app keeps of its pages' texts on the live engine is budgeted per
// trust: the app's own pages (files of the app's) have web.pageTextBudgetBytes
// of their own, and every other page (a site) as much again, so no outside
// site the user opens can spend what the app's own pages need, and the whole
// stays within twice the budget however many views come and go. A dialog is
// the app's own only when a document of the app's shows it: an outside frame
// in one of the app's pages spends the outside pages' budget.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LiveEngineTest.h"
#include "platform/ui/LiveWebEngine.h"
#include "platform/ui/PageMessages.h"
#include "platform/ui/WebView.h"
#include "support/LoopbackServer.h"

namespace tovimar::test {
namespace {

using namespace platform::ui;
using Texts = std::vector<std::string>;

class LiveTextTrust : public LiveEngineTest {
protected:
    // The texts of view `name` dropped past the budget, as its dropped lines count them (one a second).
    std::size_t droppedTexts(const std::string& name) {
        const std::string head = name + ": ";
        const std::string tail =
            " texts of the page past the 200 bytes of its texts the app keeps (web.pageTextBudgetBytes)";
        std::size_t n = 0;
        for (const auto& line : events("dropped")) {
            EXPECT_TRUE(line.starts_with(head) && line.ends_with(tail)) << line;
            if (line.starts_with(head) && line.ends_with(tail))
                n += std::stoul(line.substr(head.size(), line.size() - head.size() - tail.size()));
        }
        return n;
    }
};

TEST_F(LiveTextTrust, AnOutsideSiteDoesNotSpendWhatTheAppsOwnPagesKeep) {
    // Each line reaches the app as {"kind":"console","text":"line N"}: 34 bytes, so five fit.
    scratch.env().settings().set(kPageTextBudgetBytesKey, "200");
    LoopbackServer outside;
    outside.reply("/", htmlReply("<script>for (var i = 1; i <= 9; ++i) console.log('line ' + i);</script>"));
    const std::string own =
        writePage("www/own.html", "<script>for (var i = 1; i <= 5; ++i) console.log('line ' + i);</script>");
    {
        WebView site(Rect(0, 0, 320, 480));
        site.setIdentifier("site");
        ASSERT_TRUE(load(site, outside.url("/")));
        ASSERT_TRUE(waitFor([&] { return droppedTexts("site") == 4; }));
        settle();
    }
    EXPECT_EQ(events("console").size(), 5u);
    EXPECT_EQ(droppedTexts("site"), 4u);
    scratch.env().recorder().clear();

    // The app's own page keeps its whole budget.
    WebView page(Rect(0, 0, 320, 480));
    page.setIdentifier("page");
    ASSERT_TRUE(load(page, own));
    ASSERT_TRUE(waitFor([&] { return events("console").size() == 5; }));
    settle();
    EXPECT_EQ(events("console"),
              (Texts{"page: line 1", "page: line 2", "page: line 3", "page: line 4", "page: line 5"}));
    EXPECT_EQ(events("dropped"), Texts{});

    // Another outside site in a new view gets nothing more: the outside pages' budget is spent.
    scratch.env().recorder().clear();
    WebView next(Rect(0, 0, 320, 480));
    next.setIdentifier("next");
    ASSERT_TRUE(load(next, outside.url("/")));
    ASSERT_TRUE(waitFor([&] { return droppedTexts("next") == 9; }));
    settle();
    EXPECT_EQ(events("console"), Texts{});
    EXPECT_EQ(droppedTexts("next"), 9u);
}

TEST_F(LiveTextTrust, AnOutsideFramesDialogsInTheAppsPageDoNotSpendWhatItsOwnTextsKeep) {
    // An alert of the frame reaches the app as {"kind":"dialog","dialog":"alert","text":"frame N"}: 51 bytes, so
    // three fit. The frame tries every dialog it can reach, its own child's and its parent's too (refused to it).
    scratch.env().settings().set(kPageTextBudgetBytesKey, "200");
    LoopbackServer outside;
    outside.reply("/frame", htmlReply("<body><script>for (var i = 1; i <= 6; ++i) alert('frame ' + i);"
                                      "confirm('frame 7'); prompt('frame 8');"
                                      "try { parent.alert('frame 9'); } catch (e) {}"
                                      "var child = document.createElement('iframe'); document.body.appendChild(child);"
                                      "child.contentWindow.alert('frame 10');</script></body>"));
    // Once the frame is done, the app's page logs and shows an alert of its own: 113 bytes of its budget.
    const std::string own = writePage("www/own.html", "<iframe src='" + outside.url("/frame") +
                                                          "' onload=\"console.log('own 1'); console.log('own 2');"
                                                          "alert('own');\"></iframe>");
    WebView page(Rect(0, 0, 320, 480));
    page.setIdentifier("page");
    ASSERT_TRUE(load(page, own));
    // Nine dialogs of the frame and three texts of the page's own: each kept or dropped.
    ASSERT_TRUE(waitFor([&] { return events("console").size() + droppedTexts("page") == 12; }));
    settle();
    EXPECT_EQ(events("console"), (Texts{"page: alert: frame 1", "page: alert: frame 2", "page: alert: frame 3",
                                        "page: own 1", "page: own 2", "page: alert: own"}));
    EXPECT_EQ(droppedTexts("page"), 6u);
}

// An outside frame that shows dialogs in bursts (three hundred a timer turn,
// none of its scripts past the limit) spends none of the rate at which the
// app's own page reaches the app: every line and every alert of the page's,
// sent beside the bursts, is kept.
TEST_F(LiveTextTrust, AnOutsideFramesDialogBurstsSpendNoneOfTheRateOfTheAppsPage) {
    LoopbackServer outside;
    outside.reply("/frame", htmlReply("<script>function burst() { for (var i = 0; i < 100; ++i) {"
                                      " alert('frame'); confirm('frame'); prompt('frame'); }"
                                      " setTimeout(burst, 0); } burst();</script>"));
    // The page's own: eight lines and an alert every fifth of a second, ten times, once the frame bursts.
    const std::string own = writePage(
        "www/own.html", "<iframe src='" + outside.url("/frame") +
                            "' onload=\"var n = 0; var t = setInterval(function () { ++n;"
                            " for (var i = 1; i <= 8; ++i) console.log('own ' + n + '.' + i); alert('own ' + n);"
                            " if (n == 10) { clearInterval(t); fetch('" +
                            outside.url("/done") + "'); } }, 200);\"></iframe>");
    WebView page(Rect(0, 0, 320, 480));
    page.setIdentifier("page");
    ASSERT_TRUE(load(page, own));
    ASSERT_TRUE(waitFor([&] { return outside.requestsTo("/done").size() == 1; }));
    page.loadRequest(URLRequest::empty());  // the frame bursts no more
    ASSERT_TRUE(waitFor([&] { return !page.isLoading(); }));
    settle();
    Texts kept;
    for (const auto& line : events("console"))
        if (line.starts_with("page: own") || line.starts_with("page: alert: own")) kept.push_back(line);
    Texts expected;
    for (int n = 1; n <= 10; ++n) {
        for (int i = 1; i <= 8; ++i) expected.push_back("page: own " + std::to_string(n) + "." + std::to_string(i));
        expected.push_back("page: alert: own " + std::to_string(n));
    }
    EXPECT_EQ(kept, expected);
}

}  // namespace
}  // namespace tovimar::test
