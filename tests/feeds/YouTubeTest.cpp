// The YouTube screen: the queries its list sends (as the loopback server
// standing in for the YouTube Data API receives them), its replies and rows,
// the player's timed steps on the virtual clock, a list whose server is
// silent (the screen and its player go on meanwhile) and a list that cannot
// be had (the user is told why).

#include <optional>

#include <gtest/gtest.h>

#include "FeedAlerts.h"
#include "feeds/FeedRequests.h"
#include "feeds/Youtube/YouTubeQueries.h"
#include "feeds/Youtube/YouTubeTableViewCell.h"
#include "feeds/Youtube/YouTubeViewController.h"
#include "platform/net/Http.h"
#include "support/LoopbackServer.h"
#include "support/MenuTestSupport.h"
#include "support/TestApp.h"

namespace tovimar::test {
namespace {

using namespace platform::ui;
using nlohmann::json;
using platform::media::YouTubePlayerState;

// Builds a reply body shaped like the list's replies: one item per id, each with a snippet holding
// a title, a description, a fixed publish time and a default thumbnail URL. With fromResource the
// id goes under snippet.resourceId.videoId, as in playlist items; otherwise it goes under
// id.videoId, as in search results. nextPageToken is set only for a non-empty token, so the
// default "" makes a last page.
json videos(const std::vector<std::string>& ids, const std::string& token = "", bool fromResource = false) {
    json items = json::array();
    for (const auto& id : ids) {
        json snippet{{"title", "Title " + id},
                     {"description", "About " + id},
                     {"publishedAt", "2015-03-02T10:00:00.000Z"},
                     {"thumbnails", {{"default", {{"url", "http://i.test/" + id + ".jpg"}}}}}};
        json element{{"snippet", snippet}};
        // The two places for the id match what readReply is shown below to accept for each list
        // type.
        if (fromResource)
            element["snippet"]["resourceId"] = {{"videoId", id}};
        else
            element["id"] = {{"videoId", id}};
        items.push_back(element);
    }
    json reply{{"items", items}};
    if (!token.empty()) reply["nextPageToken"] = token;
    return reply;
}

// readReply appends to the entries it is given and returns the reply's next-page token. rowCount
// turns an entry count and a token into the table's row count.
TEST(YouTubeQueries, RepliesKeepTheFiveListsInStepAndCountRows) {
    youtube::Entries e;
    EXPECT_EQ(youtube::readReply(videos({"v00001", "v00002", "v00003", "v00004", "v00005"}, "NEXT").dump(), "channel",
                                 "", e),
              "NEXT");
    // With five entries and the token "NEXT", a sixth row is counted for loading more. An empty
    // token, the one-letter token "N", four entries or no entries add no row.
    EXPECT_EQ(youtube::rowCount(e.size(), "NEXT"), 6);
    EXPECT_EQ(youtube::rowCount(e.size(), ""), 5);
    EXPECT_EQ(youtube::rowCount(e.size(), "N"), 5);
    EXPECT_EQ(youtube::rowCount(4, "NEXT"), 4);
    EXPECT_EQ(youtube::rowCount(0, "NEXT"), 0);

    // This second reply goes into the same entries, after the first five. The item "abcde", the
    // item with no id and the bare number 42 are all left out, so only v00006 and v00007 are
    // added. It has no nextPageToken, so "" comes back.
    json odd = videos({"abcde", "v00006"});
    odd["items"].push_back({{"snippet", {{"title", "no id"}}}});
    odd["items"].push_back({{"id", {{"videoId", "v00007"}}}});  // no snippet: empty texts
    odd["items"].push_back(42);
    EXPECT_EQ(youtube::readReply(odd.dump(), "search", "", e), "");
    EXPECT_EQ(e.videoIdArr, (std::vector<std::string>{"v00001", "v00002", "v00003", "v00004", "v00005", "v00006", "v00007"}));
    // The four text lists grow in step with the ids, to seven each, so any index into videoIdArr
    // is also valid in the others.
    for (auto* list : {&e.dataArr, &e.descArr, &e.dateArr, &e.imgURLArr}) EXPECT_EQ(list->size(), 7u);
    // The item with no snippet still gets a row, with empty texts.
    EXPECT_EQ(e.dataArr.back(), "");

    // Playlist entries name their video in the snippet's resource id.
    youtube::Entries p;
    // With a playlist id, a "user" reply is read from snippet.resourceId. A "playlist" reply that
    // uses id.videoId adds nothing, so only p00001 is kept.
    youtube::readReply(videos({"p00001"}, "", true).dump(), "user", "PL1", p);
    youtube::readReply(videos({"p00002"}, "", false).dump(), "playlist", "PL1", p);
    EXPECT_EQ(p.videoIdArr, std::vector<std::string>{"p00001"});
    // Text that does not parse gives nullopt, which differs from the "" of a last page.
    EXPECT_EQ(youtube::readReply("not json", "channel", "", p), std::nullopt);
    // A body with an error member still yields its nextPageToken.
    EXPECT_EQ(youtube::readReply(R"({"error":{},"nextPageToken":"T2"})", "channel", "", p), "T2");
    // dateText keeps the date before the 'T', and a bare date comes back unchanged.
    EXPECT_EQ(youtube::dateText("2015-03-02T10:00:00.000Z"), "2015-03-02");
    EXPECT_EQ(youtube::dateText("2015-03-02"), "2015-03-02");
}

// One loopback server per test stands in for the API. options() points the app's YouTube URL at
// it, with a key for searches, a key for playlists and a time-out of 5.
class YouTubeScreen : public ::testing::Test {
protected:
    TestAppOptions options() {
        TestAppOptions o;
        o.settings[feeds::kYouTubeUrl] = "http://127.0.0.1:" + std::to_string(api.port());
        o.settings[feeds::kYouTubeSearchKey] = "SEARCHKEY";
        o.settings[feeds::kYouTubePlaylistKey] = "LISTKEY";
        // The time-out is given as text; later tests override it with "10" and "0.5".
        o.settings[feeds::kFeedRequestTimeout] = "5";
        return o;
    }
    void answer(const std::string& path, const json& reply) {
        // Registers a 200 JSON reply for the path. A later call for the same path replaces it, as
        // the next-page steps rely on.
        api.reply(path, ServerReply{200, reply.dump(), "application/json", {}});
    }
    // The screen opened over the main screen, and its list's first page come.
    std::shared_ptr<YouTubeViewController> open(TestApp& t, const std::string& listType, const std::string& channel,
                                                const std::string& playlist = "undefined",
                                                std::vector<std::string> ids = {"a", "b"},
                                                const std::string& video = "zz", const std::string& autoPlay = "1") {
        // present() followed by settleFetches(), so the first page has been applied before the
        // screen is returned.
        auto s = present(t, listType, channel, playlist, std::move(ids), video, autoPlay);
        settleFetches(t);
        return s;
    }
    // The same, its list's page still on its way.
    std::shared_ptr<YouTubeViewController> present(TestApp& t, const std::string& listType,
                                                   const std::string& channel, const std::string& playlist = "undefined",
                                                   std::vector<std::string> ids = {"a", "b"},
                                                   const std::string& video = "zz",
                                                   const std::string& autoPlay = "1") {
        // appName arrives URL-escaped; the next-page test shows the screen keeping and displaying
        // it unescaped.
        YouTubeViewController::Launch launch;
        launch.videoID = video;
        launch.appName = "My%20Videos";
        launch.channelId = channel;
        launch.listType = listType;
        launch.playlistAPI = playlist;
        launch.songsIndex = std::move(ids);
        // "1" turns auto-play on; the row-tap test passes "NO" to turn it off.
        launch.openAutoPlay = autoPlay;
        return presentOverMain(t, std::make_shared<YouTubeViewController>(std::move(launch)));
    }
    // "path?query" of each request the API received.
    std::vector<std::string> received() const {
        std::vector<std::string> out;
        // Path and query are joined with '?', so the cases can compare the whole URI as it was
        // sent.
        for (const auto& r : api.requests()) out.push_back(r.path + "?" + r.query);
        return out;
    }
    LoopbackServer api;
};

// Each case starts a fresh app against the same server. It checks only the requests sent since
// that case began, and the channel the launch holds afterwards.
TEST_F(YouTubeScreen, EachListTypeSendsItsQuery) {
    answer("/youtube/v3/search", videos({}));
    answer("/youtube/v3/playlistItems", videos({}));
    struct Case {
        std::string listType, channel, playlist;
        std::string query;  // none: no request
        std::string channelAfter;
    };
    // A plain name is sent as an escaped q search, and the launch keeps it escaped ("my channel"
    // becomes "my%20channel"). Text that is already escaped is not escaped twice. "UCabc" is sent
    // as a channelId query ordered by date. A user or playlist with a playlist id goes to
    // playlistItems with the playlist key. An empty playlist, or a list type of "undefined" or
    // "other", sends nothing.
    const Case cases[] = {
        {"channel", "my channel", "undefined", "/youtube/v3/search?part=snippet&q=my%20channel&type=video&key=SEARCHKEY",
         "my%20channel"},
        {"channel", "abc%20def", "undefined", "/youtube/v3/search?part=snippet&q=abc%20def&type=video&key=SEARCHKEY",
         "abc%20def"},
        {"channel", "tab\there", "undefined", "/youtube/v3/search?part=snippet&q=tab%09here&type=video&key=SEARCHKEY",
         "tab\there"},
        {"channel", "UCabc", "undefined",
         "/youtube/v3/search?channelId=UCabc&mime=true&maxResult=5&part=snippet&order=date&key=SEARCHKEY", "UCabc"},
        {"search", "a&b", "undefined", "/youtube/v3/search?part=snippet&q=a%26b&type=video&key=SEARCHKEY", "a&b"},
        {"user", "bob", "undefined", "/youtube/v3/search?part=snippet&q=bob&type=video&key=SEARCHKEY", "bob"},
        {"user", "bob", "PL1", "/youtube/v3/playlistItems?part=snippet&maxResults=5&order=date&playlistId=PL1&key=LISTKEY",
         "bob"},
        {"playlist", "x", "PL2", "/youtube/v3/playlistItems?part=snippet&maxResults=5&order=date&playlistId=PL2&key=LISTKEY",
         "x"},
        {"playlist", "x", "", "", "x"},
        {"undefined", "x", "PL2", "", "x"},
        {"other", "x", "PL2", "", "x"},
    };
    for (const auto& c : cases) {
        // The count is taken before the app is built, because the server and its request log
        // outlive each case.
        const std::size_t before = api.requestCount();
        TestApp t(options());
        auto s = open(t, c.listType, c.channel, c.playlist);
        auto all = received();
        std::vector<std::string> now(all.begin() + static_cast<long>(before), all.end());
        EXPECT_EQ(now, c.query.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.query})
            << c.listType << " " << c.channel;
        EXPECT_EQ(s->launch().channelId, c.channelAfter);
        if (!c.query.empty()) {
            // Each request that is sent carries a JSON Content-Type header.
            EXPECT_EQ(api.requests().back().header("Content-Type"), "application/json");
        }
    }
}

// Five entries plus the token "TOKEN 2" give six rows. Row 0 is a full 110-high entry, and row 5
// is a 26-high "more" row.
TEST_F(YouTubeScreen, RowsAndTheNextPage) {
    answer("/youtube/v3/search", videos({"v00001", "v00002", "v00003", "v00004", "v00005"}, "TOKEN 2"));
    TestApp t(options());
    auto s = open(t, "channel", "UCabc");
    auto& table = *s->songsListTableView();
    ASSERT_EQ(table.numberOfRowsInSection(0), 6);
    auto row = std::dynamic_pointer_cast<YouTubeTableViewCell>(table.cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->songNameLabel->text, "Title v00001");
    EXPECT_EQ(row->dateLabel->text, "2015-03-02");
    EXPECT_TRUE(row->loadMoreLabel->hidden());
    EXPECT_EQ(row->songsImageView->imageUrl, "http://i.test/v00001.jpg");
    EXPECT_EQ(table.rectForRowAtIndexPath({0, 0})->height(), 110);
    EXPECT_EQ(table.rectForRowAtIndexPath({0, 5})->height(), 26);
    // The table is scrolled first so that row 5 exists to be fetched.
    table.scrollToRowAtIndexPath({0, 5}, TableViewScrollPosition::Bottom, false);
    auto more = std::dynamic_pointer_cast<YouTubeTableViewCell>(table.cellForRowAtIndexPath({0, 5}));
    ASSERT_NE(more, nullptr);
    // The "more" row uses its own reuse identifier. It shows only the load-more label, with the
    // name hidden and an image of zero height.
    EXPECT_EQ(more->reuseIdentifier(), "moreCell");
    EXPECT_FALSE(more->loadMoreLabel->hidden());
    EXPECT_TRUE(more->songNameLabel->hidden());
    EXPECT_EQ(more->songsImageView->frame().height(), 0);

    // The reply is replaced before the tap, so the second page brings four new ids and no token.
    answer("/youtube/v3/search", videos({"v00006", "v00007", "v00008", "v00009"}));
    ASSERT_TRUE(table.tapRow({0, 5}));
    settleFetches(t);
    // The next-page request puts the escaped pageToken first, followed by the same channel query
    // as the first page.
    EXPECT_EQ(received().back(),
              "/youtube/v3/search?pageToken=TOKEN%202&channelId=UCabc&mime=true&maxResult=5&part=snippet&order=date"
              "&key=SEARCHKEY");
    // 5 + 4 = 9 rows, with no extra row because the second page had no token.
    EXPECT_EQ(table.numberOfRowsInSection(0), 9);
    EXPECT_EQ(s->entries().videoIdArr.at(5), "v00006");
    EXPECT_EQ(s->header().views.titleLabel->text, "My Videos");
    EXPECT_EQ(s->launch().appName, "My Videos");
}

// flag is the index of the launch's video in songsIndex: "zz" at 3. The video is loaded once, only
// one request is sent, and the player gets seven variables.
TEST_F(YouTubeScreen, OpeningFindsTheVideoInThePagesListAndLoadsItOnce) {
    answer("/youtube/v3/search", videos({"v00001", "v00002", "v00003", "v00004", "v00005"}));
    TestApp t(options());
    auto s = open(t, "channel", "UCabc", "undefined", {"i0", "i1", "i2", "zz", "i4", "i5"});
    EXPECT_EQ(s->flag(), 3);
    EXPECT_EQ(s->ytView()->loadCount(), 1);
    EXPECT_EQ(s->ytView()->videoId(), "zz");
    EXPECT_EQ(api.requestCount(), 1u);
    const auto& vars = s->ytView()->playerVariables();
    EXPECT_EQ(vars.size(), 7u);
    EXPECT_EQ(std::get<int>(vars.at("controls")), 1);
    EXPECT_EQ(std::get<int>(vars.at("showinfo")), 0);
    EXPECT_EQ(std::get<int>(vars.at("rel")), 0);
}

// With no list type the flag is 0, even though "zz" sits at index 1.
TEST_F(YouTubeScreen, WithoutAListTheVideoPlaysAtPositionZeroAndNothingIsAsked) {
    TestApp t(options());
    auto s = open(t, "undefined", "x", "undefined", {"a", "zz", "c"});
    EXPECT_EQ(s->flag(), 0);
    EXPECT_EQ(s->ytView()->loadCount(), 2);  // found at 1, then again for the missing list
    EXPECT_EQ(api.requestCount(), 0u);
    TestApp other(options());
    // A songsIndex holding only the video sends no request and leaves the table empty.
    auto single = open(other, "channel", "UCabc", "undefined", {"zz"});
    EXPECT_EQ(api.requestCount(), 0u);
    EXPECT_EQ(single->songsListTableView()->numberOfRowsInSection(0), 0);
}

// Play comes 4 s after opening, and a check at 6 s finds it not playing, so play is called again
// at 8 s. Once Playing is reported, no further play calls come.
TEST_F(YouTubeScreen, PlaysAfterFourSecondsAndAsksAgainUntilItPlays) {
    answer("/youtube/v3/search", videos({"v00001", "v00002"}));
    TestApp t(options());
    auto s = open(t, "channel", "UCabc", "undefined", {"zz", "b"});
    auto player = s->ytView();
    // Advancing 3.9 s and then 0.1 s pins the first play to exactly 4 s.
    t.advance(3.9);
    EXPECT_EQ(player->playCount(), 0);
    t.advance(0.1);
    EXPECT_EQ(player->playCount(), 1);
    EXPECT_EQ(player->playerState(), YouTubePlayerState::Buffering);
    t.advance(4.0);  // checkPlay at 6 s saw no playing; play again at 8 s
    EXPECT_EQ(player->playCount(), 2);
    player->reportState(YouTubePlayerState::Playing);
    t.advance(20);
    EXPECT_EQ(player->playCount(), 2);
}

// The polls named below fall 8.4 s apart (8.4, 16.8, 25.2). Each poll that sees Ended moves to the
// next entry, and the entry is played 4 s after it is loaded.
TEST_F(YouTubeScreen, AnEndedVideoMovesOnUntilTheLastThenStops) {
    answer("/youtube/v3/search", videos({"v00001", "v00002", "v00003", "v00004", "v00005"}));
    TestApp t(options());
    auto s = open(t, "channel", "UCabc", "undefined", {"i0", "i1", "zz", "i3", "i4"});
    auto player = s->ytView();
    ASSERT_EQ(s->flag(), 2);
    t.advance(4.0);
    player->reportState(YouTubePlayerState::Playing);
    t.advance(2.0);  // checkPlay sees it playing: no more asking
    player->reportState(YouTubePlayerState::Ended);
    t.advance(2.4);  // the poll at 8.4 s
    EXPECT_EQ(s->flag(), 3);
    // v00004 is at index 3 of the fetched entries. The next video is taken from the list at the
    // new flag, not from songsIndex.
    EXPECT_EQ(player->videoId(), "v00004");
    const int plays = player->playCount();
    // The new video is played 4 s after the poll loaded it, as at opening.
    t.advance(3.9);
    EXPECT_EQ(player->playCount(), plays);
    t.advance(0.1);
    EXPECT_EQ(player->playCount(), plays + 1);
    player->reportState(YouTubePlayerState::Playing);
    t.advance(2.0);

    // On to the last entry, which plays to its end: then the player stops.
    player->reportState(YouTubePlayerState::Ended);
    t.advance(2.5);  // the poll at 16.8 s
    EXPECT_EQ(s->flag(), 4);
    EXPECT_EQ(player->videoId(), "v00005");
    t.advance(4.0);  // played at 20.8 s
    player->reportState(YouTubePlayerState::Playing);
    t.advance(2.0);  // checkPlay at 22.8 s sees it playing
    player->reportState(YouTubePlayerState::Ended);
    t.advance(4.2);  // the poll at 25.2 s
    // With the flag already on the last of five entries, Ended leaves the player Unstarted instead
    // of moving on.
    EXPECT_EQ(player->playerState(), YouTubePlayerState::Unstarted);
    EXPECT_EQ(s->flag(), 4);
    const int after = player->playCount();
    // Nothing is played again over the next 30 s.
    t.advance(30);
    EXPECT_EQ(player->playCount(), after);
    EXPECT_EQ(player->playerState(), YouTubePlayerState::Unstarted);
}

// The playlist reply puts its ids in the resource id. "zz" is not in {"a","b"}, so nothing is
// loaded at opening, but auto-play sets up one poll.
TEST_F(YouTubeScreen, RowTapsPlayLaterAndAddPollsOnlyWithAutoPlay) {
    answer("/youtube/v3/playlistItems", videos({"p00001", "p00002"}, "", true));
    TestApp t(options());
    auto s = open(t, "playlist", "x", "PL", {"a", "b"}, "zz");
    EXPECT_EQ(s->ytView()->loadCount(), 0);
    EXPECT_EQ(s->pollCount(), 1u);
    ASSERT_TRUE(s->songsListTableView()->tapRow({0, 0}));
    ASSERT_TRUE(s->songsListTableView()->tapRow({0, 1}));
    // Each tap loads that row's video, sets the flag to the row and adds a poll, so there are
    // three polls after two taps. The row is then deselected.
    EXPECT_EQ(s->ytView()->videoId(), "p00002");
    EXPECT_EQ(s->flag(), 1);
    EXPECT_EQ(s->pollCount(), 3u);
    EXPECT_FALSE(s->songsListTableView()->indexPathForSelectedRow().has_value());

    TestApp other(options());
    // With auto-play "NO", nothing plays and no poll is set up. A tap still plays its video 4 s
    // later, but adds no poll.
    auto quiet = open(other, "playlist", "x", "PL", {"a", "b"}, "zz", "NO");
    auto player = quiet->ytView();
    other.advance(10);
    EXPECT_EQ(player->playCount(), 0);
    EXPECT_EQ(quiet->pollCount(), 0u);
    ASSERT_TRUE(quiet->songsListTableView()->tapRow({0, 0}));
    other.advance(4.0);
    EXPECT_EQ(player->playCount(), 1);
    EXPECT_EQ(quiet->pollCount(), 0u);
}

// An Ended video is pending when Back is tapped. Once the screen is gone, its player is Unstarted
// and loads or plays nothing for a minute.
TEST_F(YouTubeScreen, NothingPlaysInTheMinuteAfterClosing) {
    answer("/youtube/v3/search", videos({"v00001", "v00002"}));
    TestApp t(options());
    auto s = open(t, "channel", "UCabc", "undefined", {"zz", "b"});
    // The test keeps its own pointer to the player so the counts can be read after the screen has
    // dropped it.
    auto player = s->ytView();
    ASSERT_TRUE(s->songsListTableView()->tapRow({0, 1}));
    player->reportState(YouTubePlayerState::Ended);
    t.advance(1.0);
    ASSERT_TRUE(s->header().pbackButton->tap());
    t.runUntilIdle();
    EXPECT_EQ(s->ytView(), nullptr);
    EXPECT_EQ(player->playerState(), YouTubePlayerState::Unstarted);
    const int plays = player->playCount(), loads = player->loadCount();
    t.advance(60);
    EXPECT_EQ(player->playCount(), plays);
    EXPECT_EQ(player->loadCount(), loads);
    EXPECT_EQ(t.topScreen(), &t.mainScreen());
}

// The title bar is 45 high when opened. After rotation it is laid out as 375 by 44, with the label
// 2 down and 40 high.
TEST_F(YouTubeScreen, RotationLaysTheBarOutAgain) {
    TestApp t(options());
    auto s = open(t, "undefined", "x");
    EXPECT_EQ(s->header().views.titlebar->frame().height(), 45);
    s->didRotateFromInterfaceOrientation(platform::Orientation::Portrait);
    EXPECT_EQ(s->header().views.titlebar->frame(), Rect(0, 0, 375, 44));
    EXPECT_EQ(s->header().views.titleLabel->frame(), Rect(0, 2, 375, 40));
}

// The list's server is silent: the screen is up at once and the app goes on
// (the player's timed steps, the user's Back); the page that never came asks
// for nothing more, and tells nothing once the screen has gone.
TEST_F(YouTubeScreen, TheScreenAndItsPlayerGoOnWhileTheListIsOnItsWay) {
    // hold keeps the request open at the server. A 10 s time-out outlasts the 4 s play and the
    // Back, so nothing times out during the test's steps.
    api.hold("/youtube/v3/search");
    TestAppOptions o = options();
    o.settings[feeds::kFeedRequestTimeout] = "10";
    TestApp t(o);
    auto s = present(t, "channel", "UCabc", "undefined", {"zz", "b"});
    // Waiting until the held request has reached the server makes the checks below run while it is
    // surely in flight.
    ASSERT_TRUE(api.waitForHeld("/youtube/v3/search", 1));
    EXPECT_EQ(t.topScreen(), s.get()) << "the screen is up while its list is on its way";
    EXPECT_GE(platform::HttpClient::inFlight(), 1u) << "the screen did not wait for the server";
    EXPECT_EQ(s->songsListTableView()->numberOfRowsInSection(0), 0);
    t.advance(4.0);
    EXPECT_EQ(s->ytView()->playCount(), 1) << "the player's steps go on";
    auto player = s->ytView();
    ASSERT_TRUE(s->header().pbackButton->tap());
    t.runUntilIdle();
    EXPECT_EQ(t.topScreen(), &t.mainScreen()) << "the user's Back is answered";
    // A 500 reply is set before the release, so the late answer would raise an alert if the screen
    // still handled it.
    api.reply("/youtube/v3/search", ServerReply{500, "late", "text/plain", {}});
    api.release("/youtube/v3/search");
    settleFetches(t);
    EXPECT_FALSE(t.topAlert()) << "a list the user left tells nothing";
    EXPECT_EQ(player->playCount(), 1);
    t.advance(60);
    settleFetches(t);
    // The failed page is not asked for again.
    EXPECT_EQ(api.requestCount(), 1u) << "the page that never came asks for nothing more";
    EXPECT_FALSE(t.topAlert());
}

// A list that cannot be had leaves the table as it was and tells the user
// which it is: the server could not be reached (nothing came back), or what
// it answered could not be read. The first page as the next.
TEST_F(YouTubeScreen, AListThatCannotBeHadSaysWhy) {
    // Each case uses its own server, with a 0.5 s time-out.
    struct Case {
        const char* name;
        std::optional<ServerReply> reply;  // none: nothing listens
        bool silent;                       // the server holds its reply past the time-out
        std::string alert;                 // "": none
        int rows;                          // the list's rows after
    };
    // Nothing listening and a silent server both give the unreachable alert. A 500, a 403 API
    // error and non-JSON text give the unreadable alert. A one-item list gives one row, and an
    // empty list gives no rows and no alert.
    const std::vector<Case> cases{
        {"nothing listens", std::nullopt, false, kFeedUnreachableAlert, 0},
        {"a silent server", ServerReply{200, "{}", "application/json", {}}, true, kFeedUnreachableAlert, 0},
        {"answered 500", ServerReply{500, "Internal Server Error", "text/plain", {}}, false, kFeedUnreadableAlert, 0},
        {"an error of the API", ServerReply{403, R"({"error":{"code":403}})", "application/json", {}}, false,
         kFeedUnreadableAlert, 0},
        {"not JSON", ServerReply{200, "<html>busy</html>", "text/html", {}}, false, kFeedUnreadableAlert, 0},
        {"a list", ServerReply{200, videos({"v00001"}).dump(), "application/json", {}}, false, "", 1},
        {"an empty list", ServerReply{200, videos({}).dump(), "application/json", {}}, false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        TestAppOptions o = options();
        // With no reply, the URL is one the loopback helper gives for a refused connection.
        o.settings[feeds::kYouTubeUrl] =
            c.reply ? "http://127.0.0.1:" + std::to_string(server.port()) : LoopbackServer::refusedUrl();
        o.settings[feeds::kFeedRequestTimeout] = "0.5";
        // The reply is set before the hold, so the silent case does have an answer, but only after
        // the time-out has passed.
        if (c.reply) server.reply("/youtube/v3/search", *c.reply);
        if (c.silent) server.hold("/youtube/v3/search");
        TestApp t(o);
        auto s = open(t, "channel", "UCabc");
        EXPECT_EQ(t.topScreen(), s.get());
        if (c.alert.empty()) {
            EXPECT_FALSE(t.topAlert());
        } else {
            ASSERT_TRUE(t.topAlert());
            EXPECT_EQ(t.topAlert()->describe(), c.alert);
        }
        EXPECT_EQ(s->songsListTableView()->numberOfRowsInSection(0), c.rows);
        // The held reply is let go only after the time-out alert has been checked.
        if (c.silent) server.release("/youtube/v3/search");
    }

    // The next page: the list stays as it was, and the user is told.
    answer("/youtube/v3/search", videos({"v00001", "v00002", "v00003", "v00004", "v00005"}, "T2"));
    // The fixture's reply of five ids with T2 makes row 5 the "more" row.
    TestApp t(options());
    auto s = open(t, "channel", "UCabc");
    ASSERT_FALSE(t.topAlert());
    // A JSON array instead of a reply object makes the next page unreadable.
    answer("/youtube/v3/search", json::array());
    s->songsListTableView()->scrollToRowAtIndexPath({0, 5}, TableViewScrollPosition::Bottom, false);
    ASSERT_TRUE(s->songsListTableView()->tapRow({0, 5}));
    settleFetches(t);
    ASSERT_TRUE(t.topAlert());
    EXPECT_EQ(t.topAlert()->describe(), kFeedUnreadableAlert);
    // The five entries from the first page are kept unchanged.
    EXPECT_EQ(s->entries().size(), 5u);
}

}  // namespace
}  // namespace tovimar::test
