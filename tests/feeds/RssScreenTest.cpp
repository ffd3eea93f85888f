// The RSS list and its article screen, opened by `rssfeed` on feeds served by
// a loopback server; and the list's rules (thumbnail, layout, order).

#include <gtest/gtest.h>

#include "FeedAlerts.h"
#include "feeds/CustomTableViewCell.h"
#include "feeds/DetailRSSViewController.h"
#include "feeds/RSSRules.h"
#include "feeds/RSSViewController.h"
#include "platform/net/Url.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationController.h"
#include "support/LoopbackServer.h"
#include "support/MenuTestSupport.h"
#include "support/TestApp.h"

namespace tovimar::test {
namespace {

using namespace platform::ui;
using Rows = std::vector<std::string>;

// Wraps raw item markup in an RSS 2.0 channel that declares the content namespace, so items may
// use content:encoded.
std::string rss(const std::string& items, const std::string& title = "Feed title") {
    return R"(<?xml version="1.0"?><rss version="2.0" xmlns:content="http://purl.org/rss/1.0/modules/content/">)"
           "<channel><title>" + title + "</title>" + items + "</channel></rss>";
}

class RssScreen : public ::testing::Test {
protected:
    // Replaces whatever /feed.xml served before; later calls switch the feed for a refresh.
    void serve(const std::string& body) { server.reply("/feed.xml", ServerReply{200, body, "application/rss+xml", {}}); }
    std::string command(const std::string& address, const std::string& name = "My App") {
        // The address and app name are joined with "###" and escaped as one component. The name
        // becomes the list's heading.
        return "rssfeed:" + platform::percentEscapeComponent(address + "###" + name);
    }
    RSSViewController* open(TestApp& t, const std::string& address = "") {
        // An empty address stands for this server's /feed.xml.
        EXPECT_FALSE(t.navigate(command(address.empty() ? server.url("/feed.xml") : address)));
        settleFetches(t);
        return dynamic_cast<RSSViewController*>(t.topScreen());
    }
    // Each row as "title | second line" from the cell shown.
    static Rows rows(RSSViewController& s) {
        Rows out;
        for (int r = 0; r < s.tableView()->numberOfRowsInSection(0); ++r) {
            auto cell = std::dynamic_pointer_cast<CustomTableViewCell>(s.tableView()->cellForRowAtIndexPath({0, r}));
            // A null cell is recorded as "(off screen)" rather than failing, so the row count
            // still shows in the result.
            if (!cell) {
                out.push_back("(off screen)");
            } else if (cell->textOnly) {
                const auto& subs = cell->contentView()->subviews();
                out.push_back(dynamic_cast<Label&>(*subs.at(0)).text + " | " + dynamic_cast<Label&>(*subs.at(1)).text);
            } else {
                out.push_back(cell->_descLabel->text + " | " + cell->_dateLabel->text);
            }
        }
        return out;
    }
    LoopbackServer server;
};

TEST_F(RssScreen, ListsNewestFirstWithTheStandInTextsAndStopsTheSpinner) {
    // Rows: Older dated 1 March, an item with only a link, and Newer dated 3 March. The
    // description is escaped twice, so after XML decoding, tag stripping and entity decoding it
    // reads "Hello & bye".
    serve(rss("<item><title>Older</title><pubDate>Sun, 01 Mar 2015 10:00:00 GMT</pubDate>"
              "<description>&lt;p&gt;Hello &amp;amp; bye&lt;/p&gt;</description></item>"
              "<item><link>http://site.test/x</link></item>"
              "<item><title>Newer</title><pubDate>Tue, 03 Mar 2015 10:00:00 GMT</pubDate><description>N</description></item>"));
    TestApp t;
    auto* s = open(t);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->headingLabel()->text, "My App");
    EXPECT_EQ(s->screenTitle(), "Feed title");
    EXPECT_FALSE(s->spinner()->isAnimating());
    EXPECT_EQ(rows(*s), (Rows{"Newer | 3/3/15, 10:00 AM: N", "Older | 3/1/15, 10:00 AM: Hello & bye",
                              "[No Title] | [No Summary]"}));
    // The feed request carries the User-Agent "FeedParser".
    EXPECT_EQ(server.requestsTo("/feed.xml").at(0).header("User-Agent"), "FeedParser");
}

TEST_F(RssScreen, AFeedBrokenAfterThreeItemsListsThemAndSaysSo) {
    // The fourth item breaks off mid-title; the three complete items are still listed and the
    // alert is raised too.
    serve(rss("<item><title>1</title></item><item><title>2</title></item><item><title>3</title></item><item><title>4"));
    TestApp t;
    auto* s = open(t);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(rows(*s).size(), 3u);
    ASSERT_NE(t.topAlert(), nullptr);
    EXPECT_EQ(t.topAlert()->describe(), kFeedUnreadableAlert);
    EXPECT_FALSE(s->spinner()->isAnimating());
}

// A feed that cannot be read, whatever the cause, leaves an empty list and
// says so the same way: its server answered badly (an error status, an answer
// past feeds.maxBytes), its address is no web address, or what came is no
// feed or breaks off before its first item.
TEST_F(RssScreen, AFeedThatCannotBeReadSaysSoWhateverTheCause) {
    server.reply("/missing", ServerReply{404, "not found", "text/plain", {}});
    server.reply("/broken", ServerReply{500, "Internal Server Error", "text/plain", {}});
    // 4096 spaces before the item push the body past the 4096-byte limit set below.
    server.reply("/large.xml", ServerReply{200, rss(std::string(4096, ' ') + "<item><title>A</title></item>"),
                                           "application/rss+xml", {}});
    struct Case {
        std::string address;
        std::string body;  // served at /feed.xml when the address is empty
    };
    const std::vector<Case> cases{
        {server.url("/missing"), ""},
        {server.url("/broken"), ""},
        {server.url("/large.xml"), ""},
        {"javascript:alert(1)", ""},
        {"", "<html><body>Not a feed</body></html>"},
        {"", "<rss><channel><item><title>cut"},
        {"", "plain text"},
    };
    for (const Case& c : cases) {
        // Labels each failure message with the address, or with the body when the feed is served
        // at /feed.xml.
        const std::string what = c.address.empty() ? c.body : c.address;
        if (c.address.empty()) serve(c.body);
        TestAppOptions o;
        o.settings[platform::FeedParser::kMaxBytesKey] = "4096";
        TestApp t(o);
        auto* s = open(t, c.address);
        ASSERT_NE(s, nullptr) << what;
        // On any read failure the title becomes "Failed".
        EXPECT_EQ(s->screenTitle(), "Failed") << what;
        EXPECT_EQ(s->tableView()->numberOfRowsInSection(0), 0) << what;
        ASSERT_NE(t.topAlert(), nullptr) << what;
        EXPECT_EQ(t.topAlert()->describe(), kFeedUnreadableAlert) << what;
        EXPECT_FALSE(s->spinner()->isAnimating()) << what;
    }
}

// A feed whose server cannot be reached (nothing listens, or it keeps silent
// until the time-out) is said to be one that could not be reached, not one
// that could not be read: nothing was read.
TEST_F(RssScreen, AFeedThatCannotBeReachedIsSaidSo) {
    // /silent.xml stays held for the whole loop and is released only after both cases.
    server.hold("/silent.xml");
    for (const std::string& address : {LoopbackServer::refusedUrl("/feed"), server.url("/silent.xml")}) {
        TestAppOptions o;
        // With a 0.5 time-out the held request fails quickly; the refused address fails at once.
        o.settings[platform::FeedParser::kTimeoutKey] = "0.5";
        TestApp t(o);
        auto* s = open(t, address);
        ASSERT_NE(s, nullptr) << address;
        EXPECT_EQ(s->tableView()->numberOfRowsInSection(0), 0) << address;
        ASSERT_NE(t.topAlert(), nullptr) << address;
        EXPECT_EQ(t.topAlert()->describe(), kFeedUnreachableAlert) << address;
        EXPECT_FALSE(s->spinner()->isAnimating()) << address;
    }
    server.release("/silent.xml");
}

TEST_F(RssScreen, RefreshDuringAHeldDownloadShowsTheEmptiedListThenTheNewOne) {
    serve(rss("<item><title>A</title></item><item><title>B</title></item>"));
    // Only the first request to /feed.xml is held, so the refresh's request is answered while the
    // first one waits.
    server.holdFirst("/feed.xml", 1);
    TestApp t;
    ASSERT_FALSE(t.navigate(command(server.url("/feed.xml"))));
    ASSERT_TRUE(server.waitForHeld("/feed.xml", 1));
    auto* s = dynamic_cast<RSSViewController*>(t.topScreen());
    ASSERT_NE(s, nullptr);
    // Refreshing while held empties the list at once, dims it to 0.3 and stops touches.
    ASSERT_TRUE(s->navigationItem().rightBarButtonItem->tap());
    EXPECT_EQ(s->screenTitle(), "Refreshing...");
    EXPECT_EQ(s->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_DOUBLE_EQ(s->tableView()->alpha(), 0.3);
    EXPECT_FALSE(s->tableView()->userInteractionEnabled());
    settleFetches(t);
    // Once the refresh's answer arrives, the rows show with full opacity and touches return.
    EXPECT_EQ(rows(*s), (Rows{"A | [No Summary]", "B | [No Summary]"}));
    EXPECT_DOUBLE_EQ(s->tableView()->alpha(), 1.0);
    EXPECT_TRUE(s->tableView()->userInteractionEnabled());
    // The held first download is let go after the list is already shown.
    server.release("/feed.xml");
}

TEST_F(RssScreen, RowsTakeTheThumbnailTheNibLayoutOrTheTextOnlyLayout) {
    // Rows: Pic has an img in content:encoded (a class before src is accepted), Burner's img is on
    // a FeedBurner host and so is refused, and Plain has no content at all.
    serve(rss("<item><title>Pic</title><pubDate>Tue, 03 Mar 2015 10:00:00 GMT</pubDate>"
              "<content:encoded><![CDATA[<p><img class=\"x\" src=\"" + server.url("/a.png") + "\"></p>]]></content:encoded>"
              "<description>d</description></item>"
              "<item><title>Burner</title><pubDate>Mon, 02 Mar 2015 10:00:00 GMT</pubDate>"
              "<content:encoded><![CDATA[<img src=\"http://FeedBurner.test/t.gif\">]]></content:encoded>"
              "<description>d</description></item>"
              "<item><title>Plain</title><pubDate>Sun, 01 Mar 2015 10:00:00 GMT</pubDate><description>d</description></item>"));
    // The picture is served so that Pic's thumbnail address can load.
    servePicture(server, "/a.png");
    TestApp t;
    auto* s = open(t);
    ASSERT_NE(s, nullptr);
    auto cell = [&](int r) {
        return std::dynamic_pointer_cast<CustomTableViewCell>(s->tableView()->cellForRowAtIndexPath({0, r}));
    };
    // On this 375-wide screen the picture layout uses the "~i6" nib.
    EXPECT_EQ(cell(0)->nibName(), "CustomTableViewCell~i6");
    EXPECT_EQ(cell(0)->_imgView->imageUrl, server.url("/a.png"));
    // A refused thumbnail keeps the picture layout with no image address; only a row without any
    // img becomes text-only, with a border of 2.
    EXPECT_FALSE(cell(1)->textOnly);
    EXPECT_TRUE(cell(1)->_imgView->imageUrl.empty());
    EXPECT_TRUE(cell(2)->textOnly);
    EXPECT_EQ(cell(2)->contentView()->layer().borderWidth, 2);

    // Refreshed with the order turned round, the text-only cell is rebuilt for a picture row.
    serve(rss("<item><title>Pic</title><pubDate>Sun, 01 Mar 2015 10:00:00 GMT</pubDate>"
              "<description>d</description>"
              "<content:encoded><![CDATA[<img src=\"" + server.url("/a.png") + "\">]]></content:encoded></item>"
              "<item><title>Plain</title><pubDate>Tue, 03 Mar 2015 10:00:00 GMT</pubDate></item>"));
    // With the dates swapped, Plain is row 0 and Pic row 1. Row 1's cell was text-only before, so
    // it is rebuilt and loses the border.
    s->refresh();
    settleFetches(t);
    EXPECT_TRUE(cell(0)->textOnly);
    EXPECT_FALSE(cell(1)->textOnly);
    EXPECT_EQ(cell(1)->_descLabel->text, "Pic");
    EXPECT_EQ(cell(1)->contentView()->layer().borderWidth, 0);
}

TEST_F(RssScreen, ATapOpensOnlyWebLinksInTheArticle) {
    // Sorted by date: Web (row 0), Script with a javascript: link (row 1), and None without a link
    // (row 2).
    serve(rss("<item><title>Web</title><link>" + server.url("/story") +
              "</link><pubDate>Tue, 03 Mar 2015 10:00:00 GMT</pubDate></item>"
              "<item><title>Script</title><link>javascript:alert(1)</link><pubDate>Mon, 02 Mar 2015 10:00:00 GMT</pubDate></item>"
              "<item><title>None</title><pubDate>Sun, 01 Mar 2015 10:00:00 GMT</pubDate></item>"));
    server.reply("/story", ServerReply{200, "<html>story</html>", "text/html", {}});
    TestApp t;
    auto* s = open(t);
    ASSERT_NE(s, nullptr);
    for (int row : {1, 2}) {
        // Rows without a web link stay on the list and leave no row selected.
        ASSERT_TRUE(s->tableView()->tapRow({0, row}));
        t.runUntilIdle();
        EXPECT_EQ(t.topScreen(), s);
        EXPECT_FALSE(s->tableView()->indexPathForSelectedRow().has_value());
    }
    ASSERT_TRUE(s->tableView()->tapRow({0, 0}));
    t.runUntilIdle();
    auto* article = dynamic_cast<DetailRSSViewController*>(t.topScreen());
    ASSERT_NE(article, nullptr);
    EXPECT_EQ(article->launch().feedURL, server.url("/story"));
    EXPECT_EQ(article->headingLabel()->text, "My App");
    EXPECT_EQ(article->launch().headerStr, "Web");
    EXPECT_EQ(article->summaryString(), "[No Summary]");
    EXPECT_TRUE(article->dateString().has_value());
    EXPECT_TRUE(article->webView()->scalesPageToFit);
    ASSERT_TRUE(article->backbtn()->tap());
    t.runUntilIdle();
    EXPECT_EQ(t.topScreen(), s);
    // Back with no main-screen reference closes the list and tells the page nothing.
    t.clearEvents();
    ASSERT_TRUE(s->backBtn()->tap());
    t.runUntilIdle();
    EXPECT_EQ(t.topScreen(), &t.mainScreen());
    EXPECT_EQ(screenPageCalls(t), std::vector<std::string>{});
}

// The article's spinner follows its web view: a load cut short by a newer one
// (the cancelled error) leaves it to the newer load; any other failure stops it.
TEST_F(RssScreen, TheArticlesSpinnerStopsOnAFailureButNotOnALoadCutShort) {
    serve(rss("<item><title>Web</title><link>" + server.url("/story") +
              "</link><pubDate>Tue, 03 Mar 2015 10:00:00 GMT</pubDate></item>"));
    server.reply("/story", ServerReply{200, "<html>story</html>", "text/html", {}});
    TestApp t;
    auto* s = open(t);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->tableView()->tapRow({0, 0}));
    t.runUntilIdle();
    auto* article = dynamic_cast<DetailRSSViewController*>(t.topScreen());
    ASSERT_NE(article, nullptr);
    WebView& web = *article->webView();
    // Starting the load starts the spinner, so the first failure's effect on it can be seen.
    article->webViewDidStartLoad(web);
    article->webViewDidFailLoadWithError(web, Error{"", url_error::Cancelled, "cancelled", server.url("/story")});
    EXPECT_TRUE(article->spinner()->isAnimating());
    // A time-out is a real failure and stops the spinner.
    article->webViewDidFailLoadWithError(web, Error{"", url_error::TimedOut, "timed out", server.url("/story")});
    EXPECT_FALSE(article->spinner()->isAnimating());
}

TEST_F(RssScreen, RightToLeftMirrorsBackOnceAndTheArticleAtItsLoad) {
    serve(rss("<item><title>Web</title><link>" + server.url("/story") + "</link></item>"));
    TestApp t;
    // The language value, set only after the launch, is still picked up when the list opens.
    t.defaults().setString("sa", "lang");  // after the launch, which reads the configuration
    auto* s = open(t);
    ASSERT_NE(s, nullptr);
    // Mirrored, the 44-wide back button sits at the right edge: 375 - 44 = 331.
    EXPECT_EQ(s->backBtn()->frame().x(), 375 - 44);
    ASSERT_TRUE(s->tableView()->tapRow({0, 0}));
    t.runUntilIdle();
    auto* article = dynamic_cast<DetailRSSViewController*>(t.topScreen());
    ASSERT_NE(article, nullptr);
    EXPECT_EQ(article->backbtn()->frame().x(), 375 - 44);
    ASSERT_TRUE(article->backbtn()->tap());
    t.runUntilIdle();
    // Returning from the article leaves the list's button at 331, so it was mirrored once and not
    // flipped back.
    EXPECT_EQ(s->backBtn()->frame().x(), 375 - 44);
}

TEST(RssRules, ThumbnailRule) {
    using K = rss::Thumbnail::Kind;
    struct Case {
        const char* content;
        K kind;
        const char* address;
    };
    // thumbnailRule accepts only a lowercase `<img` with src on the same line in double quotes and
    // an http address. The first img decides: a FeedBurner host (in any letter case) first gives
    // Refused even if a good img follows, while a good one first wins. javascript: and file:
    // addresses give None.
    const Case cases[] = {
        {"", K::None, ""},
        {"<p>no picture</p>", K::None, ""},
        {R"x(<img alt="a" src="http://p.test/1.jpg" width="3">)x", K::Address, "http://p.test/1.jpg"},
        {R"x(<IMG SRC="http://p.test/1.jpg">)x", K::None, ""},
        {R"x(<img src='http://p.test/1.jpg'>)x", K::None, ""},
        {R"x(<img src="http://feeds.FeedBurner.com/x.gif">)x", K::Refused, ""},
        {R"x(<img src="http://FEEDBURNER.test/x"><img src="http://p.test/2.jpg">)x", K::Refused, ""},
        {R"x(<img src="http://p.test/1.jpg"><img src="http://feedburner.test/x">)x", K::Address, "http://p.test/1.jpg"},
        {"<img\nsrc=\"http://p.test/1.jpg\">", K::None, ""},
        {R"x(<img src="javascript:alert(1)">)x", K::None, ""},
        {R"x(<img src="file:///etc/hosts">)x", K::None, ""},
    };
    for (const auto& c : cases) {
        auto t = rss::thumbnailRule(c.content);
        EXPECT_EQ(t.kind, c.kind) << c.content;
        EXPECT_EQ(t.address, c.address) << c.content;
    }
}

TEST(RssRules, CellLayoutByWidth) {
    // 320 and 568 get the plain layout, 375 "~i6", 414 "~i6p", and 768 and wider "~iPad". 568 lies
    // between 414 and 768 yet falls back to the plain layout.
    EXPECT_EQ(rss::cellNibName(320), "CustomTableViewCell");
    EXPECT_EQ(rss::cellNibName(375), "CustomTableViewCell~i6");
    EXPECT_EQ(rss::cellNibName(414), "CustomTableViewCell~i6p");
    EXPECT_EQ(rss::cellNibName(768), "CustomTableViewCell~iPad");
    EXPECT_EQ(rss::cellNibName(1024), "CustomTableViewCell~iPad");
    EXPECT_EQ(rss::cellNibName(568), "CustomTableViewCell");
}

TEST(RssRules, UndatedItemsGoLastAndTiesKeepFeedOrder) {
    auto item = [](const char* title, std::optional<double> date) {
        auto i = std::make_shared<platform::FeedItem>();
        i->title = title;
        i->date = date;
        return i;
    };
    // Dated items go newest first, and equal dates keep feed order: b before d, a before c.
    // Undated items go last, in feed order: u1 then u2.
    auto sorted = rss::sortedForDisplay({item("u1", std::nullopt), item("a", 10), item("b", 20), item("c", 10),
                                         item("u2", std::nullopt), item("d", 20)});
    std::vector<std::string> titles;
    for (auto& i : sorted) titles.push_back(*i->title);
    EXPECT_EQ(titles, (std::vector<std::string>{"b", "d", "a", "c", "u1", "u2"}));
}

}  // namespace
}  // namespace tovimar::test
