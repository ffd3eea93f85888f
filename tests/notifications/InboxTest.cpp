// The notification inbox: the row rules, read marks across selections, the
// bell against the App Store look-up, the inner web view and Back, internal
// pages, the picture screen and the update screen the bell opens.

#include <gtest/gtest.h>

#include "menu/UpdateRefeshViewController.h"
#include "notifications/DisplayNotificationViewController.h"
#include "notifications/NotificationTableViewCell.h"
#include "notifications/NotificationViewController.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "support/MenuTestSupport.h"

namespace tovimar::test {
namespace {

using namespace platform::ui;
using Calls = std::vector<std::string>;

// ---- the row rules ----

TEST(InboxRows, ShowTheirMessageDateMarkPictureAndLink) {
    // The five lists are read in parallel by row index, but the id list is shorter than the
    // others, so rows 2 to 4 have no id to match against the read marks.
    InboxLists lists;
    lists.notificationName = {"Sale%20today1234%20all%20items", "A%20long%20message%20text", "", "", "%E2%28bad"};
    lists.notificationDate = {"d0", "d1", "d2", "d3", "d4"};
    lists.notificationImage = {"0", "www.pics.test/a.png", "", "", ""};
    lists.notificationLink = {"www.shop.test", "abc", "", "", ""};
    lists.internalLink = {"", "", "", "", ""};
    lists.notificationId = {"7", "8"};  // the stored pushes at the end have none
    const std::vector<std::string> read = {"7"};

    RowDisplay r0 = rowDisplay(lists, 0, read);
    EXPECT_EQ(r0.message, "Sale today, all items");  // no picture: never cut
    EXPECT_TRUE(r0.read);
    // A picture entry of "0" counts as no picture, so imageUrl stays empty and the message is not
    // shortened.
    EXPECT_FALSE(r0.imageUrl);
    EXPECT_EQ(r0.link, "http://www.shop.test");
    EXPECT_EQ(lists.notificationLink[0], "http://www.shop.test");

    RowDisplay r1 = rowDisplay(lists, 1, read);
    // Beside a picture only the first 15 characters are kept and ".." is added: "A long message
    // text" has 19, so "A long message " plus ".." gives the expected text, and fullText keeps all
    // of it.
    EXPECT_EQ(r1.message, "A long message ..");  // 15 characters beside a picture
    EXPECT_EQ(r1.fullText, "A long message text");
    EXPECT_EQ(r1.imageUrl, "http://www.pics.test/a.png");
    EXPECT_EQ(lists.notificationImage[1], "http://www.pics.test/a.png");
    EXPECT_FALSE(r1.read);

    // Row 2 has an empty name, so it is empty, but only row 0 can be the placeholder.
    EXPECT_TRUE(rowDisplay(lists, 2, read).empty);
    EXPECT_FALSE(rowDisplay(lists, 2, read).placeholder);  // only row 0 says "No New Notification"
    RowDisplay r4 = rowDisplay(lists, 4, read);
    EXPECT_EQ(r4.message, "%E2%28bad");  // escapes that do not decode show as sent
    EXPECT_FALSE(r4.read);               // past the ids: unread

    // A list whose only name is empty shows the placeholder at row 0, which is the same shape the
    // empty-inbox screen test opens.
    InboxLists onlyEmpty;
    onlyEmpty.notificationName = {""};
    EXPECT_TRUE(rowDisplay(onlyEmpty, 0, read).placeholder);
}

// One single-row case: its internal page and web link, the alerts rowSelection should raise for
// them, and where rowTarget sends a tap.
struct SelectionCase {
    const char* name;
    std::string page, link;
    bool pageAlert, linkAlert;
    RowTarget target;
};

TEST(InboxRows, SelectionShowsAlertsByPageAndLink) {
    // Worked rules from the table: a link of 4 characters raises no link alert but is still the
    // target, while 5 characters raise one. A page of "0" raises the page alert but targets
    // nothing. When both are set, the link is the target.
    const SelectionCase cases[] = {
        {"page only", "news", "", true, false, RowTarget::Page},
        {"link of 4", "", "a.io", false, false, RowTarget::Link},
        {"link of 5", "", "ab.io", false, true, RowTarget::Link},
        {"both", "news", "http://x.test", true, true, RowTarget::Link},
        {"page 0", "0", "", true, false, RowTarget::Nothing},
        {"neither", "", "", false, false, RowTarget::Nothing},
    };
    for (const auto& c : cases) {
        InboxLists lists;
        lists.notificationName = {"m"};
        lists.internalLink = {c.page};
        lists.notificationLink = {c.link};
        RowSelection s = rowSelection(lists, 0);
        EXPECT_EQ(s.pageAlert, c.pageAlert) << c.name;
        EXPECT_EQ(s.linkAlert, c.linkAlert) << c.name;
        // plainAlert is expected exactly when neither the page alert nor the link alert is raised.
        EXPECT_EQ(s.plainAlert(), !c.pageAlert && !c.linkAlert) << c.name;
        EXPECT_EQ(rowTarget(lists, 0), c.target) << c.name;
    }
}

TEST(InboxRows, ReadMarksKeepTheLastElevenAndAreTrimmedOnlyWhenOneIsAdded) {
    std::vector<std::string> ids;
    // markRead returns a new list instead of changing its argument; adding the twelfth id drops
    // "1", which leaves eleven.
    for (int i = 1; i <= 12; ++i) ids = markRead(ids, std::to_string(i));
    EXPECT_EQ(ids, (Calls{"2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}));
    // An id that is already present changes nothing, even when the list is full, so nothing old is
    // dropped.
    EXPECT_EQ(markRead(ids, "5"), ids);           // read already: nothing dropped
    EXPECT_EQ(markRead(ids, std::nullopt), ids);  // a row without an id records nothing
    // A new id on a full list of eleven drops the oldest, "2", which leaves "3" at the front.
    EXPECT_EQ(markRead(ids, "13").front(), "3");
}

// ---- the screen ----

class Inbox : public ::testing::Test {
protected:
    std::shared_ptr<NotificationViewController> open(TestApp& t, InboxLists lists) {
        // Wraps bare lists in the same launch settings the inbox commands use, through launchOf.
        return open(t, launchOf(t, std::move(lists)));
    }
    std::shared_ptr<NotificationViewController> open(TestApp& t, NotificationViewController::Launch launch) {
        auto inbox = std::make_shared<NotificationViewController>(std::move(launch));
        // Events are cleared after presenting, so each test sees only the page calls and alerts
        // that follow the opening.
        presentOverMain(t, inbox);
        t.clearEvents();
        return inbox;
    }
    // An inbox of one row linking to www.shop.test/sale, whose link the user opened with "View".
    std::shared_ptr<NotificationViewController> openShopLink(TestApp& t) {
        // rows() gives a link of "0", which means none. It is replaced with a web link so that
        // tapping the row raises the link alert whose "View" opens the inner web view.
        auto l = rows(1);
        l.notificationLink[0] = "www.shop.test/sale";
        auto inbox = open(t, l);
        inbox->table()->tapRow({0, 0});
        // If no alert appears, nothing is tapped and no web view opens; callers check check() or
        // innerWebView() to catch that.
        if (auto alert = t.topAlert()) alert->tapButton("View");
        return inbox;
    }
    // An inbox of `lists` over the main screen, as the inbox commands link it.
    static NotificationViewController::Launch launchOf(TestApp& t, InboxLists lists) {
        NotificationViewController::Launch l;
        l.lists = std::move(lists);
        l.appName = "Sample";
        l.lastNotification = "Last Notifications";
        // The inbox is handed the main screen's web view, which is where page calls such as the
        // badge element and internal pages go.
        l.webView = t.mainScreen().webView();
        return l;
    }
    // Each row gets a name with an escaped blank, a picture and link of "0" (none), no internal
    // page, and a distinct id "id<i>".
    static InboxLists rows(std::size_t n) {
        InboxLists l;
        for (std::size_t i = 0; i < n; ++i) {
            l.notificationName.push_back("Message%20" + std::to_string(i));
            l.notificationDate.push_back("date");
            l.notificationImage.push_back("0");
            l.notificationLink.push_back("0");
            l.internalLink.push_back("");
            l.notificationId.push_back("id" + std::to_string(i));
        }
        return l;
    }
    // Loopback server that the menu app asks for the App Store look-up.
    LoopbackServer store;
};

TEST_F(Inbox, TwelveSelectionsThenAReadRowKeepTheLastElevenIds) {
    TestApp t(menuApp(store));
    // Twelve rows with distinct ids, so twelve selections add twelve marks to a list that keeps
    // eleven.
    auto inbox = open(t, rows(12));
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(inbox->table()->tapRow({0, i}));
        ASSERT_TRUE(t.topAlert());
        // A row with no page and no link raises the plain alert, with the decoded message and a
        // single OK.
        EXPECT_EQ(t.topAlert()->describe(), "\"Notification Message\" | \"Message " + std::to_string(i) + "\" | [\"OK\"]");
        t.topAlert()->tapButton(0);
    }
    // After twelve selections, "idArray" holds eleven ids, and "id0" has been dropped.
    auto stored = *t.defaults().stringArrayForKey("idArray");
    EXPECT_EQ(stored.size(), 11u);
    EXPECT_EQ(stored.front(), "id1");
    // Selecting row 5 again, which is already read, must leave the stored ids as they were.
    inbox->table()->tapRow({0, 5});
    t.topAlert()->tapButton(0);
    EXPECT_EQ(*t.defaults().stringArrayForKey("idArray"), stored);
    auto cell = std::dynamic_pointer_cast<NotificationTableViewCell>(inbox->table()->cellForRowAtIndexPath({0, 5}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->message->text, "Message 5");
}

TEST_F(Inbox, TheEmptyListShowsOneRowThatCannotBeSelected) {
    TestApp t(menuApp(store));
    InboxLists l;
    l.notificationName = {""};
    l.notificationDate = {""};
    auto inbox = open(t, l);
    // The placeholder row shows its text in the date label, hides the message, read mark and link
    // button, removes its view and turns off interaction, so it cannot be selected.
    auto cell = std::dynamic_pointer_cast<NotificationTableViewCell>(inbox->table()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->date->text, "No New Notification");
    EXPECT_TRUE(cell->message->hidden());
    EXPECT_TRUE(cell->read_unread->hidden());
    EXPECT_TRUE(cell->urlButton->hidden());
    EXPECT_EQ(cell->view->superview(), nullptr);
    EXPECT_FALSE(cell->userInteractionEnabled());
}

// One case: the bundle identifier written to Info.json, the store's answer (none when
// unreachable), and whether the bell should be added.
struct BellCase {
    const char* name;
    const char* bundleIdentifier;
    std::optional<std::string> answer;  // none: the store is unreachable
    bool shown;
};

TEST_F(Inbox, TheBellFollowsTheStoreLookup) {
    // An empty store answer hides the bell unless the identifier is one of the builder's own; an
    // answer that is not JSON, or a JSON list, hides it; and offline hides it even for the
    // builder's app.
    const BellCase cases[] = {
        {"listed", "com.tovimar.sample", storeListing("https://store.example/app/id7"), true},
        {"not in the store", "com.tovimar.sample", std::string(kNotInStore), false},
        {"not JSON", "com.tovimar.sample", std::string("<html/>"), false},
        {"a JSON list", "com.kulo.tovimar", std::string("[1]"), false},
        {"builder's own app, empty", "com.kulo.tovimar", std::string(kNotInStore), true},
        {"builder's other app, empty", "com.tovimar.tovimar", std::string(kNotInStore), true},
        {"offline, builder's app", "com.tovimar.tovimar", std::nullopt, false},
    };
    for (const auto& c : cases) {
        LoopbackServer server;
        TestAppOptions o = menuApp(server, c.answer.value_or(kNotInStore));
        o.bundleFiles["Info.json"] =
            std::string(R"({"CFBundleName":"Sample","CFBundleIdentifier":")") + c.bundleIdentifier + "\"}";
        if (!c.answer) o.settings[settings::kAppStoreLookupUrl] = LoopbackServer::refusedUrl("/lookup");
        TestApp t(o);
        auto inbox = open(t, rows(1));
        // The bell is added only when the look-up answers, so fetches are settled before its
        // superview is checked.
        settleFetches(t);
        EXPECT_EQ(inbox->bell()->superview() != nullptr, c.shown) << c.name;
    }
}

// The inbox shows at once with its rows while the store holds the look-up;
// the bell takes its place (over the views the inbox had, mirrored right to
// left) when the answer comes.
TEST_F(Inbox, TheInboxShowsAtOnceAndItsBellComesWithTheStoresAnswer) {
    // Holding /lookup keeps the store's answer back, so the inbox can be checked before the bell
    // exists.
    store.hold("/lookup");
    // The "lang" setting of "sa" gives the mirrored layout that the frame check at the end
    // expects.
    TestApp t(menuApp(store, storeListing("https://store.example/app/id7"), "iphone6", {{"lang", "sa"}}));
    auto inbox = open(t, rows(2));
    EXPECT_EQ(t.topScreen(), inbox.get());
    EXPECT_EQ(inbox->table()->numberOfRowsInSection(0), 2);
    // Waits until the look-up has reached the server, so the bell's absence is checked while a
    // request is really pending.
    ASSERT_TRUE(store.waitForHeld("/lookup", 1));
    EXPECT_EQ(inbox->bell()->superview(), nullptr);
    // Snapshot of the subviews: the bell must be appended last, on top of the views that were
    // already there.
    const auto before = inbox->view()->subviews();
    store.release("/lookup");
    settleFetches(t);
    ASSERT_EQ(inbox->bell()->superview(), inbox->view().get());
    auto after = inbox->view()->subviews();
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.back(), inbox->bell());
    // In the mirrored layout the bell sits at the left edge, 40 by 44.
    EXPECT_EQ(inbox->bell()->frame(), Rect(0, 0, 40, 44)) << "mirrored from the right edge";
}

TEST_F(Inbox, BackClosesTheWebViewFirstThenTheInbox) {
    TestApp t(menuApp(store));
    auto inbox = openShopLink(t);
    ASSERT_TRUE(inbox->check());
    EXPECT_EQ(inbox->innerWebView()->currentUrl(), "http://www.shop.test/sale");
    // The first Back only closes the inner web view; the inbox stays in front.
    inbox->backButton()->tap();
    EXPECT_FALSE(inbox->check());
    EXPECT_EQ(inbox->innerWebView(), nullptr);
    EXPECT_EQ(t.topScreen(), inbox.get());
    inbox->backButton()->tap();
    t.runUntilIdle();
    EXPECT_EQ(t.topScreen(), &t.mainScreen());
    // The second Back dismisses the inbox with a 0.7-second push-from-bottom transition on the key
    // window, and makes no page calls.
    const Transition* push = t.application().keyWindow()->layer().animationForKey("transition");
    ASSERT_TRUE(push);
    EXPECT_EQ(push->describe(), "push fromBottom 0.7s");
    EXPECT_TRUE(screenPageCalls(t).empty());
}

// The inner web view's spinner goes when its load ends, failed or not; only a
// failure for want of a connection says so.
TEST_F(Inbox, TheWebViewsSpinnerEndsWithItsLoad) {
    struct Case {
        const char* what;
        std::optional<int> failure;
        bool alert;
    };
    for (const Case& c :
         {Case{"loaded", std::nullopt, false}, Case{"cannot connect", platform::http_error::CannotConnectToHost, false},
          Case{"offline", platform::http_error::NotConnectedToInternet, true}}) {
        SCOPED_TRACE(c.what);
        TestApp t(menuApp(store));
        if (c.failure) NetworkConditions::current().failingHosts["www.shop.test"] = *c.failure;
        auto inbox = openShopLink(t);
        // The spinner exists as soon as the link opens, before runUntilIdle lets the load end.
        ASSERT_TRUE(inbox->webSpinner());
        t.runUntilIdle();
        EXPECT_TRUE(inbox->webSpinner()->hidden());
        // Only NotConnectedToInternet raises an alert; CannotConnectToHost hides the spinner
        // without one.
        EXPECT_EQ(t.topAlert() != nullptr, c.alert);
    }
}

TEST_F(Inbox, OnlyWebLinksOpenInside) {
    TestApp t(menuApp(store));
    auto l = rows(1);
    l.notificationLink[0] = "javascript:alert(1)";
    auto inbox = open(t, l);
    // A javascript: link given to urlClicked does not open the inner web view, so check() stays
    // false.
    inbox->urlClicked(
        *std::dynamic_pointer_cast<NotificationTableViewCell>(inbox->table()->cellForRowAtIndexPath({0, 0}))
             ->urlButton);
    EXPECT_FALSE(inbox->check());
}

TEST_F(Inbox, AnInternalPageIsAskedForAndTheInboxClosesThreeSecondsLater) {
    TestApp t(menuApp(store));
    auto l = rows(1);
    l.internalLink[0] = "offers";
    auto inbox = open(t, l);
    auto cell = std::dynamic_pointer_cast<NotificationTableViewCell>(inbox->table()->cellForRowAtIndexPath({0, 0}));
    // The row's button asks the main page for the internal page and starts the page spinner; the
    // inbox closes 3 seconds later, still up at 2.9 and gone at 3.0.
    cell->urlButton->tap();
    t.runUntilIdle();
    EXPECT_EQ(screenPageCalls(t), Calls{"openpagefromnotification('offers');"});
    EXPECT_TRUE(inbox->pageSpinner()->isAnimating());
    t.advance(2.9);
    EXPECT_EQ(t.topScreen(), inbox.get());
    t.advance(0.1);
    EXPECT_EQ(t.topScreen(), &t.mainScreen());
}

// The inbox asks to close itself 3 seconds after asking for an internal page,
// while the update screen its bell opened is in front: the update screen stays
// (it is the user's), and the inbox closes once it is in front again. The
// update screen hears the request once, as it appears again.
TEST_F(Inbox, AnInboxUnderItsUpdateScreenClosesAfterIt) {
    TestApp t(menuApp(store));
    std::string png = pngBytes(2, 2);
    t.defaults().setData(std::vector<std::uint8_t>(png.begin(), png.end()), "BgImgData");
    auto inbox = open(t, rows(1));
    inbox->updateviewcontroller();
    auto* update = dynamic_cast<UpdateRefeshViewController*>(t.topScreen());
    ASSERT_TRUE(update);
    // dismissView is the update screen's hook for the inbox's close request. It returns false here
    // because no close has been asked for yet.
    auto closed = update->launch().dismissView;
    ASSERT_TRUE(closed);
    EXPECT_FALSE(closed());

    // getPage starts the 3-second close while the update screen is still in front of the inbox.
    inbox->getPage("offers");
    t.advance(3);
    EXPECT_EQ(t.topScreen(), update) << "the inbox's close does not take the screen over it";
    // The inbox is still presented by the main screen, since its close was held back.
    EXPECT_EQ(inbox->presentingViewController(), &t.mainScreen());

    // A screen comes over the update screen and goes: the update screen
    // appears again, hears the request and closes; the inbox closes after it.
    auto cover = std::make_shared<platform::ui::ViewController>();
    // Covering and uncovering the update screen makes it appear again, which is when it takes up
    // the held request.
    update->presentViewController(cover, false);
    t.runUntilIdle();
    cover->dismissViewController(false);
    t.runUntilIdle();
    EXPECT_EQ(t.topScreen(), &t.mainScreen());
    EXPECT_EQ(inbox->presentingViewController(), nullptr);
    // After the request has been handed over once, the hook returns false again.
    EXPECT_FALSE(closed()) << "the request is given once";
}

TEST_F(Inbox, TheBellHandsTheTextsOnWithTheirDefaults) {
    LoopbackServer pictures;
    std::string background = servePicture(pictures, "/bg.png");
    TestApp t(menuApp(store, kNotInStore, "iphone6", {{"Bgimage", background}}));
    auto launch = launchOf(t, rows(1));
    // Worked hand-over: the description becomes "", "Rate us" stays, the missing share and date
    // texts become "Share Now" and "Date", a login of "True" arrives as "false", and
    // updateAvailable "true" arrives as m_pAutoUpdateValue.
    launch.refresh.appUpdateAvailableDesc = "Auto Update Description";
    launch.refresh.rateNow = "Rate us";
    launch.updateAvailable = "true";
    launch.m_pLoginAvailable = "True";
    auto inbox = open(t, std::move(launch));
    // The badge of 2 is what the badge element page call shows when the bell is tapped.
    t.application().setApplicationIconBadgeNumber(2);
    inbox->updateviewcontroller();
    EXPECT_EQ(screenPageCalls(t),
              Calls{"$('#supValueChange').empty();$('#supValueChange').show();$('#supValueChange').append('2');"});
    // With no stored "BgImgData", the update screen waits for the Bgimage picture to be fetched.
    EXPECT_EQ(t.topScreen(), inbox.get());  // waits for the background picture
    settleFetches(t);
    auto* screen = dynamic_cast<UpdateRefeshViewController*>(t.topScreen());
    ASSERT_TRUE(screen);
    const auto& given = screen->launch();
    EXPECT_EQ(given.appUpdateAvailableDesc, "");
    EXPECT_EQ(given.rateNow, "Rate us");
    EXPECT_EQ(given.shareNow, "Share Now");
    EXPECT_EQ(given.date, "Date");
    EXPECT_EQ(given.m_pLoginAvailable, "false");
    EXPECT_EQ(given.m_pAutoUpdateValue, "true");
    EXPECT_EQ(given.appName, "Sample");
    EXPECT_EQ(given.webView.lock().get(), t.mainScreen().webView().get());
    // The fetched background is stored under "BgImgData", which lets the next opening skip the
    // wait.
    EXPECT_TRUE(t.defaults().dataForKey("BgImgData"));  // kept for the next time
}

TEST_F(Inbox, TappingAPictureOpensTheImageScreen) {
    LoopbackServer pictures;
    servePicture(pictures, "/a.png");
    TestApp t(menuApp(store));
    auto l = rows(2);
    // Only row 1 gets a real picture URL; row 0 keeps "0", so it has no picture.
    l.notificationImage[1] = pictures.url("/a.png");
    auto inbox = open(t, l);
    // The picture is fetched before the cell can show it and add its tap recognizer.
    settleFetches(t);
    auto cell = std::dynamic_pointer_cast<NotificationTableViewCell>(inbox->table()->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(cell && cell->image->image());
    // Exactly one visible tap recognizer is expected on the picture row.
    auto taps = visibleRecognizers(*cell, "Tap");
    ASSERT_EQ(taps.size(), 1u);
    static_cast<TapGestureRecognizer&>(*taps[0]).tap();
    t.runUntilIdle();
    auto* screen = dynamic_cast<DisplayNotificationViewController*>(t.topScreen());
    ASSERT_TRUE(screen);
    // The picture screen gets the row's picture URL and the inbox's app name.
    EXPECT_EQ(screen->launch().urlString, pictures.url("/a.png"));
    EXPECT_EQ(screen->launch().appName, "Sample");
}

TEST_F(Inbox, LoadingResetsTheBadgeAndHidesThePageElement) {
    TestApp t(menuApp(store));
    t.application().setApplicationIconBadgeNumber(4);
    t.clearEvents();
    // A launch with no lists: loading the inbox alone resets the badge and hides the page element.
    NotificationViewController::Launch launch;
    launch.webView = t.mainScreen().webView();
    presentOverMain(t, std::make_shared<NotificationViewController>(std::move(launch)));
    EXPECT_EQ(t.application().applicationIconBadgeNumber(), 0);
    EXPECT_EQ(screenPageCalls(t),
              Calls{"$('#supValueChange').empty();$('#supValueChange').hide();$('#supValueChange').append('0');"});
}

}  // namespace
}  // namespace tovimar::test
