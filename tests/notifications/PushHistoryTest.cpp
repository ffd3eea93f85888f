// Remote notifications: the push history kept in step under five keys, and
// how each push is shown (page calls on the virtual clock, or an alert).

#include <gtest/gtest.h>

#include "PushTestSupport.h"
#include "app/AppDelegate.h"
#include "notifications/PushHistory.h"
#include "platform/services/Device.h"
#include "platform/text/Locale.h"
#include "platform/ui/Alert.h"

namespace tovimar::test {
namespace {

using Calls = std::vector<std::string>;
using List = std::vector<std::string>;
using nlohmann::json;

// Page calls a push makes: the loader shown at once and hidden when the delayed call runs, then
// either the list page or an internal page.
const std::string kShowLoader = "$('.tovimar-loader').show();";
const std::string kHideLoader = "$('.tovimar-loader').hide();";
const std::string kListPage = "openPushNotificationPage();";

// A test app past its start-up steps, with its calendar at 2015-06-01 12:00:00
// in a fixed time zone, so date entries are known.
struct PushApp {
    // Also receives the badge-reset requests that are checked in PushBadgeReset.
    LoopbackServer server;
    TestApp t{pushApp(server)};
    PushApp() {
        // Advancing 30 seconds runs the app's start-up steps before any push, and clearEvents
        // drops their page calls.
        t.advance(30);
        t.env().device().setTimeZone("UTC");
        platform::setCurrentDate(1433160000.0);
        t.clearEvents();
    }
    // A missing key reads as {"<missing>"}, so an absent list does not pass as an empty one.
    List stored(const char* key) { return t.defaults().stringArrayForKey(key).value_or(List{"<missing>"}); }
};

// How a push is shown: an alert only, the loader then the list page, or the loader then an
// internal page call.
enum class Shown { Alert, List, Page };

struct DisplayCase {
    const char* name;
    const char* payload;
    const char* text;   // history text entry
    const char* image;  // history entries
    const char* web;
    const char* local;
    Shown shown;
    const char* detail;  // alert message, or the page handed to the page call
};

class PushDisplayTable : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(PushDisplayTable, FirstPushIsRecordedAndShownByItsContent) {
    const auto& c = GetParam();
    PushApp a;
    TestApp& t = a.t;
    // A badge of 3 set before the push must be 0 afterwards, whichever way the push is shown.
    t.application().setApplicationIconBadgeNumber(3);
    EXPECT_EQ(deliverPush(t, json::parse(c.payload)), platform::fetch_result::NewData);

    // The first push ever: every key holds one entry.
    EXPECT_EQ(a.stored("text"), List{c.text});
    EXPECT_EQ(a.stored("date"), List{"Jun 1, 2015, 12:00:00 PM"});
    EXPECT_EQ(a.stored("image"), List{c.image});
    EXPECT_EQ(a.stored("web"), List{c.web});
    EXPECT_EQ(a.stored("local"), List{c.local});
    auto& d = t.appDelegate();
    EXPECT_EQ(d.text(), List{c.text});
    EXPECT_EQ(d.imageLink(), List{c.image});
    EXPECT_EQ(d.webLink(), List{c.web});
    EXPECT_EQ(d.internalLink(), List{c.local});
    EXPECT_EQ(t.application().applicationIconBadgeNumber(), 0);

    switch (c.shown) {
        case Shown::Alert: {
            EXPECT_TRUE(t.pageCalls().empty());
            auto* alert = t.topAlert();
            ASSERT_NE(alert, nullptr);
            EXPECT_EQ(alert->title, "Notification Message");
            EXPECT_EQ(alert->message, c.detail);
            EXPECT_EQ(alert->buttonTitles(), List{"OK"});
            // Thirteen seconds is past the longest page delay (12 s), which proves an alert push
            // schedules no page calls.
            t.advance(13);
            EXPECT_TRUE(t.pageCalls().empty());
            break;
        }
        case Shown::List:
            EXPECT_EQ(t.topAlert(), nullptr);
            // The loader shows at once; the list page follows 6 seconds later (see PushTiming), so
            // both are in by 13 seconds.
            EXPECT_EQ(t.pageCalls(), Calls{kShowLoader});
            t.advance(13);
            EXPECT_EQ(t.pageCalls(), (Calls{kShowLoader, kHideLoader, kListPage}));
            break;
        case Shown::Page:
            EXPECT_EQ(t.topAlert(), nullptr);
            EXPECT_EQ(t.pageCalls(), Calls{kShowLoader});
            t.advance(13);
            EXPECT_EQ(t.pageCalls(),
                      (Calls{kShowLoader, kHideLoader, std::string("openpagefromnotification('") + c.detail + "');"}));
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Payloads, PushDisplayTable,
    ::testing::Values(
        DisplayCase{"TextOnly", R"({"aps":{"alert":"Big sale"}})", "Big sale", "0", "0", "0", Shown::Alert, "Big sale"},
        DisplayCase{"EscapedBlankDecodedInTheAlertOnly", R"({"aps":{"alert":"Big%20sale"}})", "Big%20sale", "0", "0",
                    "0", Shown::Alert, "Big sale"},
        DisplayCase{"EscapesThatDoNotDecodeGiveNoMessage", R"({"aps":{"alert":"100% off"}})", "100% off", "0", "0", "0",
                    Shown::Alert, ""},
        DisplayCase{"AlertOfTwoCharacters", R"({"aps":{"alert":"Hi"}})", "Hi", "0", "0", "0", Shown::Alert, "Hi"},
        DisplayCase{"AlertOfOneCharacter", R"({"aps":{"alert":"A"}})", "A", "0", "0", "0", Shown::List, ""},
        DisplayCase{"AlertOfOneTwoByteCharacter", R"({"aps":{"alert":"\u00e9"}})", "\xC3\xA9", "0", "0", "0",
                    Shown::List, ""},
        DisplayCase{"EmptyAlert", R"({"aps":{"alert":""}})", "", "0", "0", "0", Shown::List, ""},
        DisplayCase{"NoAlertAtAll", R"({"acme2":""})", "", "0", "0", "0", Shown::List, ""},
        DisplayCase{"ImageLink", R"({"aps":{"alert":"New photo"},"acme1":"http://img.example/p.jpg"})", "New photo",
                    "http://img.example/p.jpg", "0", "0", Shown::List, ""},
        DisplayCase{"ImageWithoutHttpStillCountsAsContent", R"({"aps":{"alert":"New photo"},"acme1":"p.jpg"})",
                    "New photo", "0", "0", "0", Shown::List, ""},
        DisplayCase{"WebLinkWithoutHttp", R"({"aps":{"alert":"Visit us"},"acme2":"www.example.com"})", "Visit us", "0",
                    "0", "0", Shown::List, ""},
        DisplayCase{"WebLink", R"({"aps":{"alert":"Visit us"},"acme2":"https://www.example.com"})", "Visit us", "0",
                    "https://www.example.com", "0", Shown::List, ""},
        DisplayCase{"InternalPageOfTwoCharacters", R"({"aps":{"alert":"Menu"},"acme3":"p1"})", "Menu", "0", "0", "p1",
                    Shown::List, ""},
        DisplayCase{"InternalPage", R"({"aps":{"alert":"Menu"},"acme3":"menu.html"})", "Menu", "0", "0", "menu.html",
                    Shown::Page, "menu.html"},
        DisplayCase{"InternalPageAsANumber", R"({"aps":{"alert":"Menu"},"acme3":4711})", "Menu", "0", "0", "4711",
                    Shown::Page, "4711"},
        DisplayCase{"InternalPageNull", R"({"aps":{"alert":"Hello"},"acme3":null})", "Hello", "0", "0", "<null>",
                    Shown::Alert, "Hello"},
        DisplayCase{"AllLinksNull", R"({"aps":{"alert":"Hello"},"acme1":null,"acme2":null,"acme3":null})", "Hello", "0",
                    "0", "<null>", Shown::Alert, "Hello"},
        DisplayCase{"LinksOfOtherKindsReadAsEmpty", R"({"aps":{"alert":"Hello"},"acme1":[1],"acme3":{"a":1}})", "Hello",
                    "0", "0", "0", Shown::Alert, "Hello"},
        DisplayCase{"InternalPageWithQuotesIsEscapedInThePageCall", R"({"aps":{"alert":"Go"},"acme3":"it's');x('"})",
                    "Go", "0", "0", "it's');x('", Shown::Page, "it\\'s\\');x(\\'"}),
    [](const ::testing::TestParamInfo<DisplayCase>& info) { return info.param.name; });

// ---- timing ----

TEST(PushTiming, InternalPageAfterTwelveSecondsListAfterSixBadgeAfterEight) {
    PushApp a;
    TestApp& t = a.t;
    deliverPush(t, json::parse(R"({"aps":{"alert":"Menu"},"acme3":"menu.html"})"));
    // An internal page opens 12 seconds after its push: nothing but the loader at 11.9 seconds.
    t.advance(11.9);
    EXPECT_EQ(t.pageCalls(), Calls{kShowLoader});
    t.advance(0.1);
    EXPECT_EQ(t.pageCalls(), (Calls{kShowLoader, kHideLoader, "openpagefromnotification('menu.html');"}));

    t.clearEvents();
    deliverPush(t, json::parse(R"({"aps":{"alert":"Photo"},"acme1":"http://img.example/p.jpg"})"));
    // An image push asks for the list 6 seconds after it arrives.
    t.advance(5.9);
    EXPECT_EQ(t.pageCalls(), Calls{kShowLoader});
    t.advance(0.1);
    EXPECT_EQ(t.pageCalls(), (Calls{kShowLoader, kHideLoader, kListPage}));
    // The badge element follows two seconds later, with the badge as it is then.
    t.application().setApplicationIconBadgeNumber(4);
    t.advance(1.9);
    EXPECT_EQ(t.pageCalls().size(), 3u);
    t.advance(0.1);
    EXPECT_EQ(t.pageCalls().back(),
              "$('#supValueChange').empty();$('#supValueChange').show();$('#supValueChange').append('4');");
}

TEST(PushTiming, TwoPushesWithinTwelveSecondsGiveTwoPageCalls) {
    PushApp a;
    TestApp& t = a.t;
    deliverPush(t, json::parse(R"({"aps":{"alert":"One"},"acme3":"one.html"})"));
    t.advance(4);
    // The second push arrives 4 seconds after the first; each keeps its own timer, so its calls
    // follow at 16 seconds, after the first push's calls at 12 seconds.
    deliverPush(t, json::parse(R"({"aps":{"alert":"Two"},"acme3":"two.html"})"));
    t.advance(12);
    EXPECT_EQ(t.pageCalls(), (Calls{kShowLoader, kShowLoader, kHideLoader, "openpagefromnotification('one.html');",
                                    kHideLoader, "openpagefromnotification('two.html');"}));
}

// ---- the history ----

TEST(PushHistoryKeeping, TwentyFirstDistinctPushDropsTheOldestFromEveryList) {
    PushApp a;
    TestApp& t = a.t;
    // Each push has a distinct text and arrives one second after the last, so the date entries run
    // from 12:00:00 to 12:00:20.
    for (int i = 1; i <= 21; ++i) {
        deliverPush(t, {{"aps", {{"alert", "Notice " + std::to_string(i)}}},
                        {"acme1", "http://img.example/" + std::to_string(i)},
                        {"acme3", "p" + std::to_string(i)}});
        t.advance(1);
    }
    for (const char* key : {"text", "date", "image", "web", "local"}) {
        SCOPED_TRACE(key);
        // Twenty is the cap, and the oldest entry leaves all five lists together, which keeps them
        // in step.
        EXPECT_EQ(a.stored(key).size(), 20u);
    }
    auto text = a.stored("text");
    EXPECT_EQ(text.front(), "Notice 2");
    EXPECT_EQ(text.back(), "Notice 21");
    EXPECT_EQ(a.stored("image").front(), "http://img.example/2");
    EXPECT_EQ(a.stored("local").front(), "p2");
    EXPECT_EQ(a.stored("date").front(), "Jun 1, 2015, 12:00:01 PM");
    EXPECT_EQ(a.stored("date").back(), "Jun 1, 2015, 12:00:20 PM");
    EXPECT_EQ(t.appDelegate().text(), text);
    EXPECT_EQ(t.appDelegate().date().size(), 20u);
}

TEST(PushHistoryKeeping, PushWhoseTextIsListedChangesNoList) {
    PushApp a;
    TestApp& t = a.t;
    // Twenty pushes fill the history without advancing the clock.
    for (int i = 1; i <= 20; ++i) deliverPush(t, {{"aps", {{"alert", "Notice " + std::to_string(i)}}}});
    std::map<std::string, List> before;
    for (const char* key : {"text", "date", "image", "web", "local"}) before[key] = a.stored(key);
    t.advance(30);
    t.clearEvents();
    // The text "Notice 7" is already listed, so its new picture and page are not recorded
    // anywhere.
    deliverPush(t, json::parse(R"({"aps":{"alert":"Notice 7"},"acme1":"http://img.example/new","acme3":"new.html"})"));
    for (const char* key : {"text", "date", "image", "web", "local"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(a.stored(key), before[key]);  // full history: not even the oldest leaves
    }
    EXPECT_EQ(t.appDelegate().internalLink(), before["local"]);
    // It is still shown.
    t.advance(12);
    // Unrecorded, the push is still shown through its internal page 12 seconds later.
    EXPECT_EQ(t.pageCalls().back(), "openpagefromnotification('new.html');");
}

TEST(PushHistoryKeeping, StoredHistoryIsThereFromLaunchAndUnevenListsAreCutToStayInStep) {
    LoopbackServer server;
    auto o = pushApp(server);
    // The stored lists have 3, 3, 2, 3 and 4 entries; at launch each is cut to the shortest, 2.
    o.defaults["text"] = {"Old one", "Old two", "Old three"};
    o.defaults["date"] = {"d1", "d2", "d3"};
    o.defaults["image"] = {"0", "0"};
    o.defaults["web"] = {"0", "0", "0"};
    o.defaults["local"] = {"0", "x", "0", "extra"};
    TestApp t(o);
    auto& d = t.appDelegate();
    EXPECT_EQ(d.text(), (List{"Old one", "Old two"}));
    EXPECT_EQ(d.date(), (List{"d1", "d2"}));
    EXPECT_EQ(d.internalLink(), (List{"0", "x"}));
    deliverPush(t, {{"aps", {{"alert", "New"}}}});
    // The next push appends to the cut lists and writes them back, so "Old three" and "extra" are
    // gone from the store.
    EXPECT_EQ(t.defaults().stringArrayForKey("text"), (List{"Old one", "Old two", "New"}));
    EXPECT_EQ(t.defaults().stringArrayForKey("image"), (List{"0", "0", "0"}));
    EXPECT_EQ(t.defaults().stringArrayForKey("local"), (List{"0", "x", "0"}));
}

// A store written otherwise (a restored backup, an older build) may hold more
// than 20: a new push leaves the newest 19 of them, in order, and itself; a
// push whose text is listed, even among those that would leave, changes nothing.
TEST(PushHistoryKeeping, AHistoryStoredLongerThanTwentyKeepsItsNewestNineteenAndThePush) {
    // Builds the entries "<key><from>" to "<key><to>" that were stored under a key.
    auto stored = [](const std::string& key, int from, int to) {
        List out;
        for (int i = from; i <= to; ++i) out.push_back(key + std::to_string(i));
        return out;
    };
    const struct {
        const char* push;
        bool added;
    } cases[] = {{"New", true}, {"text1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.push);
        LoopbackServer server;
        auto o = pushApp(server);
        // Twenty-five entries per key. A new push keeps entries 7 to 25 (19 of them) and adds its
        // own; the text "text1" is already listed, so nothing changes.
        for (const char* key : {"text", "date", "image", "web", "local"}) o.defaults[key] = stored(key, 1, 25);
        TestApp t(o);
        deliverPush(t, {{"aps", {{"alert", c.push}}}});
        for (const char* key : {"text", "date", "image", "web", "local"}) {
            SCOPED_TRACE(key);
            List list = t.defaults().stringArrayForKey(key).value_or(List{});
            if (!c.added) {
                EXPECT_EQ(list, stored(key, 1, 25));
                continue;
            }
            ASSERT_EQ(list.size(), 20u);
            // Drops the push's own entry, so the rest can be compared with the surviving stored
            // ones.
            list.pop_back();
            EXPECT_EQ(list, stored(key, 7, 25));
        }
        EXPECT_EQ(t.appDelegate().text().back(), c.added ? "New" : "text25");
    }
}

TEST(PushHistoryKeeping, HistoryWithoutStoredKeysStartsEmptyAndSurvivesARelaunch) {
    PushApp a;
    TestApp& t = a.t;
    EXPECT_TRUE(t.appDelegate().text().empty());
    deliverPush(t, {{"aps", {{"alert", "Kept"}}}});
    // The relaunched delegate reads the history back from the stored keys, including the "0" web
    // entry.
    t.relaunch();
    EXPECT_EQ(t.appDelegate().text(), List{"Kept"});
    EXPECT_EQ(t.appDelegate().webLink(), List{"0"});
}

// ---- the badge reset at the start of each push ----

TEST(PushBadgeReset, EveryPushResetsTheBadgeWithTheServerOnceATokenIsStored) {
    PushApp a;
    TestApp& t = a.t;
    t.application().setApplicationIconBadgeNumber(2);
    // With no token stored, the badge is still reset to 0, but no request reaches the server.
    deliverPush(t, {{"aps", {{"alert", "Before registration"}}}});
    settleFetches(t);
    EXPECT_EQ(t.application().applicationIconBadgeNumber(), 0);
    EXPECT_EQ(a.server.requestCount(), 0u);

    // Once a token is stored, each push sends one SOAP request to /services/soap that carries the
    // token.
    registerWithToken(t, "a1b2c3d4");
    deliverPush(t, {{"aps", {{"alert", "After registration"}}}});
    settleFetches(t);
    auto requests = a.server.requestsTo("/services/soap");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].body.find("<deviceToken>a1b2c3d4</deviceToken>"), std::string::npos);
    // The history follows the request.
    EXPECT_EQ(a.stored("text"), (List{"Before registration", "After registration"}));
}

// ---- the rules on their own ----

TEST(PushRules, CharactersAreCountedAsThePlatformCountsThem) {
    // Counts UTF-16 code units: é (2 bytes) and € (3 bytes) count as one each, and a 4-byte emoji
    // counts as two.
    EXPECT_EQ(characterCount(""), 0u);
    EXPECT_EQ(characterCount("ab"), 2u);
    EXPECT_EQ(characterCount("\xC3\xA9"), 1u);          // é
    EXPECT_EQ(characterCount("\xE2\x82\xAC"), 1u);      // €
    EXPECT_EQ(characterCount("\xF0\x9F\x98\x80"), 2u);  // an emoji: two code units
}

TEST(PushRules, ThreeCharacterPageWinsAndShorterContentAsksForTheList) {
    auto notice = [](const char* alert, const char* a1, const char* a2, const char* a3) {
        return PushNotice{alert, a1, a2, a3};
    };
    // A page of 3 or more characters wins over everything else, while "<null>" as the page leaves
    // text alone to give an alert.
    EXPECT_EQ(pushDisplay(notice("Hello", "", "", "abc")), PushDisplay::InternalPage);
    EXPECT_EQ(pushDisplay(notice("Hello", "", "", "<null>")), PushDisplay::Alert);
    EXPECT_EQ(pushDisplay(notice("Hello", "", "", "ab")), PushDisplay::NotificationList);
    // Any non-empty image or web entry, even "<null>", asks for the list, and so does an empty
    // alert with nothing else.
    EXPECT_EQ(pushDisplay(notice("Hello", "<null>", "x", "")), PushDisplay::NotificationList);
    EXPECT_EQ(pushDisplay(notice("", "", "", "")), PushDisplay::NotificationList);
    EXPECT_EQ(pushDisplay(notice("Hello", "", "", "")), PushDisplay::Alert);
}

}  // namespace
}  // namespace tovimar::test
