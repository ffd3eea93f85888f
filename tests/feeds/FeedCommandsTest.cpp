// The three feed commands in the running app: the screen each presents over
// the main screen, how, and with the values its parse gave (the parses
// themselves are tested as tables in tests/router/FeedLaunchTest.cpp).

#include <gtest/gtest.h>

#include "app/MainViewController.h"
#include "feeds/FBFeedsViewController.h"
#include "feeds/FeedRequests.h"
#include "feeds/RSSViewController.h"
#include "feeds/Youtube/YouTubeViewController.h"
#include "platform/services/Analytics.h"
#include "support/LoopbackServer.h"
#include "support/TestApp.h"

namespace tovimar::test {
namespace {

using namespace platform::ui;

// Each test builds its own TestApp from options(), so the loopback server has to exist before the
// app does; the member below is constructed ahead of each test body.
class FeedCommands : public ::testing::Test {
protected:
    // Both the Graph and YouTube bases point at the loopback server, so any request a screen makes
    // lands there. The stored appName is the title the Facebook test expects.
    TestAppOptions options() {
        TestAppOptions o;
        // Every outside host on loopback (nothing answers there but the server).
        const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
        o.settings[feeds::kGraphUrl] = base;
        o.settings[feeds::kYouTubeUrl] = base;
        o.settings[feeds::kFeedRequestTimeout] = "5";
        o.defaults["appName"] = "Stored Name";
        return o;
    }
    // navigate is expected to return false even when a command opens a screen. The EXPECTs log the
    // url but do not stop the test; the cast gives nullptr when the top screen is of another type,
    // which callers catch with ASSERT_NE.
    template <class Screen>
    Screen* opened(TestApp& t, const std::string& url) {
        EXPECT_FALSE(t.navigate(url)) << url;
        EXPECT_EQ(t.mainScreen().presentedViewController().get(), t.topScreen()) << url;
        return dynamic_cast<Screen*>(t.topScreen());
    }
    LoopbackServer server;
};

TEST_F(FeedCommands, RssFeedPresentsTheListWithItsLaunchOrNothing) {
    TestApp t(options());
    // This launch's parse gives nothing, so no screen is presented and the main screen stays on
    // top.
    EXPECT_FALSE(t.navigate("rssfeed:http%3A%2F%2Ffeed.test&&%23%23%23Name"));
    EXPECT_EQ(t.topScreen(), &t.mainScreen());
    auto* s = opened<RSSViewController>(t, "rssfeed:http%3A%2F%2Ffeed.test%2Fa.xml%23%23%23My%20App");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->nibName(), "RSSViewController");
    EXPECT_EQ(s->launch().feedURL, "http://feed.test/a.xml");
    EXPECT_EQ(s->headingLabel()->text, "My App");
    EXPECT_EQ(s->modalTransitionStyle, ModalTransitionStyle::CoverVertical);
}

TEST_F(FeedCommands, YouTubeVideoCountsTheScreenViewAndFlipsTheScreenIn) {
    TestApp t(options());
    auto& analytics = platform::Analytics::sharedInstance();
    analytics.trackerWithTrackingId("UA-1-1");
    // The fields are split at "&&&&&&": the first gives the video ID "v1" and the last gives the
    // title "My Videos".
    auto* s = opened<YouTubeViewController>(t, "youtubevideo:v1&&&&&&NO&&&&&&v1__a&&&&&&My%20Videos");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(analytics.screenViews(), std::vector<std::string>{"Video Screen"});
    EXPECT_EQ(s->modalTransitionStyle, ModalTransitionStyle::FlipHorizontal);
    EXPECT_EQ(s->nibName(), "YouTubeViewController");
    EXPECT_EQ(s->launch().videoID, "v1");
    EXPECT_EQ(s->header().views.titleLabel->text, "My Videos");
}

TEST_F(FeedCommands, FacebookFeedTakesTheStoredName) {
    TestApp t(options());
    // The address is kept exactly as written, escape included. The title comes from the stored
    // appName, not from the address.
    auto* s = opened<FBFeedsViewController>(t, "facebookfeed:https://www.facebook.com/Corner%20Bakery-123/");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->launch().urlMain, "https://www.facebook.com/Corner%20Bakery-123/");
    EXPECT_EQ(s->header().views.titleLabel->text, "Stored Name");
    EXPECT_EQ(s->modalTransitionStyle, ModalTransitionStyle::CoverVertical);
}

}  // namespace
}  // namespace tovimar::test
