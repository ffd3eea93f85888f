// The page feed: its rules against the Graph API, and the screen opened by
// `facebookfeed` on a loopback server standing in for the Graph API: what it
// lists, what it says when the list cannot be had (its server cannot be
// reached, or its answer cannot be read), and that it waits for nothing.

#include <gtest/gtest.h>

#include "FeedAlerts.h"
#include "feeds/FBCustomTableViewCell.h"
#include "feeds/FBFeedsViewController.h"
#include "feeds/FeedRequests.h"
#include "feeds/PageFeed.h"
#include "platform/net/Http.h"
#include "support/LoopbackServer.h"
#include "support/MenuTestSupport.h"
#include "support/TestApp.h"

namespace tovimar::test {
namespace {

using namespace platform::ui;
using nlohmann::json;

// pageId takes the last path segment, and when that segment holds dashes, only the part after the
// last dash. One trailing slash is passed over, but two leave an empty id. A segment that ends in
// a dash also gives an empty id. A bare word with no slashes is taken whole, and an empty address
// stays empty. For example, "Corner-Bakery-123/" yields "123".
TEST(PageFeedRules, PageIdFromTheAddress) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://www.facebook.com/Corner-Bakery-123/", "123"},
        {"https://www.facebook.com/cornerbakery", "cornerbakery"},
        {"https://www.facebook.com/cornerbakery//", ""},
        {"cornerbakery", "cornerbakery"},
        {"", ""},
        {"https://www.facebook.com/a-b-", ""},
    };
    for (auto [url, id] : cases) EXPECT_EQ(pagefeed::pageId(url), id) << url;
}

// tokenFromReply reads either a form-style reply or a JSON object. In the form case the token runs
// only to the next '=', so "12=34=56" gives "12". The '|' comes back percent-escaped as "%7C". An
// error object, a reply without '=', an empty reply and an empty token after '=' all give nullopt.
TEST(PageFeedRules, TokenReplies) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"access_token=123|abc", "123%7Cabc"},
        {"access_token=12=34=56", "12"},
        {R"({"access_token":"9|x","token_type":"bearer"})", "9%7Cx"},
        {R"({"error":{"message":"bad"}})", std::nullopt},
        {"no equals sign", std::nullopt},
        {"", std::nullopt},
        {"access_token=", std::nullopt},
    };
    for (const auto& [body, token] : cases) EXPECT_EQ(pagefeed::tokenFromReply(body), token) << body;
}

TEST(PageFeedRules, RowCountsOfPagesOfPosts) {
    // Builds n posts that carry only a message, "m0" up to "m(n-1)".
    auto posts = [](int n) {
        json a = json::array();
        for (int i = 0; i < n; ++i) a.push_back({{"message", "m" + std::to_string(i)}});
        return a;
    };
    // A full page of ten posts gets one extra load-more row, so 10 gives 11 and 20 gives 21.
    // Counts that are not multiples of ten (7, 14) get none, and zero posts give zero rows.
    EXPECT_EQ(pagefeed::rowCount(posts(10)), 11);
    EXPECT_EQ(pagefeed::rowCount(posts(7)), 7);
    EXPECT_EQ(pagefeed::rowCount(posts(20)), 21);
    EXPECT_EQ(pagefeed::rowCount(posts(14)), 14);
    EXPECT_EQ(pagefeed::rowCount(posts(0)), 0);
    // A list holding one entry without a message gives no rows at all, not one row.
    EXPECT_EQ(pagefeed::rowCount(json::array({json::object(), {{"message", "x"}}})), 0);
    // An error reply and a reply that is not JSON both read as no posts, so no rows.
    EXPECT_EQ(pagefeed::rowCount(pagefeed::readFeedPage(R"({"error":{}})").posts), 0);
    EXPECT_EQ(pagefeed::rowCount(pagefeed::readFeedPage("not json").posts), 0);
}

TEST(PageFeedRules, PageInformationAndPictures) {
    // likesText puts three spaces between the count and the word, and a page without "likes" reads
    // as 0.
    auto info = pagefeed::readPageInfo(R"({"name":"Bakery","category":"Food","likes":1520})");
    EXPECT_EQ(pagefeed::likesText(info.likes), "1520   likes");
    EXPECT_EQ(pagefeed::likesText(pagefeed::readPageInfo(R"({"name":"B"})").likes), "0   likes");
    // postPicture returns only a string that reads as an address: a numeric string and a number
    // both give nullopt.
    EXPECT_EQ(pagefeed::postPicture({{"picture", "12345"}}), std::nullopt);
    EXPECT_EQ(pagefeed::postPicture({{"picture", "http://p.test/x.jpg"}}), "http://p.test/x.jpg");
    EXPECT_EQ(pagefeed::postPicture({{"picture", 7}}), std::nullopt);
}

TEST(PageFeedRules, AddressesEscapeThePageIdAndKeepTheToken) {
    // The page id is percent-escaped ('/' as %2F, '?' as %3F), but the token passes as given since
    // it arrives escaped. The feed query starts with "?&".
    EXPECT_EQ(pagefeed::feedUrl("https://g.test", "a/b?c", "1%7Cx"),
              "https://g.test/a%2Fb%3Fc/feed?&limit=10&access_token=1%7Cx");
    EXPECT_EQ(pagefeed::pageInfoUrl("https://g.test", "123", "1%7Cx"),
              "https://g.test/123?fields=name,picture,likes,category&access_token=1%7Cx");
    EXPECT_EQ(pagefeed::pictureUrl("https://g.test", "123"), "https://g.test/123/picture?type=normal");
    // A next link is followed only on the Graph base's scheme and host, though its path may
    // differ. http against an https base is refused, as are another host and a host that merely
    // begins with the base host's name.
    EXPECT_TRUE(pagefeed::isFollowableNextLink("https://g.test/v2/123/feed?until=1", "https://g.test"));
    EXPECT_FALSE(pagefeed::isFollowableNextLink("http://g.test/123/feed", "https://g.test"));
    EXPECT_FALSE(pagefeed::isFollowableNextLink("https://evil.test/123/feed", "https://g.test"));
    EXPECT_FALSE(pagefeed::isFollowableNextLink("https://g.test.evil.test/x", "https://g.test"));
}

// Builds a Graph feed reply of `count` posts numbered from `from`. Odd posts get an empty picture
// and even ones an address, so row 0 has a picture and row 1 none. `paging.next` is added only
// when a link is given.
json postsJson(int from, int count, const std::string& next = "") {
    json data = json::array();
    for (int i = from; i < from + count; ++i)
        data.push_back({{"from", {{"name", "Author " + std::to_string(i)}}}, {"message", "Post " + std::to_string(i)},
                        {"picture", i % 2 ? "" : "http://p.test/" + std::to_string(i) + ".jpg"}});
    json reply{{"data", data}};
    if (!next.empty()) reply["paging"] = {{"next", next}};
    return reply;
}

// Whether the alert in front says the feed could not be read.
bool saysTheFeedCouldNotBeRead(TestApp& t) {
    // topAlert is tested before describe so that no alert reads as false rather than dereferencing
    // null.
    return t.topAlert() && t.topAlert()->describe() == kFeedUnreadableAlert;
}

// Whether the alert in front says the feed's server could not be reached.
bool saysTheFeedCouldNotBeReached(TestApp& t) {
    return t.topAlert() && t.topAlert()->describe() == kFeedUnreachableAlert;
}

// Every test builds its TestApp from options() after the fixture's loopback server exists, so the
// Graph URL names a live port.
class PageFeedScreen : public ::testing::Test {
protected:
    TestAppOptions options() {
        TestAppOptions o;
        o.settings[feeds::kGraphUrl] = "http://127.0.0.1:" + std::to_string(graph.port());
        // A time-out long enough for answered requests; the unreachable-server test lowers it to
        // 0.5 to make held requests fail.
        o.settings[feeds::kFeedRequestTimeout] = "5";
        // appName becomes the screen header's title, checked as "Bakery App".
        o.defaults["appName"] = "Bakery App";
        return o;
    }
    void answer(const std::string& path, const std::string& body) {
        // Stubs answered here are always status 200 JSON; cases that need another status or
        // content type call graph.reply directly.
        graph.reply(path, ServerReply{200, body, "application/json", {}});
    }
    // The screen opened, and what it asked answered.
    FBFeedsViewController* open(TestApp& t, const std::string& page = "https://www.facebook.com/Corner-Bakery-123/") {
        // navigate returns false for this command in every test. Fetches are then settled so that
        // every request the screen made is answered before the checks.
        EXPECT_FALSE(t.navigate("facebookfeed:" + page));
        settleFetches(t);
        // The cast yields null when the top screen is some other kind, which each caller asserts
        // against.
        return dynamic_cast<FBFeedsViewController*>(t.topScreen());
    }
    LoopbackServer graph;
};

TEST_F(PageFeedScreen, LoadsTheTokenThePostsAndThePageThenPagesOn) {
    answer("/oauth/access_token", "access_token=55|secret");
    // The first page's next link points at /123/feed2 on the same server, so it passes
    // isFollowableNextLink.
    answer("/123/feed", postsJson(0, 10, graph.url("/123/feed2")).dump());
    answer("/123", R"({"name":"Corner Bakery","category":"Bakery","likes":1520})");
    // Four posts, 10 to 13: 10 + 4 is no multiple of ten, so after the load the list has 14 rows
    // and no load-more row.
    answer("/123/feed2", postsJson(10, 4).dump());
    TestApp t(options());
    auto* s = open(t);
    ASSERT_NE(s, nullptr);
    // at(0) throws, failing the test, if no token request reached the server.
    auto token = graph.requestsTo("/oauth/access_token").at(0);
    EXPECT_EQ(token.query, "client_id=902611340275519&client_secret=3b093292717425a225b6a0649964f97a"
                           "&grant_type=client_credentials");
    EXPECT_EQ(token.header("Content-Type"), "application/json");
    // The token "55|secret" comes back escaped as "55%7Csecret", and the query begins with "&"
    // because feedUrl writes "?&".
    EXPECT_EQ(graph.requestsTo("/123/feed").at(0).query, "&limit=10&access_token=55%7Csecret");
    EXPECT_EQ(graph.requestsTo("/123").at(0).query, "fields=name,picture,likes,category&access_token=55%7Csecret");
    // The request record never shows the secret or the token.
    for (const auto& r : t.requests()) {
        EXPECT_EQ(r.find("3b093292717425a225b6a0649964f97a"), std::string::npos) << r;
        EXPECT_EQ(r.find("55%7Csecret"), std::string::npos) << r;
    }
    EXPECT_EQ(s->nameProfileLabel()->text, "Corner Bakery");
    EXPECT_EQ(s->descProfileLabel()->text, "Bakery");
    EXPECT_EQ(s->likesLabel()->text, "1520   likes");
    EXPECT_EQ(s->header().views.titleLabel->text, "Bakery App");
    // The separator sits at y 123 with height 2, and the table starts right under it at 125.
    EXPECT_EQ(s->separatorLine()->frame(), Rect(0, 123, s->header().VW, 2));
    EXPECT_EQ(s->feedsTableView()->frame().y(), 125);

    auto& table = *s->feedsTableView();
    // Ten posts make a full page, so row 10 is the load-more row.
    ASSERT_EQ(table.numberOfRowsInSection(0), 11);
    auto first = std::dynamic_pointer_cast<FBCustomTableViewCell>(table.cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->nameLabel->text, "Author 0");
    EXPECT_EQ(first->descriptionsLabel->text, "Post 0");
    // Post 0 has a picture and gets a 120-high image; post 1's empty picture collapses the image
    // to height 0.
    EXPECT_EQ(first->imageV->frame().height(), 120);
    EXPECT_EQ(first->imageV->imageUrl, "http://p.test/0.jpg");
    // The profile picture comes from pictureUrl on the Graph base and page id, not from the
    // page-info reply.
    EXPECT_EQ(first->profilePicImgV->imageUrl, graph.url("/123/picture?type=normal"));
    auto second = std::dynamic_pointer_cast<FBCustomTableViewCell>(table.cellForRowAtIndexPath({0, 1}));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->imageV->frame().height(), 0);

    // A post row loads nothing; the load-more row brings the next page.
    ASSERT_TRUE(table.tapRow({0, 0}));
    // A tap on a post row sends no request for the next page.
    EXPECT_EQ(graph.requestsTo("/123/feed2").size(), 0u);
    // Scrolling first makes the load-more cell exist; cellForRowAtIndexPath can give null for rows
    // not on screen.
    table.scrollToRowAtIndexPath({0, 10}, TableViewScrollPosition::Bottom, false);
    auto more = std::dynamic_pointer_cast<FBCustomTableViewCell>(table.cellForRowAtIndexPath({0, 10}));
    ASSERT_NE(more, nullptr);
    EXPECT_FALSE(more->loadMoreLabel->hidden());
    EXPECT_TRUE(more->nameLabel->hidden());
    // The load-more row is 40 high; its post labels are hidden and only its own label shows.
    EXPECT_EQ(table.rectForRowAtIndexPath({0, 10})->height(), 40);
    ASSERT_TRUE(table.tapRow({0, 10}));
    settleFetches(t);
    // The load-more row gives way to the four new posts: 10 + 4 = 14.
    EXPECT_EQ(table.numberOfRowsInSection(0), 14);
    EXPECT_FALSE(table.indexPathForSelectedRow().has_value());
    // dataArr keeps the raw posts in order, so index 13 is the last post of the second page.
    EXPECT_EQ(s->dataArr().at(13)["message"], "Post 13");
}

TEST_F(PageFeedScreen, ANextLinkOffTheGraphHostIsNotFollowed) {
    LoopbackServer elsewhere;
    answer("/oauth/access_token", "access_token=55|secret");
    // The next link points at a second server, so it does not match the Graph base.
    answer("/123/feed", postsJson(0, 10, elsewhere.url("/steal")).dump());
    // An empty page-info object still fills the likes label, as "0   likes".
    answer("/123", "{}");
    TestApp t(options());
    auto* s = open(t);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->likesLabel()->text, "0   likes");
    s->feedsTableView()->scrollToRowAtIndexPath({0, 10}, TableViewScrollPosition::Bottom, false);
    ASSERT_TRUE(s->feedsTableView()->tapRow({0, 10}));
    // The second server gets no request, and the list keeps its 11 rows.
    EXPECT_EQ(elsewhere.requestCount(), 0u);
    EXPECT_EQ(s->feedsTableView()->numberOfRowsInSection(0), 11);
}

TEST_F(PageFeedScreen, NoTokenOrNoPageIdLeavesAnEmptyListAndSaysSo) {
    // In the first case the token reply "{}" holds no token, though the page id "123" is fine. In
    // the second a token "1" comes, but "bakery//" yields an empty id. Either way only the token
    // is asked for.
    for (const auto& [tokenReply, page] :
         std::vector<std::pair<std::string, std::string>>{{"{}", "https://www.facebook.com/x-123"},
                                                          {"access_token=1", "https://www.facebook.com/bakery//"}}) {
        // graph outlives each TestApp, so this reply replaces the previous case's on the same
        // path.
        graph.reply("/oauth/access_token", ServerReply{200, tokenReply, "text/plain", {}});
        // The count is taken per case because the server's total keeps growing across iterations.
        const std::size_t before = graph.requestCount();
        TestApp t(options());
        auto* s = open(t, page);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->feedsTableView()->numberOfRowsInSection(0), 0);
        EXPECT_EQ(graph.requestCount(), before + 1) << "only the token is asked for";
        EXPECT_TRUE(saysTheFeedCouldNotBeRead(t)) << tokenReply << " " << page;
    }
}

// The first page of posts cannot be read, whatever the cause: the list stays
// empty and the user is told, as the RSS list tells it. A page without posts
// is no failure.
TEST_F(PageFeedScreen, AFirstPageThatCannotBeReadSaysSoWhateverTheCause) {
    struct Case {
        const char* name;
        ServerReply reply;
        bool unreadable;
    };
    // 300 nested arrays inside "data", the reply the case below names as past the depth limit.
    const std::string nested = "{\"data\":" + std::string(300, '[') + std::string(300, ']') + "}";
    const std::vector<Case> cases{
        {"nested past the depth limit", {200, nested, "application/json", {}}, true},
        {"answered 500", {500, "Internal Server Error", "text/plain", {}}, true},
        {"an error of the Graph API", {400, R"({"error":{"message":"Unsupported get request"}})", "application/json", {}}, true},
        {"not JSON", {200, "<html>busy</html>", "text/html", {}}, true},
        {"no list of posts", {200, R"({"data":{"message":"one"}})", "application/json", {}}, true},
        {"no posts", {200, R"({"data":[]})", "application/json", {}}, false},
    };
    answer("/oauth/access_token", "access_token=55|secret");
    // The page info is answered well in every case, so the header must fill even when the feed
    // fails.
    answer("/123", R"({"name":"Corner Bakery","category":"Bakery","likes":1520})");
    for (const Case& c : cases) {
        // Each case swaps the feed reply and starts a fresh TestApp against the same server.
        graph.reply("/123/feed", c.reply);
        TestApp t(options());
        auto* s = open(t);
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(s->feedsTableView()->numberOfRowsInSection(0), 0) << c.name;
        EXPECT_EQ(s->nameProfileLabel()->text, "Corner Bakery") << c.name << ": the page's header still shows";
        EXPECT_EQ(saysTheFeedCouldNotBeRead(t), c.unreadable) << c.name;
    }
}

// No Graph API at all (nothing listens), or one that keeps silent until the
// time-out: the token cannot be had, and the user is told that the feed's
// server could not be reached, not that its answer could not be read. The
// same for the first page and the next.
TEST_F(PageFeedScreen, AServerThatCannotBeReachedIsSaidSo) {
    {
        TestAppOptions o = options();
        // refusedUrl gives an address where nothing listens, so the token request itself fails to
        // connect.
        o.settings[feeds::kGraphUrl] = LoopbackServer::refusedUrl();
        TestApp t(o);
        auto* s = open(t);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->feedsTableView()->numberOfRowsInSection(0), 0);
        EXPECT_TRUE(saysTheFeedCouldNotBeReached(t)) << "nothing listens";
    }
    // The remaining cases answer every path; the one under test is held on top of that.
    answer("/oauth/access_token", "access_token=55|secret");
    answer("/123", "{}");
    answer("/123/feed", postsJson(0, 10, graph.url("/123/feed2")).dump());
    struct Case {
        const char* silent;  // the request the server holds past the time-out
        bool nextPage;       // it is the next page's: the first one came, and the user asks for more
    };
    const Case cases[] = {{"/oauth/access_token", false}, {"/123/feed", false}, {"/123/feed2", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.silent);
        // The held request gets no answer until release, so the 0.5 time-out ends it. It is
        // released at the end of each case so that the following case's request to that path is
        // answered.
        graph.hold(c.silent);
        TestAppOptions o = options();
        o.settings[feeds::kFeedRequestTimeout] = "0.5";
        TestApp t(o);
        auto* s = open(t);
        ASSERT_NE(s, nullptr);
        // In the next-page case the first page came, so no alert shows yet. After the failed next
        // page the list keeps its 11 rows.
        if (c.nextPage) {
            EXPECT_FALSE(t.topAlert());
            s->feedsTableView()->scrollToRowAtIndexPath({0, 10}, TableViewScrollPosition::Bottom, false);
            ASSERT_TRUE(s->feedsTableView()->tapRow({0, 10}));
            settleFetches(t);
            EXPECT_EQ(s->feedsTableView()->numberOfRowsInSection(0), 11);
        } else {
            EXPECT_EQ(s->feedsTableView()->numberOfRowsInSection(0), 0);
        }
        EXPECT_TRUE(saysTheFeedCouldNotBeReached(t));
        graph.release(c.silent);
    }
}

// The screen is up at once and answers the user while its server is silent;
// what comes after the user left it tells nothing.
TEST_F(PageFeedScreen, TheScreenGoesOnWhileTheTokenIsOnItsWay) {
    // The token request is held so that the screen can be checked while it is still outstanding.
    graph.hold("/oauth/access_token");
    TestAppOptions o = options();
    o.settings[feeds::kFeedRequestTimeout] = "10";
    TestApp t(o);
    // Unlike open(), fetches are not settled here, so the checks run while the token is pending.
    EXPECT_FALSE(t.navigate("facebookfeed:https://www.facebook.com/Corner-Bakery-123/"));
    // This waits until the server holds one token request, proving the request really left.
    ASSERT_TRUE(graph.waitForHeld("/oauth/access_token", 1));
    auto* s = dynamic_cast<FBFeedsViewController*>(t.topScreen());
    ASSERT_NE(s, nullptr) << "the screen is up while the token is on its way";
    EXPECT_GE(platform::HttpClient::inFlight(), 1u) << "the screen did not wait for the server";
    // Back is tapped while the token is pending, and runUntilIdle lets the navigation finish.
    ASSERT_TRUE(s->header().pbackButton->tap());
    t.runUntilIdle();
    EXPECT_EQ(t.topScreen(), &t.mainScreen()) << "the user's Back is answered";
    // The token is answered only after the user left. The closed screen then raises no alert and
    // asks for no feed.
    graph.release("/oauth/access_token");
    settleFetches(t);
    EXPECT_FALSE(t.topAlert());
    EXPECT_EQ(graph.requestsTo("/123/feed").size(), 0u) << "a screen the user left asks nothing more";
}

// A next page that cannot be read, or that leads off the Graph API, leaves
// the list as it was and says so.
TEST_F(PageFeedScreen, ANextPageThatCannotBeReadLeavesTheListAndSaysSo) {
    LoopbackServer elsewhere;
    answer("/oauth/access_token", "access_token=55|secret");
    answer("/123", "{}");
    // First a next link on the Graph server whose page answers 500, then one on another server
    // that must never be contacted.
    for (const std::string& next : {graph.url("/123/feed2"), elsewhere.url("/steal")}) {
        answer("/123/feed", postsJson(0, 10, next).dump());
        // Set on each pass; only the first pass's next link reaches this path.
        graph.reply("/123/feed2", ServerReply{500, "Internal Server Error", "text/plain", {}});
        TestApp t(options());
        auto* s = open(t);
        ASSERT_NE(s, nullptr);
        // The first page loaded without an alert, so the alert checked after the tap comes from
        // the next page.
        EXPECT_FALSE(saysTheFeedCouldNotBeRead(t)) << next;
        s->feedsTableView()->scrollToRowAtIndexPath({0, 10}, TableViewScrollPosition::Bottom, false);
        ASSERT_TRUE(s->feedsTableView()->tapRow({0, 10}));
        settleFetches(t);
        // The failed next page leaves the 11 rows as they were and raises the unreadable alert.
        EXPECT_EQ(s->feedsTableView()->numberOfRowsInSection(0), 11) << next;
        EXPECT_TRUE(saysTheFeedCouldNotBeRead(t)) << next;
    }
    EXPECT_EQ(elsewhere.requestCount(), 0u);
}

}  // namespace
}  // namespace tovimar::test
