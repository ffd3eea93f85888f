// Every screen the router opens, covered and uncovered. The user opens the
// screen and takes a step (plays, types, scrolls, turns a page, starts a take,
// zooms); then something comes over the screen and goes: a notice's detail
// screen, an alert, and the screen's own share sheet where it offers one. The
// screen must show what it showed, send no page call, load and ask for
// nothing, and keep its files: appearing again refreshes what the user cannot
// have changed and never resets, reloads or restarts what the user did. Where
// a screen's own rules make each appearance reload, the row names that rule
// and checks what the user keeps even so.
//
// The rows are scenario lines, run in this process against the real app, as a
// user's scenario would run them.

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScreenCovers.h"
#include "host/Host.h"
#include "platform/core/Environment.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/MediaOutput.h"
#include "platform/ui/Application.h"
#include "support/TestApp.h"

namespace tovimar::test {
namespace {

// One screen, the user's step on it, and what must hold after each cover.
struct Row {
    const char* screen;                  // the screen in front once the lines of `open` ran
    std::vector<std::string> open = {};  // scenario lines that open it
    std::vector<std::string> step = {};  // the user's step
    // Lines that open the screen's own share sheet, and lines that close it
    // again; none when the screen offers none.
    std::vector<std::string> share = {}, unshare = {};
    // What the share path itself leaves on the screen (a share button's look
    // once used): left out when the screen is compared after its sheet.
    std::vector<std::string> shareMarks = {};
    // Where the screen's own rules make each appearance reload: what they say.
    // The screen then may change as the rule says; the checks below say what
    // the user keeps even so.
    const char* reloads = nullptr;
    // Once uncovered: lines the user goes on with, then texts the screen must
    // show and must not show, and the screen then in front (when it changed).
    std::vector<std::string> then = {};
    std::vector<std::string> shows = {}, hides = {};
    const char* front = nullptr;
    // What else holds then.
    std::function<void(Covered&)> keeps = {};
    // Set-up before the lines of `open` (files the user has).
    std::function<void(Covered&)> prepare = {};
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.screen; }

// What the user has: the screen shown, and the files and settings kept.
struct Seen {
    std::string screen;
    std::set<std::string> documents;  // paths under Documents
    std::string defaults;             // the stored settings, less what the covers write themselves
};

Seen look(Covered& c) { return {c.screen(), storedDocuments(true), storedSettings()}; }

// What the app did while the screen was covered, less the cover's own doing:
// its screens coming and going, its picture asked for, its alert, the badge,
// what its sheets share, the status bar of the screen in front, a player's
// pause under it and going on after it.
std::vector<std::string> screensOwnEvents(Covered& c) {
    static const std::set<std::string> coversOwn = {"present", "dismiss", "badge", "alert",    "push",
                                                    "share",   "compose", "mail",  "facebook", "statusbar"};
    std::vector<std::string> out;
    for (const auto& e : c.app.env().recorder().events()) {
        if (coversOwn.contains(e.kind) || platform::media::SightHolds::isHoldRecord(e.text)) continue;
        if (e.kind == "request" && e.text.find("127.0.0.1:9/notice.png") != std::string::npos) continue;
        out.push_back(e.kind + " " + e.text);
    }
    return out;
}

// A notice's detail screen over the screen, closed with its back button.
void notice(Covered& c) {
    showNotice(c);
    if (!::testing::Test::HasFatalFailure()) closeNotice(c);
}

// A push while the app is in front: its alert over the screen, tapped away.
void alert(Covered& c) {
    showPushAlert(c);
    closePushAlert(c);
}

void checkRow(const Row& row) {
    Covered c;
    if (row.prepare) row.prepare(c);
    for (const auto& line : row.open) c.run(line);
    ASSERT_EQ(c.front(), row.screen);
    for (const auto& line : row.step) c.run(line);
    if (::testing::Test::HasFatalFailure()) return;
    const std::string front = c.front();

    // One cover after the other, on the same screen: each must leave it as it was.
    struct Way {
        const char* name;
        std::function<void(Covered&)> cover;
        std::vector<std::string> marks = {};
    };
    std::vector<Way> ways = {{"a notice", notice}, {"an alert", alert}};
    if (!row.share.empty())
        ways.push_back({"its share sheet",
                        [&row](Covered& c) {
                            for (const auto& line : row.share) c.run(line);
                            // What the sheet does for its sharing is its own business.
                            c.app.clearEvents();
                            for (const auto& line : row.unshare) c.run(line);
                        },
                        row.shareMarks});
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        const Seen before = look(c);
        c.app.clearEvents();
        way.cover(c);
        if (::testing::Test::HasFatalFailure()) return;
        c.app.runUntilIdle();
        ASSERT_EQ(c.front(), front) << "the screen is in front again";
        const auto events = screensOwnEvents(c);
        Seen after = look(c);
        for (const auto& mark : way.marks) {
            const auto at = after.screen.find(mark);
            ASSERT_NE(at, std::string::npos) << mark << " in\n" << after.screen;
            if (before.screen.find(mark) == std::string::npos) after.screen.erase(at, mark.size());
        }
        EXPECT_EQ(after.documents, before.documents);
        EXPECT_EQ(after.defaults, before.defaults);
        // A reload the screen's rules give may change what it shows and ask for it again.
        if (!row.reloads) {
            EXPECT_EQ(after.screen, before.screen);
            EXPECT_EQ(events, std::vector<std::string>{}) << "the screen did nothing of its own";
        }
    }
    for (const auto& line : row.then) c.run(line);
    const std::string shown = c.screen();
    for (const auto& text : row.shows) EXPECT_NE(shown.find(text), std::string::npos) << text << " in\n" << shown;
    for (const auto& text : row.hides) EXPECT_EQ(shown.find(text), std::string::npos) << text << " in\n" << shown;
    if (row.front) {
        EXPECT_EQ(c.front(), row.front);
    }
    if (row.keeps) row.keeps(c);
}

// ---- the table ----------------------------------------------------------------------

const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        // ---- feeds ----
        {.screen = "FBFeedsViewController",
         .open =
             {"serve graph.url", "reply /oauth/access_token 200 access_token=55|secret",
              R"(reply /123/feed 200 {"data":[{"from":{"name":"Ann"},"message":"Fresh bread"},{"message":"Cakes?"}]})",
              R"(reply /123 200 {"name":"Corner Bakery","category":"Bakery","likes":1520})", "click #facebook-feed"},
         .step = {"row 1"}},
        {.screen = "YouTubeViewController",
         .open =
             {"serve youtube.url",
              R"(reply /youtube/v3/search 200 {"items":[{"id":{"videoId":"vid0001"},"snippet":{"title":"First"}},{"id":{"videoId":"vid0002"},"snippet":{"title":"Second"}}]})",
              "click #videos"},
         .step = {"wait 4", "youtube playing", "wait 2"}},
        {.screen = "RSSViewController",
         .open = {"serve feeds.sample /feed.xml",
                  "reply /feed.xml 200 <rss version=\"2.0\"><channel><title>News</title><item><title>Older</title>"
                  "<pubDate>Sun, 01 Mar 2015 10:00:00 GMT</pubDate></item><item><title>Newest</title>"
                  "<link>http://127.0.0.1:9/newest</link><pubDate>Tue, 03 Mar 2015 10:00:00 GMT</pubDate></item>"
                  "</channel></rss>",
                  "navigate rssfeed:<feeds.sample>/feed.xml%23%23%23Bakery%20News", "wait 1"},
         .step = {"row 0", "wait 1", "tap backAction:", "wait 1"}},
        {.screen = "DetailRSSViewController",
         .open = {"serve feeds.sample /feed.xml",
                  "reply /feed.xml 200 <rss version=\"2.0\"><channel><title>News</title><item><title>Newest</title>"
                  "<link>http://127.0.0.1:9/newest</link><pubDate>Tue, 03 Mar 2015 10:00:00 GMT</pubDate></item>"
                  "</channel></rss>",
                  "navigate rssfeed:<feeds.sample>/feed.xml%23%23%23Bakery%20News", "wait 1", "row 0", "wait 1"},
         .step = {"web http://127.0.0.1:9/newest/page-2"}},
        // ---- the inbox and the menu screens ----
        {.screen = "NotificationViewController", .open = {"click #notices"}, .step = {"row 0", "tap alert OK"}},
        {.screen = "DisplayNotificationViewController", .open = {"click #notices", "row 1 image"}},
        {.screen = "UpdateRefeshViewController",
         .open = {"appstore live https://store.example/app/id7", "click #show-logout", "click #inbox-two",
                  "tap updateviewcontroller", "wait 1"},
         .step = {"tap performApplicationMenu"},
         .share = {"tap shareButtonClick", "tap alert \"E Mail\""},
         .unshare = {"compose cancel", "wait 1"}},
        {.screen = "SearchTableViewController",
         .open = {"appstore live https://store.example/app/id7", "click #inbox-two", "tap updateviewcontroller",
                  "wait 1", "tap \"Type to search\"", "wait 1"},
         .step = {"type weekly", "key search"}},
        {.screen = "ProfileChangePwdController",
         .open = {"appstore live https://store.example/app/id7", "click #show-logout", "click #inbox-two",
                  "tap updateviewcontroller", "wait 1", "tap performApplicationMenu", "tap profileButtonClick",
                  "wait 1"},
         // A field being edited ends its editing as a screen comes over it (its view leaves the window):
         // the keyboard goes and the view moves back down; what was typed stays.
         .step = {"tap pwdTextField", "type longer12", "tap confirmTextField", "type longer", "key return"}},
        {.screen = "Websites",
         .open = {"click #chat", "wait 1"},
         .step = {"web https://chat.example.com/room/thread-7"},
         .shows = {"url=https://chat.example.com/room/thread-7"}},
        // ---- maps ----
        {.screen = "currentLocationViewController",
         .open = {"click #harbour-directions", "wait 1"},
         .step = {"tap pin 1"},
         .reloads = "each time the screen becomes visible it builds its title bar and the map of its mode again "
                    "(a pin's open callout closes)",
         .shows = {"pins=2"}},
        {.screen = "currentLocationViewController",
         .open = {"serve maps.webHost", R"(reply /maps 200 routes:[{points:"_p~iF~ps|U_ulLnnqC",levels:"BB"}])",
                  "click #harbour-map", "wait 1"},
         .share = {"tap OpenShareActivity", "tap alert E-Mail"},
         .unshare = {"compose cancel", "wait 1"},
         .reloads = "each time the screen becomes visible, a closed share sheet's composer included, it builds its "
                    "title bar and its map again and asks for the route again",
         .shows = {"title=\"Pier 1\""}},
        {.screen = "OpenMapViewController", .open = {"click #louvre-map", "wait 1"}},
        {.screen = "MapWithRoutesViewController",
         .open = {"serve maps.webHost", R"(reply /maps 200 routes:[{points:"_p~iF~ps|U_ulLnnqC",levels:"BB"}])",
                  "click #directions"},
         .step = {"location 38.5 -120.2", "wait 1"},
         // The route still follows the user: a new fix asks for the route again.
         .keeps =
             [](Covered& c) {
                 c.app.clearEvents();
                 c.run("location 38.6 -120.3");
                 c.run("wait 1");
                 EXPECT_FALSE(c.app.events("request").empty());
             }},
        {.screen = "directionViewController",
         .open = {"navigate directionmaps:maps?q=Pier%201&&x&&38.5&&-120.2&&40.7&&-120.95&&Harbour%20Guide"}},
        {.screen = "PedometerViewController",
         .open = {"steps-day 1 5200", "click #pedometer", "wait 1"},
         .step = {"steps 4321 2500"},
         .reloads = "every appearance runs the set-up in full: new lists, a new step counter, seven history queries, "
                    "the goal read again",
         // The count shown still follows today's count.
         .then = {"steps 4400 2600"},
         .shows = {"\"4400\""}},
        {.screen = "SettingsViewController",
         .open = {"click #pedometer", "wait 1", "tap settings:"},
         .step = {"segment 0", "tap \"Enter Value\"", "type 8000"}},
        {.screen = "TableViewController", .open = {"steps-day 1 5200", "click #pedometer", "wait 1", "tap report:"}},
        // ---- audio and video ----
        {.screen = "AVPlayerSampleViewController",
         .open = {"serve appstore.lookupUrl /lookup",
                  R"(reply /lookup 200 {"resultCount":1,"results":[{"trackViewUrl":"https://store.example/app/id7"}]})",
                  "serve lastfm.url", R"(reply /2.0/ 200 {"track":{}})",
                  "navigate musicplayer:file://<bundle>/www/audio/first.m4a,file://<bundle>/www/audio/second.m4a"
                  "$First%20Tone,Second%20Tone$Custom$$Sample%20App"},
         .step = {"tap play", "wait 1.2", "tap forward", "wait 1", "slide position 0.25", "wait 0.5"},
         .share = {"tap shareBtnClick:"},
         .unshare = {"compose cancel", "wait 1"}},
        {.screen = "PlayerCallViewController",
         .open = {"navigate openvideoplayer:@@@MyFolder/clip.mov%23%23%23clip%23%23%23YES"},
         .then = {"wait 1"},
         .front = "PlayerController",  // the player still follows its launcher
         .prepare = storeClip},
        {.screen = "PlayerController",
         .open = {"navigate openvideoplayer:@@@MyFolder/clip.mov%23%23%23clip%23%23%23YES", "wait 1"},
         .step = {"wait 1"},
         .prepare = storeClip},
        {.screen = "XViewController",
         .open = {"navigate videorecoder:My%20Clips", "wait 1"},
         .step = {"tap loadCamera", "wait 1", "film start", "wait 3"},
         .then = {"film stop", "type holiday", "tap alert \"Use Video\"", "wait 1"},
         .shows = {"\"holiday.mov\""},
         .front = "PlayVideoViewController"},
        {.screen = "PlayVideoViewController",
         .open = {"navigate videorecoder:My%20Clips", "wait 1", "tap loadCamera", "wait 1", "film 2", "type first",
                  "tap alert \"Use Video\"", "wait 1", "tap backButtonClicked", "wait 1", "tap loadCamera", "wait 1",
                  "film 2", "type second", "tap alert \"Use Video\"", "wait 1"},
         .step = {"delete-row 0"},
         // Of its two sheets (the choice menu offers WhatsApp and mail) the row takes the mail
         // composer, a screen over the list; WhatsApp's open-in menu leaves the list in front.
         .share = {"tap emailButtonPressedforVideoupload", "tap alert \"E Mail\""},
         .unshare = {"compose cancel", "wait 2"},
         .shareMarks = {" highlighted-background=open-mailBox.png"}},
        {.screen = "RecoderViewController",
         .open = {"microphone tone 440", "navigate record:", "wait 1"},
         .step = {"tap enableAudioRecording", "wait 3"},
         // Stop stores the whole take, and only then is it listed.
         .then = {"wait 6", "tap disableAudioRecording", "tap openList", "wait 1"},
         .shows = {"\"00:00:09\""},
         .hides = {"_temp"}},
        {.screen = "RecordListViewController",
         // A take long enough to play on through all three covers.
         .open = {"microphone tone 440", "navigate record:", "wait 1", "tap enableAudioRecording", "wait 6",
                  "tap disableAudioRecording", "tap openList", "wait 1"},
         .step = {"tap playCurrentItemWithButton", "wait 1"},
         .share = {"tap emailButtonPressed"},
         .unshare = {"compose cancel", "wait 1"},
         .reloads = "the list is read from the folder again each time the screen is about to be shown, and the "
                    "play button's state is cleared",
         // The recording plays on, and its row shows its progress again.
         .then = {"wait 1"},
         .shows = {"/ 00:00:06\""}},
        // ---- payments ----
        {.screen = "PayUResultWebViewController",
         .open = {"serve payu.checkoutUrl", "reply /_payment 200 <html><body>PayU checkout</body></html>",
                  "click #payu-food", "wait 1"}},
        {.screen = "PaypalWebViewViewController",
         .open = {"click #paypal", "wait 1"},
         .step = {"web https://www.paypal.com/checkoutnow?token=EC-1"}},
        // ---- photos ----
        {.screen = "Camera",
         .open = {"navigate camera:", "wait 2", "pick <source>/examples/bundle/back1.png"},
         .share = {"tap showActionSheet:", "tap alert EMail"},
         .unshare = {"compose cancel", "wait 1"}},
        {.screen = "ViewController",
         .open = {"serve appstore.lookupUrl /lookup", R"(reply /lookup 200 {"resultCount":0,"results":[]})",
                  "click #photo-editor"},
         .step = {"tab Save", "tap sheet Photo Library", "pick <source>/examples/bundle/close_ad.png", "editor done"},
         .share = {"tab Save"},
         .unshare = {"share cancel"}},
        {.screen = "GalleryViewController",
         .open =
             {"document <source>/examples/bundle/back1.png newStandData/ed1/p1.png",
              "document <source>/examples/bundle/close_ad.png newStandData/ed1/p2.png",
              R"(exec OpenImageShow openImage ["0","Documents/newStandData/ed1/p1.png,Documents/newStandData/ed1/p2.png","Edition"])"},
         .step = {"swipe left", "zoom 2"},
         .share = {"longpress", "tap alert \"Share Image\""},
         .unshare = {"share cancel", "tap alert OK"}},
        // ---- reading ----
        {.screen = "EpubReaderViewController",
         .open = {"download <source>/examples/books/sample.epub Downloads/sample.epub", "click #unpack-book",
                  "click #unpack-book", "answer document.documentElement.scrollWidth => 1125", "click #read-book"},
         .step = {"swipe left", "swipe left", "tap A+", "tap nightModeSwitch"}},
        {.screen = "PageViewController",
         .open = {"download <source>/examples/books/guide.pdf Downloads/guide.pdf", "click #pdf-book"},
         .step = {"swipe left", "zoom 2"}},
        {.screen = "PDF", .open = {"click #bundle-pdf"}},
        {.screen = "EreaderDriveViewController",
         .open = {"click #remote-document"},
         .step = {"web https://docs.example/guide.pdf#page=2"}},
        // ---- ads and the device's own screens ----
        {.screen = "ThirdViewController",
         .open = {"serve ads.server",
                  "reply /md.request_test1.php 200 <ad><htmlString>http://video.example/ad.mp4</htmlString>"
                  "<clickurl>http://shop.example/video</clickurl></ad>",
                  "navigate interstitialvideo:", "wait 1"}},
        {.screen = "BarcodeReaderController", .open = {"navigate scanner:"}},
        {.screen = "MailComposer", .open = {"navigate mailto:ann@example.com"}},
        // ---- the main screen, under every screen ----
        {.screen = "MainViewController",
         .share = {"click #share-picture", "tap alert EMail"},
         .unshare = {"compose cancel", "wait 2"},
         .reloads = "20 seconds after every appearance the screen parses its configuration again and sends its "
                    "analytics screen view; each appearance asks the page to lay itself out (callOnOrientation)",
         // The page is not loaded again.
         .keeps =
             [](Covered& c) {
                 c.app.clearEvents();
                 c.run("wait 21");
                 EXPECT_TRUE(c.app.events("load").empty());
             }},
    };
    return table;
}

// A name for each row: its screen, and its number when the screen has several rows.
std::string rowName(const ::testing::TestParamInfo<Row>& info) {
    std::string name = info.param.screen;
    int same = 0, before = 0;
    for (std::size_t i = 0; i < rows().size(); ++i)
        if (rows()[i].screen == name) (i < info.index ? ++before : 0), ++same;
    return same > 1 ? name + "_" + std::to_string(before + 1) : name;
}

class CoverAndUncover : public ::testing::TestWithParam<Row> {};

TEST_P(CoverAndUncover, TheScreenKeepsWhatTheUserDid) { checkRow(GetParam()); }

INSTANTIATE_TEST_SUITE_P(EveryScreen, CoverAndUncover, ::testing::ValuesIn(rows()), rowName);

}  // namespace
}  // namespace tovimar::test
