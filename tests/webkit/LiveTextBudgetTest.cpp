// What the app keeps of its pages' texts on the live engine (console lines,
// errors, alerts) has one budget for all its web views: the record keeps what
// a view's page logged for the whole run, after the view is gone, so a page
// shown in a new view each time (an ad banner makes one for every ad) starts
// with what is left, not with a budget of its own.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LiveEngineTest.h"
#include "platform/core/Settings.h"
#include "platform/ui/LiveWebEngine.h"
#include "platform/ui/PageMessages.h"
#include "platform/ui/WebView.h"

namespace tovimar::test {
namespace {

using namespace platform::ui;
using Texts = std::vector<std::string>;

class LiveTextBudget : public LiveEngineTest {};

TEST_F(LiveTextBudget, ANewViewGetsWhatIsLeftOfTheAppsBudgetNotABudgetOfItsOwn) {
    // Each line reaches the app as {"kind":"console","text":"line N"}: 34 bytes, so five fit.
    scratch.env().settings().set(kPageTextBudgetBytesKey, "200");
    const std::string first =
        writePage("www/first.html", "<script>for (var i = 1; i <= 4; ++i) console.log('line ' + i);</script>");
    const std::string next =
        writePage("www/next.html", "<script>console.log('line 5'); console.log('line 6');</script>");
    {
        WebView ad(Rect(0, 0, 320, 50));
        ad.setIdentifier("ad page");
        ASSERT_TRUE(load(ad, first));
        ASSERT_TRUE(waitFor([&] { return events("console").size() == 4; }));
    }
    // The first view is gone; its lines stay in the app's record.
    WebView again(Rect(0, 0, 320, 50));
    again.setIdentifier("ad page");
    ASSERT_TRUE(load(again, next));
    ASSERT_TRUE(waitFor([&] { return !events("dropped").empty() || events("console").size() == 6; }));
    settle();
    EXPECT_EQ(events("console"),
              (Texts{"ad page: line 1", "ad page: line 2", "ad page: line 3", "ad page: line 4", "ad page: line 5"}));
    EXPECT_EQ(events("dropped"), Texts{"ad page: 1 texts of the page past the 200 bytes of its texts the app keeps "
                                       "(web.pageTextBudgetBytes)"});

    // Two views side by side share it too: nothing is left for either.
    WebView left(Rect(0, 0, 160, 50)), right(Rect(160, 0, 160, 50));
    left.setIdentifier("left");
    right.setIdentifier("right");
    ASSERT_TRUE(load(left, next));
    ASSERT_TRUE(load(right, next));
    ASSERT_TRUE(waitFor([&] { return events("dropped").size() == 3; }));
    settle();
    EXPECT_EQ(events("console").size(), 5u);
}

}  // namespace
}  // namespace tovimar::test
