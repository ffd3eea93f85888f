// The feed commands parsed into what their screens are opened with: a command
// URL in, the screen's launch values out, with no app launched.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/CommandUrls.h"
#include "router/FeedCommands.h"

namespace tovimar::test {
namespace {

using router::ParsedCommand;
using Ids = std::vector<std::string>;

TEST(RssFeedLaunch, DecodesSplitsAndEscapesTheAddressAgain) {
    struct Case {
        const char* url;
        std::optional<std::string> feedURL;
        const char* appName;
    };
    const Case cases[] = {
        // Only field 0 counts; its address is escaped again to be a URL.
        {"rssfeed:http%3A%2F%2Ffeed.test%2Fmy%20feed.xml%3Fa%3D1%23%23%23My%20App&&http%3A%2F%2Fother.test",
         "http://feed.test/my%20feed.xml?a=1", "My App"},
        {"rssfeed:feed%3A%2F%2Ffeed.test%2Fa%23%23%23Name%23%23%23more", "feed://feed.test/a", "Name"},
        // An address that stays no URL after escaping (a second "#") leaves none.
        {"rssfeed:http%3A%2F%2Ffeed.test%2Fa%23b%23c%23%23%23Name", std::nullopt, "Name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto parsed = parsedCommand(c.url);
        ASSERT_TRUE(parsed);
        auto launch = router::feeds::parseRssFeed(*parsed);
        ASSERT_TRUE(launch);
        EXPECT_EQ(launch->feedURL, c.feedURL);
        EXPECT_EQ(launch->appName, c.appName);
        EXPECT_EQ(launch->nibName, "RSSViewController");
        EXPECT_TRUE(launch->page.expired()) << "the router gives the list no page";
    }
}

TEST(RssFeedLaunch, WithoutTheSeparatorOrADecodingThereIsNothingToOpen) {
    // The command's shape refuses a field 0 without "###" after decoding.
    EXPECT_FALSE(parsedCommand("rssfeed:http%3A%2F%2Ffeed.test&&%23%23%23Name", false));
    EXPECT_FALSE(parsedCommand("rssfeed:%E0%A4%23%23%23Name", false));
    // The parse refuses the same on its own.
    for (const ParsedCommand& parsed :
         {ParsedCommand{"", {}}, ParsedCommand{"x", {"http://feed.test"}}, ParsedCommand{"x", {"%E0%A4%23%23%23Name"}}})
        EXPECT_FALSE(router::feeds::parseRssFeed(parsed)) << (parsed.fields.empty() ? "" : parsed.fields[0]);
}

TEST(YouTubeVideoLaunch, FillsTheValuesByFieldCount) {
    struct Case {
        std::string payload;
        std::string videoID, appName, autoPlay;
        Ids ids;
        std::string channel, listType, playlist;
    };
    const Case cases[] = {
        {"abc123", "abc123", "abc123", "NO", {}, "", "", ""},
        {"embed/abc123", "embed", "embed/abc123", "NO", {}, "", "", ""},
        // Three fields: field 2 is both the list and the app name.
        {"v1&&&&&&1&&&&&&v1__one,v2__two,v3", "v1", "v1__one,v2__two,v3", "1", {"v1", "v2", "v3"}, "", "", ""},
        {"v1&&&&&&NO&&&&&&v1__a&&&&&&Name", "v1", "Name", "NO", {"v1"}, "", "", ""},
        // Six fields: field 5 is both the playlist and the app name.
        {"v1&&&&&&1&&&&&&v1__a,v2__b&&&&&&UC1&&&&&&channel&&&&&&PL",
         "v1",
         "PL",
         "1",
         {"v1", "v2"},
         "UC1",
         "channel",
         "PL"},
        // Every field as sent, escapes included.
        {"v1/x&&&&&&1&&&&&&v1__a,v2__b&&&&&&my%20term&&&&&&undefined&&&&&&undefined&&&&&&My%20App",
         "v1",
         "My%20App",
         "1",
         {"v1", "v2"},
         "my%20term",
         "undefined",
         "undefined"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        auto parsed = parsedCommand("youtubevideo:" + c.payload);
        ASSERT_TRUE(parsed);
        auto launch = router::feeds::parseYouTubeVideo(*parsed);
        ASSERT_TRUE(launch);
        EXPECT_EQ(launch->videoID, c.videoID);
        EXPECT_EQ(launch->appName, c.appName);
        EXPECT_EQ(launch->openAutoPlay, c.autoPlay);
        EXPECT_EQ(launch->songsIndex, c.ids);
        EXPECT_EQ(launch->channelId, c.channel);
        EXPECT_EQ(launch->listType, c.listType);
        EXPECT_EQ(launch->playlistAPI, c.playlist);
        EXPECT_EQ(launch->nibName, "YouTubeViewController");
    }
}

TEST(YouTubeVideoLaunch, TwoOrFiveFieldsOpenNothing) {
    EXPECT_FALSE(parsedCommand("youtubevideo:a&&&&&&b", false));
    EXPECT_FALSE(parsedCommand("youtubevideo:a&&&&&&b&&&&&&c&&&&&&d&&&&&&e", false));
    EXPECT_FALSE(router::feeds::parseYouTubeVideo(ParsedCommand{}));
}

TEST(FacebookFeedLaunch, TakesTheRawPayloadAndTheStoredName) {
    auto parsed = parsedCommand("facebookfeed:https://www.facebook.com/Corner%20Bakery-123/&&x");
    ASSERT_TRUE(parsed);
    auto launch = router::feeds::parseFacebookFeed(*parsed, "Stored Name");
    EXPECT_EQ(launch.urlMain, "https://www.facebook.com/Corner%20Bakery-123/&&x");
    EXPECT_EQ(launch.appName, "Stored Name");
}

}  // namespace
}  // namespace tovimar::test
