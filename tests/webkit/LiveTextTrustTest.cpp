// What the app keeps of its pages' texts on the live engine is budgeted per
// trust: the app's own pages (files of the app's) have web.pageTextBudgetBytes
// of their own, and every other page (a site) as much again, so no outside
// site the user opens can spend what the app's own pages need, and the whole
// stays within twice the budget however many views come and go.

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

}  // namespace
}  // namespace tovimar::test
