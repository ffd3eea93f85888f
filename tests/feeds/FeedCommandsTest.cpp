// The three feed commands: what each page command opens and with what.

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
using Ids = std::vector<std::string>;

class FeedCommands : public ::testing::Test {
protected:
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
    template <class Screen>
    Screen* opened(TestApp& t, const std::string& url) {
        EXPECT_FALSE(t.navigate(url)) << url;
        return dynamic_cast<Screen*>(t.topScreen());
    }
    LoopbackServer server;
};

TEST_F(FeedCommands, RssFeedDecodesSplitsAndEscapesTheAddressAgain) {
    TestApp t(options());
    auto* s = opened<RSSViewController>(
        t, "rssfeed:http%3A%2F%2Ffeed.test%2Fmy%20feed.xml%3Fa%3D1%23%23%23My%20App&&http%3A%2F%2Fother.test");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->feedURL, "http://feed.test/my%20feed.xml?a=1");
    EXPECT_EQ(s->appName, "My App");
    EXPECT_EQ(s->nibName(), "RSSViewController");
    EXPECT_TRUE(s->webviewController.expired());
}

TEST_F(FeedCommands, RssFeedWithoutTheSeparatorOpensNothing) {
    TestApp t(options());
    EXPECT_EQ(opened<RSSViewController>(t, "rssfeed:http%3A%2F%2Ffeed.test&&%23%23%23Name"), nullptr);
    EXPECT_EQ(t.topScreen(), &t.mainScreen());
}

TEST_F(FeedCommands, YouTubeVideoFillsThePropertiesByFieldCount) {
    struct Case {
        std::string payload;
        std::string videoID, appName, autoPlay;
        Ids ids;
        std::string channel, listType, playlist;
    };
    const Case cases[] = {
        {"abc123", "abc123", "abc123", "NO", {}, "", "", ""},
        {"embed/abc123", "embed", "embed/abc123", "NO", {}, "", "", ""},
        {"v1&&&&&&1&&&&&&v1__one,v2__two,v3", "v1", "v1__one,v2__two,v3", "1", {"v1", "v2", "v3"}, "", "", ""},
        {"v1&&&&&&NO&&&&&&v1__a&&&&&&Name", "v1", "Name", "NO", {"v1"}, "", "", ""},
        {"v1&&&&&&1&&&&&&v1__a,v2__b&&&&&&UC1&&&&&&channel&&&&&&PL", "v1", "PL", "1", {"v1", "v2"}, "UC1", "channel",
         "PL"},
        {"v1/x&&&&&&1&&&&&&v1__a,v2__b&&&&&&my%20term&&&&&&undefined&&&&&&undefined&&&&&&My%20App", "v1", "My App", "1",
         {"v1", "v2"}, "my%20term", "undefined", "undefined"},
    };
    for (const auto& c : cases) {
        TestApp t(options());
        auto& analytics = platform::Analytics::sharedInstance();
        analytics.trackerWithTrackingId("UA-1-1");
        auto* s = opened<YouTubeViewController>(t, "youtubevideo:" + c.payload);
        ASSERT_NE(s, nullptr) << c.payload;
        EXPECT_EQ(s->videoID, c.videoID) << c.payload;
        EXPECT_EQ(s->appName, c.appName) << c.payload;
        EXPECT_EQ(s->openAutoPlay, c.autoPlay) << c.payload;
        EXPECT_EQ(s->songsIndex, c.ids) << c.payload;
        EXPECT_EQ(s->channelId, c.channel) << c.payload;
        EXPECT_EQ(s->listType, c.listType) << c.payload;
        EXPECT_EQ(s->playlistAPI, c.playlist) << c.payload;
        EXPECT_EQ(s->modalTransitionStyle, ModalTransitionStyle::FlipHorizontal);
        EXPECT_EQ(s->nibName(), "YouTubeViewController");
        EXPECT_EQ(analytics.screenViews(), std::vector<std::string>{"Video Screen"}) << c.payload;
    }
}

TEST_F(FeedCommands, YouTubeVideoWithTwoOrFiveFieldsOpensNothing) {
    TestApp t(options());
    EXPECT_EQ(opened<YouTubeViewController>(t, "youtubevideo:a&&&&&&b"), nullptr);
    EXPECT_EQ(opened<YouTubeViewController>(t, "youtubevideo:a&&&&&&b&&&&&&c&&&&&&d&&&&&&e"), nullptr);
}

TEST_F(FeedCommands, FacebookFeedTakesTheRawPayloadAndTheStoredName) {
    TestApp t(options());
    auto* s = opened<FBFeedsViewController>(t, "facebookfeed:https://www.facebook.com/Corner%20Bakery-123/");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->urlMain, "https://www.facebook.com/Corner%20Bakery-123/");
    EXPECT_EQ(s->appName, "Stored Name");
    EXPECT_EQ(s->modalTransitionStyle, ModalTransitionStyle::CoverVertical);
}

}  // namespace
}  // namespace tovimar::test
