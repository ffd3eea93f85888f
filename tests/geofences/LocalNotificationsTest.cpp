// The app delegate's local notifications: geofence notices by their content,
// the pop-up panel, beacon notices, the badge, notices opened from the
// system's list, over whatever screen is in front, and notices that launch the
// app or wait for it while it is not running.

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "GeofenceTestSupport.h"
#include "app/AppDelegate.h"
#include "app/MainViewController.h"
#include "notifications/NotificationDetailsViewController.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/text/Locale.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ScreenPicture.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace tovimar::test {
namespace {

using platform::ui::LocalNotification;

// Builds a notice whose alert body is the given text and whose user info is the given fields with
// "kind" set to "geofence"; that kind replaces any kind already in the fields. The fields arrive
// by value so they can be moved into the notice.
LocalNotification geofenceNotice(const std::string& text, nlohmann::json info) {
    LocalNotification n;
    n.alertBody = text;
    info["kind"] = "geofence";
    n.userInfo = std::move(info);
    return n;
}

// Each test gets its own running app from locationApp, with the stored app name set to "Fence
// App", which the detail screen shows as its app name. The event record is cleared so that later
// checks see only what the notices cause.
struct NoticeApp {
    NoticeApp() : t(locationApp()) {
        t.defaults().setString("Fence App", "appName");
        t.clearEvents();
    }
    // Hands the notice straight to the app delegate, as the system does while the app is running.
    // It then runs the loop until idle, so that presented screens, alerts, panels and page calls
    // are in place before the test reads them.
    void receive(const LocalNotification& n) {
        t.appDelegate().didReceiveLocalNotification(t.application(), n);
        t.runUntilIdle();
    }
    // Null whenever the top screen is not a detail screen, so tests can assert that no detail
    // screen opened.
    NotificationDetailsViewController* details() {
        return dynamic_cast<NotificationDetailsViewController*>(t.topScreen());
    }
    TestApp t;
};

// A screen the user opened from the page.
struct FeatureScreen : platform::ui::ViewController {};

// Ways the user has a screen in front of the main screen when a notice is opened.
struct Front {
    // Label for SCOPED_TRACE, so a failure names the arrangement it happened under.
    const char* what;
    // Puts the arrangement's screen in front of the main screen in the given app.
    std::function<void(TestApp&)> open;
};

std::vector<Front> screensInFront() {
    // Presents a chain of depth feature screens, each one on the screen before it, starting at the
    // main screen. Depth 1 gives a feature screen; depth 2 gives a screen over a feature screen.
    auto present = [](TestApp& t, int depth) {
        platform::ui::ViewController* top = &t.mainScreen();
        for (int i = 0; i < depth; ++i) {
            auto screen = std::make_shared<FeatureScreen>();
            top->presentViewController(screen, false);
            top = screen.get();
        }
        // The presentations settle here, so that the caller's topScreen is the last screen
        // presented.
        t.runUntilIdle();
    };
    return {{"a feature screen", [present](TestApp& t) { present(t, 1); }},
            {"a screen over a feature screen", [present](TestApp& t) { present(t, 2); }},
            {"the inbox", [](TestApp& t) {
                 // The inbox comes up through the page's notificationpage command. An ASSERT
                 // failure inside this lambda returns only from the lambda, so the test that calls
                 // it checks again that something other than the main screen is in front.
                 t.navigate("notificationpage:Sale%20today@$@1%20Jan@$@0@$@0@$@@$@n1");
                 ASSERT_EQ(t.topScreen()->className(), "NotificationViewController");
             }}};
}

TEST(GeofenceNotice, ImageAndLinkOpenTheDetailScreen) {
    NoticeApp a;
    // The image text has a blank in it and no scheme; the link is a full web address.
    a.receive(geofenceNotice("Hello", {{"image", "www.localhost:9/ a.png"}, {"url", "http://example.com"}}));
    auto* d = a.details();
    ASSERT_NE(d, nullptr);
    const auto& given = d->launch();
    EXPECT_EQ(given.urlImage, "http://www.localhost:9/a.png");  // blanks gone, "www" made a web address
    EXPECT_EQ(given.webUrl, "http://example.com");
    EXPECT_EQ(given.msg, "Hello");
    EXPECT_EQ(given.nameApp, "Fence App");  // from the stored app name
    // A notice that has a link and no page gives the detail screen no web view.
    EXPECT_TRUE(given.webView.expired());
    // Only a tap on the pop-up panel's link sets this flag, as a later test shows.
    EXPECT_FALSE(given.viewCheck);
    EXPECT_EQ(d->nibName(), NotificationDetailsViewController::layoutName());
}

TEST(GeofenceNotice, ImageAndPageOpenTheDetailScreenWithTheMainWebView) {
    NoticeApp a;
    // The page name has a blank that should be gone by the time the detail screen gets it.
    a.receive(geofenceNotice("Hello", {{"image", "http://127.0.0.1:9/a.png"}, {"localUrl", "menu .html"}}));
    auto* d = a.details();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->launch().internalUrl, "menu.html");
    // With a page, the detail screen is handed the page's own web view, the same one the main
    // screen shows.
    EXPECT_EQ(d->launch().webView.lock().get(), &a.t.pageWebView());
}

TEST(GeofenceNotice, PageOnlyShowsTheLoaderAndOpensThePageSixSecondsLater) {
    NoticeApp a;
    a.receive(geofenceNotice("Hello", {{"localUrl", "it's.html"}}));
    // A notice with only a page opens no screen; the page's loader is shown straight away.
    EXPECT_EQ(a.t.pageCalls(), (std::vector<std::string>{"$('.tovimar-loader').show()"}));
    a.t.clearEvents();
    // After 5.9 seconds of run-loop time the page must still be unopened.
    a.t.advance(5.9);
    for (const auto& call : a.t.pageCalls()) EXPECT_EQ(call.find("openpagefromnotification"), std::string::npos);
    // Another 0.2 seconds passes the six-second mark, at 6.1 s. The page must be opened then,
    // right after the loader is hidden.
    a.t.advance(0.2);
    auto calls = a.t.pageCalls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "$('.tovimar-loader').hide();");
    EXPECT_EQ(calls.back(), "openpagefromnotification('it\\'s.html');");  // the page's text stays a text
}

// With no text, the page "abc" together with a link shows nothing. The page "ab" still ends in an
// alert with an empty message, as a notice with no fields at all does. A notice with text alone
// shows that text in the alert.
TEST(GeofenceNotice, TextAloneAndEmptyTextsEndInAnAlertOrNothing) {
    const struct {
        const char* what;
        std::string text;
        nlohmann::json info;
        bool alert;
        std::string message;
    } table[] = {
        {"text only", "Hello", nlohmann::json::object(), true, "Hello"},
        {"no text, long page and link", "", {{"url", "http://x.com"}, {"localUrl", "abc"}}, false, ""},
        {"no text, short page", "", {{"url", "http://x.com"}, {"localUrl", "ab"}}, true, ""},
        {"no text, nothing", "", nlohmann::json::object(), true, ""},
    };
    for (const auto& c : table) {
        // Each row gets a fresh app, so no alert or panel from an earlier row is still in front.
        NoticeApp a;
        a.receive(geofenceNotice(c.text, c.info));
        auto* alert = a.t.topAlert();
        if (!c.alert) {
            EXPECT_EQ(alert, nullptr) << c.what;
            // A notice that shows no alert must not open a screen either.
            EXPECT_EQ(a.t.presentedScreens().size(), 0u) << c.what;
            continue;
        }
        ASSERT_NE(alert, nullptr) << c.what;
        EXPECT_EQ(alert->title, "Notification") << c.what;
        EXPECT_EQ(alert->message, c.message) << c.what;
    }
}

// The pop-up's link stands out from its white panel, as drawn: the user
// reads the link beside "URL", not blank space.
TEST(GeofenceNotice, ThePopUpsLinkIsDrawnToBeSeenOnItsPanel) {
    NoticeApp a;
    a.receive(geofenceNotice("Open late", {{"url", "http://two.example"}}));
    auto& delegate = a.t.appDelegate();
    ASSERT_TRUE(delegate.subView());
    ASSERT_TRUE(delegate.urlButton());
    auto* window = a.t.application().keyWindow();
    ASSERT_NE(window, nullptr);
    // The loops below use the frame's points directly as pixel indices into this picture.
    const auto picture = platform::ui::drawWindowPicture(*window, 1);
    // The link's frame is given relative to the panel, so the panel's origin is added to it when
    // the link's pixels are walked.
    const auto panel = delegate.subView()->frame(), link = delegate.urlButton()->frame();
    // The pixels of the link's frame that differ from the panel's white.
    int inked = 0, all = 0;
    for (int y = static_cast<int>(panel.y() + link.y()); y < static_cast<int>(panel.y() + link.maxY()); ++y)
        for (int x = static_cast<int>(panel.x() + link.x()); x < static_cast<int>(panel.x() + link.maxX()); ++x) {
            // Pixels are stored row by row, four bytes each (red, green, blue, alpha). For
            // example, with a width of 320, the pixel at x 10, y 2 starts at byte (2*320 + 10)*4 =
            // 2600.
            const std::size_t at = (static_cast<std::size_t>(y) * picture.width + x) * 4;
            // The blue byte, at offset 2, is the last one read, so it must lie inside the buffer.
            ASSERT_LT(at + 2, picture.rgba.size());
            ++all;
            // A pixel counts as ink when any of its colour channels is below 200; pure white (255,
            // 255, 255) never counts.
            if (picture.rgba[at] < 200 || picture.rgba[at + 1] < 200 || picture.rgba[at + 2] < 200) ++inked;
        }
    EXPECT_GT(all, 0);
    EXPECT_GT(inked, 20) << "the link's title and its underline show on the white panel";
}

TEST(GeofenceNotice, LinkOnlyShowsAPopUpInSightAndItsLinkOpensTheDetailScreenOnce) {
    NoticeApp a;
    auto& delegate = a.t.appDelegate();
    a.receive(geofenceNotice("First", {{"url", "http://one.example"}}));
    // A second notice with only a link comes while the first one's panel is still up.
    a.receive(geofenceNotice("Second", {{"url", "http://two.example"}}));
    auto main = a.t.mainScreen().view();
    auto* window = a.t.application().keyWindow();
    ASSERT_TRUE(delegate.subView());
    // The panel lies in the window, above every screen.
    EXPECT_EQ(delegate.subView()->superview(), window);
    EXPECT_EQ(window->subviews().back(), delegate.subView());
    // One panel in sight, the newest: the first waits beneath it, unseen.
    std::size_t popUps = 0, inSight = 0;
    // Pop-up panels are told apart from other subviews by their size: 40 points narrower than the
    // main screen's view, and 200 high.
    for (const auto& v : window->subviews())
        if (v->frame().width() == main->frame().width() - 40 && v->frame().height() == 200) {
            ++popUps;
            if (v->isVisible()) ++inSight;
        }
    EXPECT_EQ(popUps, 2u);
    EXPECT_EQ(inSight, 1u);
    // The panel's text is the notice's text after the prefix "Message:".
    EXPECT_EQ(delegate.notificationText()->text, "Message:Second");
    EXPECT_EQ(delegate.urlButton()->title(), "http://two.example");
    EXPECT_TRUE(delegate.urlButton()->titleUnderlined);
    // The panel sits 80 points above the middle of the main view; with a height of 800 its y is
    // 320.
    EXPECT_EQ(delegate.subView()->frame().y(), main->frame().height() / 2 - 80);

    // Taps the link, as if the user's finger had lifted inside the button.
    delegate.urlButton()->sendActions(platform::ui::ControlEvent::TouchUpInside);
    a.t.runUntilIdle();
    ASSERT_NE(a.details(), nullptr);
    EXPECT_EQ(a.details()->launch().webUrl, "http://two.example");
    // The link opens at once on the screen the panel's button opened.
    EXPECT_TRUE(a.details()->launch().viewCheck);
    // The detail screen reports the same flag through check().
    EXPECT_TRUE(a.details()->check());
    // Its panel went with its link; the first shows again.
    ASSERT_TRUE(delegate.subView());
    EXPECT_TRUE(delegate.subView()->isVisible());
    // The delegate's panel is now the first one again, in sight and showing its own text.
    EXPECT_EQ(delegate.notificationText()->text, "Message:First");
    a.details()->dismissViewController(false);
    a.t.runUntilIdle();
    // Takes away the first panel, the last one left, so the delegate has no panel.
    delegate.removeSubview();
    EXPECT_FALSE(delegate.subView());
    // No other opening of the detail screen opens its link at once.
    a.receive(geofenceNotice("Third", {{"image", "http://127.0.0.1:9/a.png"}, {"url", "http://x.com"}}));
    ASSERT_NE(a.details(), nullptr);
    EXPECT_FALSE(a.details()->launch().viewCheck);
    EXPECT_FALSE(a.details()->check());
}

TEST(GeofenceNotice, OkRemovesThePopUp) {
    NoticeApp a;
    a.receive(geofenceNotice("Hello", {{"url", "http://one.example"}}));
    // Keeps its own reference to the panel, so it can still be checked after the delegate lets it
    // go.
    auto panel = a.t.appDelegate().subView();
    ASSERT_TRUE(panel);
    // removeSubview is the step the panel's OK takes; it takes the panel out of the window.
    a.t.appDelegate().removeSubview();
    EXPECT_EQ(panel->superview(), nullptr);
}

TEST(LocalNotice, TheBadgeGoesDownByOneButNeverBelowZero) {
    NoticeApp a;
    auto& app = a.t.application();
    app.setApplicationIconBadgeNumber(3);
    a.receive(geofenceNotice("Hello", {}));
    // One notice takes one off the badge: 3 becomes 2.
    EXPECT_EQ(app.applicationIconBadgeNumber(), 2);
    app.setApplicationIconBadgeNumber(0);
    // A notice with no fields at all, delivered while the badge is 0, must not push it negative.
    a.receive(LocalNotification{});
    EXPECT_EQ(app.applicationIconBadgeNumber(), 0);
}

TEST(LocalNotice, WhatANoticeShowsComesOverTheScreenInFront) {
    for (const auto& front : screensInFront()) {
        SCOPED_TRACE(front.what);
        NoticeApp a;
        auto& app = a.t.application();
        auto& delegate = a.t.appDelegate();
        front.open(a.t);
        auto* opened = a.t.topScreen();
        // Makes sure the arrangement really put a screen in front of the main screen, since the
        // lambda's own ASSERT ends only the lambda.
        ASSERT_NE(opened, &a.t.mainScreen());
        // The badge starts at 3, so each notice that shows something can be counted off: 2 after
        // the detail screen, 1 after the panel.
        app.setApplicationIconBadgeNumber(3);

        // Picture and link: the detail screen, presented by the screen in front.
        a.receive(geofenceNotice("Hello", {{"image", "http://127.0.0.1:9/a.png"}, {"url", "http://x.example"}}));
        ASSERT_NE(a.details(), nullptr);
        // The detail screen is presented by whatever screen is in front, not by the main screen.
        EXPECT_EQ(a.details()->presentingViewController(), opened);
        EXPECT_EQ(a.details()->launch().msg, "Hello");
        EXPECT_EQ(app.applicationIconBadgeNumber(), 2);
        a.details()->dismissViewController(false);
        a.t.runUntilIdle();
        // Closing the detail screen brings back the screen that was in front, not the main screen.
        EXPECT_EQ(a.t.topScreen(), opened);

        // A link alone: the panel in the window above the screen in front, and
        // its link opens the detail screen over that screen.
        a.receive(geofenceNotice("Only a link", {{"url", "http://y.example"}}));
        ASSERT_TRUE(delegate.subView());
        EXPECT_EQ(delegate.subView()->superview(), a.t.application().keyWindow());
        EXPECT_EQ(a.t.application().keyWindow()->subviews().back(), delegate.subView());
        EXPECT_EQ(app.applicationIconBadgeNumber(), 1);
        delegate.urlButton()->sendActions(platform::ui::ControlEvent::TouchUpInside);
        a.t.runUntilIdle();
        ASSERT_NE(a.details(), nullptr);
        EXPECT_EQ(a.details()->presentingViewController(), opened);
        EXPECT_EQ(a.details()->launch().webUrl, "http://y.example");
        // Opening the link also took its panel away.
        EXPECT_FALSE(delegate.subView());
    }
}

TEST(LocalNotice, WithASheetUpThePanelLiesUnderItAndTheDetailScreenTakesItsPlace) {
    for (bool panel : {false, true}) {
        SCOPED_TRACE(panel ? "the panel's link" : "the detail screen");
        NoticeApp a;
        auto& delegate = a.t.appDelegate();
        // The dirtell command with two numbers brings up an action sheet, as the next line checks.
        a.t.navigate("dirtell:555-0100,555-0199");
        ASSERT_EQ(a.t.topScreen()->className(), "ActionSheet");
        if (panel) {
            // The panel lies in the window; the sheet stays up.
            a.receive(geofenceNotice("Only a link", {{"url", "http://y.example"}}));
            ASSERT_TRUE(delegate.subView());
            EXPECT_EQ(delegate.subView()->superview(), a.t.application().keyWindow());
            EXPECT_EQ(a.t.topScreen()->className(), "ActionSheet");
            delegate.urlButton()->sendActions(platform::ui::ControlEvent::TouchUpInside);
            a.t.runUntilIdle();
        } else {
            a.receive(geofenceNotice("Hello", {{"image", "http://127.0.0.1:9/a.png"}, {"url", "http://x.example"}}));
        }
        // The sheet goes as when it is taken away (nothing is dialled); the
        // detail screen comes over the screen under it.
        ASSERT_NE(a.details(), nullptr);
        // Either way, the detail screen is presented by the main screen, the screen under the
        // sheet.
        EXPECT_EQ(a.details()->presentingViewController(), &a.t.mainScreen());
        EXPECT_TRUE(a.t.application().visibleActionSheets().empty());
        // No URL was opened, so taking the sheet away did not dial either number.
        EXPECT_TRUE(a.t.openedURLs().empty());
    }
}

TEST(LocalNotice, ANoticeNothingCanShowKeepsItsBadgeAndItsPanelsLink) {
    NoticeApp a;
    auto& app = a.t.application();
    auto& delegate = a.t.appDelegate();
    // The screen in front has left the window (nothing can be presented on it).
    auto screen = std::make_shared<FeatureScreen>();
    // A feature screen is presented and then its view is taken out of the window. It stays the
    // screen in front, but nothing can be shown on it.
    a.t.mainScreen().presentViewController(screen, false);
    a.t.runUntilIdle();
    // The view is kept so that it can be put back into the window later.
    auto view = screen->view();
    view->removeFromSuperview();
    app.setApplicationIconBadgeNumber(3);
    a.receive(geofenceNotice("Hello", {{"image", "http://127.0.0.1:9/a.png"}, {"url", "http://x.example"}}));
    EXPECT_EQ(a.details(), nullptr);
    // A notice that opened nothing leaves the badge at 3.
    EXPECT_EQ(app.applicationIconBadgeNumber(), 3) << "a notice nobody saw stays counted";
    // The panel lies in the window itself: it shows whatever the screens do.
    a.receive(geofenceNotice("Only a link", {{"url", "http://y.example"}}));
    EXPECT_TRUE(delegate.subView());
    // The panel is added to the window directly, so it still shows, and it takes one off the
    // badge.
    EXPECT_EQ(app.applicationIconBadgeNumber(), 2);

    // A panel whose link cannot open its screen stays, with its link.
    a.t.application().keyWindow()->addSubview(view);
    a.receive(geofenceNotice("Only a link", {{"url", "http://y.example"}}));
    ASSERT_TRUE(delegate.subView());
    EXPECT_EQ(app.applicationIconBadgeNumber(), 1);
    // A further screen is presented on the feature screen and its view is taken out of the window.
    // The screen the link would present on can then show nothing.
    auto blocker = std::make_shared<FeatureScreen>();
    screen->presentViewController(blocker, false);
    a.t.runUntilIdle();
    blocker->view()->removeFromSuperview();
    delegate.urlButton()->sendActions(platform::ui::ControlEvent::TouchUpInside);
    a.t.runUntilIdle();
    EXPECT_EQ(a.details(), nullptr);
    // The tap found nowhere to open its screen, so no detail screen opened and the panel is kept.
    EXPECT_TRUE(delegate.subView());
}

LocalNotification beaconNotice(const std::string& status, const std::string& coupon, const std::string& page) {
    // A beacon notice whose alert text and stored message are both "Offer", with the given status,
    // coupon index and page.
    LocalNotification n;
    n.alertBody = "Offer";
    n.userInfo = {{"kind", "beacon"}, {"status", status}, {"message", "Offer"}, {"couponIndex", coupon},
                  {"selectedPage", page}};
    return n;
}

TEST(BeaconNotice, StatusOneHandsTheCouponOrThePageToThePage) {
    const struct {
        const char *status, *coupon, *page;
        const char* call;  // none: the alert
    } table[] = {{"1", "7", "%20", "beacon('7','coupon')"},
                 {"1", "%20", "p'1", "beacon('p\\'1','anypage')"},
                 {"1", "7", "p1", nullptr},
                 {"1", "%20", "%20", nullptr},
                 {"0", "7", "%20", nullptr}};
    for (const auto& c : table) {
        NoticeApp a;
        // Each row gets a fresh app, so page calls and alerts from earlier rows do not carry over.
        a.receive(beaconNotice(c.status, c.coupon, c.page));
        if (c.call) {
            EXPECT_EQ(a.t.pageCalls(), (std::vector<std::string>{c.call}));
            EXPECT_EQ(a.t.topAlert(), nullptr);
        } else {
            ASSERT_NE(a.t.topAlert(), nullptr) << c.coupon << " " << c.page;
            EXPECT_EQ(a.t.topAlert()->title, "Offer");
            // The beacon alert has the message as its title and an empty body.
            EXPECT_EQ(a.t.topAlert()->message, "");
        }
    }
}

TEST(BeaconNotice, WithoutItsOwnValuesTheStoredOnesAreShown) {
    NoticeApp a;
    // Stored values under status, couponIndex and selectedPage stand in for a notice that has no
    // user info.
    a.t.defaults().setString("1", "status");
    a.t.defaults().setString("%20", "couponIndex");
    a.t.defaults().setString("home", "selectedPage");
    LocalNotification n;
    n.alertBody = "Offer";
    a.receive(n);  // no kind, no stored kind: a beacon notice
    EXPECT_EQ(a.t.pageCalls(), (std::vector<std::string>{"beacon('home','anypage')"}));
}

TEST(LocalNotice, AGeofenceNoticeOpenedAfterABeaconNoticeIsStillAGeofenceNotice) {
    NoticeApp a;
    // The stored value under localnotifivcationoption says the last scheduled notice was a beacon
    // notice. The notice's own kind still decides how it is handled.
    a.t.defaults().setString("beacon", "localnotifivcationoption");  // the last scheduled kind
    a.receive(geofenceNotice("Hello", {}));
    ASSERT_NE(a.t.topAlert(), nullptr);
    EXPECT_EQ(a.t.topAlert()->title, "Notification");
    EXPECT_EQ(a.t.topAlert()->message, "Hello");
}

TEST(LocalNotice, ANoticeShownInTheBackgroundIsDeliveredWhenOpened) {
    NoticeApp a;
    auto& app = a.t.application();
    // In the background, a presented notice goes to the system's list instead of to the app
    // delegate.
    app.enterBackground();
    app.presentLocalNotificationNow(geofenceNotice("Hello", {}));
    EXPECT_EQ(a.t.topAlert(), nullptr);
    ASSERT_EQ(app.shownLocalNotifications().size(), 1u);
    // Index 1 is past the end of a list that holds one notice, so the open fails.
    EXPECT_FALSE(app.openShownLocalNotification(1));
    // Opening the shown notice brings the app back to active, takes the notice off the list and
    // delivers it to the delegate.
    EXPECT_TRUE(app.openShownLocalNotification(0));
    a.t.runUntilIdle();
    EXPECT_EQ(app.state(), platform::ui::ApplicationState::Active);
    EXPECT_TRUE(app.shownLocalNotifications().empty());
    ASSERT_NE(a.t.topAlert(), nullptr);
    EXPECT_EQ(a.t.topAlert()->message, "Hello");
}

TEST(LocalNotice, ATapOnANoticeThatLaunchesTheAppOpensIt) {
    TestAppOptions o = locationApp();
    // The app is not launched with its options here, so the test can launch it with a notice in
    // the launch options.
    o.launch = false;
    // The defaults are set before launch, so the detail screen can read the app name during
    // launch.
    o.defaults = {{"appName", "Fence App"}, {"firsttime", "defined"}};
    TestApp t(o);
    auto notice = geofenceNotice("Hello", {{"image", "http://127.0.0.1:9/a.png"}, {"url", "http://x.example"}});
    // The notice is passed as JSON under the platform's local-notification launch key, as when a
    // tap on the notice starts the app.
    t.launch({{platform::ui::kLaunchOptionsLocalNotificationKey, platform::localNotificationJson(notice)}});
    auto* details = dynamic_cast<NotificationDetailsViewController*>(t.topScreen());
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->launch().msg, "Hello");
    EXPECT_EQ(details->launch().webUrl, "http://x.example");
    // At launch nothing covers the main screen, so it presents the detail screen.
    EXPECT_EQ(details->presentingViewController(), &t.mainScreen());

    // Launch options without a notice, or with a damaged one, open nothing.
    for (const auto& options : {nlohmann::json::object(), nlohmann::json{{"localNotification", "Hello"}},
                                nlohmann::json{{"localNotification", {{"alertBody", 5}}}}}) {
        // A fresh app for each set of options, built from the same settings, so each launch starts
        // with nothing presented.
        TestApp plain(o);
        plain.launch(options);
        EXPECT_TRUE(plain.presentedScreens().empty()) << options.dump();
        EXPECT_EQ(plain.topAlert(), nullptr) << options.dump();
    }
}

TEST(LocalNotice, ANoticeScheduledBeforeTheAppEndsIsShownByTheSystemAndOpensAfterTheNextLaunch) {
    NoticeApp a;
    // The calendar stands a day before the one the next start has.
    platform::setCurrentDate(platform::currentDate() - 86400);
    auto notice = geofenceNotice("Hello", {{"image", "http://127.0.0.1:9/a.png"}, {"url", "http://x.example"}});
    // The notice is due one second after the run loop's current time.
    notice.fireDate = platform::RunLoop::main().now() + 1;
    a.t.application().scheduleLocalNotification(notice);
    a.t.runUntilIdle();
    // The app ends before the notice comes; the next start is a day later.
    a.t.relaunch();
    auto& app = a.t.application();
    // After the relaunch, the notice has come as a system notice with its text: it is no longer
    // scheduled, it is in the shown list, and no screen has opened.
    EXPECT_EQ(a.t.events("notification-shown"), std::vector<std::string>{"Hello"});
    EXPECT_TRUE(app.scheduledLocalNotifications().empty());
    ASSERT_EQ(app.shownLocalNotifications().size(), 1u);
    EXPECT_TRUE(a.t.presentedScreens().empty()) << "the system shows it; the app has not opened it";

    // Opening the shown notice in the newly started app delivers it to that app, where it opens
    // the detail screen.
    ASSERT_TRUE(app.openShownLocalNotification(0));
    a.t.runUntilIdle();
    ASSERT_NE(a.details(), nullptr);
    EXPECT_EQ(a.details()->launch().msg, "Hello");
    EXPECT_EQ(a.details()->launch().webUrl, "http://x.example");
}

}  // namespace
}  // namespace tovimar::test
