// The app delegate's local notifications: geofence notices by their content,
// the pop-up panel, beacon notices, the badge, and notices opened from the
// system's list.

#include <gtest/gtest.h>

#include "GeofenceTestSupport.h"
#include "app/AppDelegate.h"
#include "app/MainViewController.h"
#include "notifications/NotificationDetailsViewController.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"

namespace tovimar::test {
namespace {

using platform::ui::LocalNotification;

LocalNotification geofenceNotice(const std::string& text, nlohmann::json info) {
    LocalNotification n;
    n.alertBody = text;
    info["kind"] = "geofence";
    n.userInfo = std::move(info);
    return n;
}

struct NoticeApp {
    NoticeApp() : t(locationApp()) {
        t.defaults().setString("Fence App", "appName");
        t.clearEvents();
    }
    void receive(const LocalNotification& n) {
        t.appDelegate().didReceiveLocalNotification(t.application(), n);
        t.runUntilIdle();
    }
    NotificationDetailsViewController* details() {
        return dynamic_cast<NotificationDetailsViewController*>(t.topScreen());
    }
    TestApp t;
};

TEST(GeofenceNotice, ImageAndLinkOpenTheDetailScreen) {
    NoticeApp a;
    a.receive(geofenceNotice("Hello", {{"image", "www.localhost:9/ a.png"}, {"url", "http://example.com"}}));
    auto* d = a.details();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->urlImage, "http://www.localhost:9/a.png");  // blanks gone, "www" made a web address
    EXPECT_EQ(d->webUrl, "http://example.com");
    EXPECT_EQ(d->msg, "Hello");
    EXPECT_EQ(d->nameApp, "Fence App");  // from the stored app name
    EXPECT_TRUE(d->webView.expired());
}

TEST(GeofenceNotice, ImageAndPageOpenTheDetailScreenWithTheMainWebView) {
    NoticeApp a;
    a.receive(geofenceNotice("Hello", {{"image", "http://127.0.0.1:9/a.png"}, {"localUrl", "menu .html"}}));
    auto* d = a.details();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->internalUrl, "menu.html");
    EXPECT_EQ(d->webView.lock().get(), &a.t.pageWebView());
}

TEST(GeofenceNotice, PageOnlyShowsTheLoaderAndOpensThePageSixSecondsLater) {
    NoticeApp a;
    a.receive(geofenceNotice("Hello", {{"localUrl", "it's.html"}}));
    EXPECT_EQ(a.t.pageCalls(), (std::vector<std::string>{"$('.tovimar-loader').show()"}));
    a.t.clearEvents();
    a.t.advance(5.9);
    for (const auto& call : a.t.pageCalls()) EXPECT_EQ(call.find("openpagefromnotification"), std::string::npos);
    a.t.advance(0.2);
    auto calls = a.t.pageCalls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "$('.tovimar-loader').hide();");
    EXPECT_EQ(calls.back(), "openpagefromnotification('it\\'s.html');");  // the page's text stays a text
}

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
        NoticeApp a;
        a.receive(geofenceNotice(c.text, c.info));
        auto* alert = a.t.topAlert();
        if (!c.alert) {
            EXPECT_EQ(alert, nullptr) << c.what;
            EXPECT_EQ(a.t.presentedScreens().size(), 0u) << c.what;
            continue;
        }
        ASSERT_NE(alert, nullptr) << c.what;
        EXPECT_EQ(alert->title, "Notification") << c.what;
        EXPECT_EQ(alert->message, c.message) << c.what;
    }
}

TEST(GeofenceNotice, LinkOnlyShowsOnePopUpAndItsLinkOpensTheDetailScreenOnce) {
    NoticeApp a;
    auto& delegate = a.t.appDelegate();
    a.receive(geofenceNotice("First", {{"url", "http://one.example"}}));
    a.receive(geofenceNotice("Second", {{"url", "http://two.example"}}));
    auto main = a.t.mainScreen().view();
    int panels = 0;
    for (const auto& v : main->subviews()) panels += v == delegate.subView;
    ASSERT_TRUE(delegate.subView);
    EXPECT_EQ(panels, 1);
    EXPECT_EQ(delegate.subView->superview(), main.get());
    // The first panel is gone: a new notice replaces it.
    std::size_t popUps = 0;
    for (const auto& v : main->subviews())
        if (v->frame().width() == main->frame().width() - 40 && v->frame().height() == 200) ++popUps;
    EXPECT_EQ(popUps, 1u);
    EXPECT_EQ(delegate.notificationText->text, "Message:Second");
    EXPECT_EQ(delegate.urlButton->title(), "http://two.example");
    EXPECT_TRUE(delegate.urlButton->titleUnderlined);
    EXPECT_EQ(delegate.subView->frame().y(), main->frame().height() / 2 - 80);

    delegate.urlButton->sendActions(platform::ui::ControlEvent::TouchUpInside);
    a.t.runUntilIdle();
    ASSERT_NE(a.details(), nullptr);
    EXPECT_EQ(a.details()->webUrl, "http://two.example");
    EXPECT_TRUE(delegate.viewCheck);
    EXPECT_FALSE(delegate.subView);
    a.details()->dismissViewController(false);
    a.t.runUntilIdle();
    // Any other opening of the detail screen clears the flag again.
    a.receive(geofenceNotice("Third", {{"image", "http://127.0.0.1:9/a.png"}, {"url", "http://x.com"}}));
    EXPECT_FALSE(delegate.viewCheck);
}

TEST(GeofenceNotice, OkRemovesThePopUp) {
    NoticeApp a;
    a.receive(geofenceNotice("Hello", {{"url", "http://one.example"}}));
    auto panel = a.t.appDelegate().subView;
    ASSERT_TRUE(panel);
    a.t.appDelegate().removeSubview();
    EXPECT_EQ(panel->superview(), nullptr);
}

TEST(LocalNotice, TheBadgeGoesDownByOneButNeverBelowZero) {
    NoticeApp a;
    auto& app = a.t.application();
    app.setApplicationIconBadgeNumber(3);
    a.receive(geofenceNotice("Hello", {}));
    EXPECT_EQ(app.applicationIconBadgeNumber(), 2);
    app.setApplicationIconBadgeNumber(0);
    a.receive(LocalNotification{});
    EXPECT_EQ(app.applicationIconBadgeNumber(), 0);
}

LocalNotification beaconNotice(const std::string& status, const std::string& coupon, const std::string& page) {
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
        a.receive(beaconNotice(c.status, c.coupon, c.page));
        if (c.call) {
            EXPECT_EQ(a.t.pageCalls(), (std::vector<std::string>{c.call}));
            EXPECT_EQ(a.t.topAlert(), nullptr);
        } else {
            ASSERT_NE(a.t.topAlert(), nullptr) << c.coupon << " " << c.page;
            EXPECT_EQ(a.t.topAlert()->title, "Offer");
            EXPECT_EQ(a.t.topAlert()->message, "");
        }
    }
}

TEST(BeaconNotice, WithoutItsOwnValuesTheStoredOnesAreShown) {
    NoticeApp a;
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
    a.t.defaults().setString("beacon", "localnotifivcationoption");  // the last scheduled kind
    a.receive(geofenceNotice("Hello", {}));
    ASSERT_NE(a.t.topAlert(), nullptr);
    EXPECT_EQ(a.t.topAlert()->title, "Notification");
    EXPECT_EQ(a.t.topAlert()->message, "Hello");
}

TEST(LocalNotice, ANoticeShownInTheBackgroundIsDeliveredWhenOpened) {
    NoticeApp a;
    auto& app = a.t.application();
    app.enterBackground();
    app.presentLocalNotificationNow(geofenceNotice("Hello", {}));
    EXPECT_EQ(a.t.topAlert(), nullptr);
    ASSERT_EQ(app.shownLocalNotifications().size(), 1u);
    EXPECT_FALSE(app.openShownLocalNotification(1));
    EXPECT_TRUE(app.openShownLocalNotification(0));
    a.t.runUntilIdle();
    EXPECT_EQ(app.state(), platform::ui::ApplicationState::Active);
    EXPECT_TRUE(app.shownLocalNotifications().empty());
    ASSERT_NE(a.t.topAlert(), nullptr);
    EXPECT_EQ(a.t.topAlert()->message, "Hello");
}

}  // namespace
}  // namespace tovimar::test
