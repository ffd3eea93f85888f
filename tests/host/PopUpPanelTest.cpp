// A notice's pop-up panel stays in sight above the app's screens until the
// user taps its OK or its link, whatever screens open or close meanwhile: a
// screen's own close (the inbox after View, the barcode reader after a read,
// the video launcher after its video), the user's Back on an earlier notice's
// detail screen, and a screen presented after the panel came, which does not
// hide it. The panel's badge is counted once. Its link opens its own notice,
// and it is laid out for the orientation it is shown in. A second panel lies
// over the first, and each stays until its own OK or link.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScreenCovers.h"
#include "notifications/NotificationDetailsViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarcodeReader.h"
#include "platform/ui/Controls.h"

namespace tovimar::test {
namespace {

struct Journey {
    const char* name;
    const char* screen;                  // in front when the panel comes
    std::vector<std::string> open = {};  // the user's way to it
    std::function<void(Covered&)> openHere = {};
    // What opens or closes screens while the panel is up.
    std::vector<std::string> meanwhile = {};
    std::function<void(Covered&)> meanwhileHere = {};
    const char* front;  // the screen under the panel then
    std::function<void(Covered&)> prepare = {};
};

void PrintTo(const Journey& j, std::ostream* out) { *out << j.name; }

class ThePopUpPanel : public ::testing::TestWithParam<Journey> {};

TEST_P(ThePopUpPanel, StaysAboveTheScreensUntilTheUserTapsItsOk) {
    const Journey& j = GetParam();
    Covered c;
    if (j.prepare) j.prepare(c);
    for (const auto& line : j.open) c.run(line);
    if (j.openHere) j.openHere(c);
    if (HasFatalFailure()) return;
    ASSERT_EQ(c.front(), j.screen);
    c.run("badge 3");

    showPopUp(c);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(popUpShown(c));
    for (const auto& line : j.meanwhile) c.run(line);
    if (j.meanwhileHere) j.meanwhileHere(c);
    c.app.runUntilIdle();
    if (HasFatalFailure()) return;
    EXPECT_EQ(c.front(), j.front);
    EXPECT_TRUE(popUpShown(c)) << "the panel is still up, above the screens";
    const std::string shown = c.screen();
    EXPECT_NE(shown.find("\"Message:" + std::string(kPopUpText) + "\""), std::string::npos) << shown;
    EXPECT_EQ(platform::ui::Application::shared().applicationIconBadgeNumber(), 2) << "counted once";

    closePopUp(c);
    EXPECT_FALSE(c.app.appDelegate().subView());
    EXPECT_EQ(c.screen().find(std::string("Message:") + kPopUpText), std::string::npos);
    EXPECT_EQ(c.front(), j.front);
}

INSTANTIATE_TEST_SUITE_P(
    ScreensOpenAndClose, ThePopUpPanel,
    ::testing::Values(
        Journey{.name = "TheInboxClosesItselfAfterView",
                .screen = "NotificationViewController",
                .open = {"appstore live https://store.example/app/id7", "click #inbox-two", "wait 1", "row 1",
                         "tap alert View"},
                .meanwhile = {"wait 3"},
                .front = "MainViewController"},
        Journey{.name = "TheBarcodeReaderClosesAfterARead",
                .screen = "BarcodeReaderController",
                .open = {"navigate scanner:"},
                .meanwhileHere =
                    [](Covered& c) {
                        auto* reader = dynamic_cast<platform::ui::BarcodeReaderController*>(c.app.topScreen());
                        ASSERT_TRUE(reader);
                        auto delegate = reader->readerDelegate.lock();
                        ASSERT_TRUE(delegate);
                        delegate->barcodeReaderDidFinish(*reader, {{"4006381333931", "EAN-13", 13}});
                    },
                .front = "MainViewController"},
        Journey{.name = "BackOnAnEarlierNoticesDetailScreen",
                .screen = "NotificationDetailsViewController",
                .openHere = showNotice,
                .meanwhile = {"tap back"},
                .front = "MainViewController"},
        // The launcher presents its player after the panel came, and both close at the video's end.
        Journey{.name = "TheVideoLauncherOpensItsPlayerAndClosesAfterTheVideo",
                .screen = "PlayerCallViewController",
                .open = {"navigate openvideoplayer:@@@MyFolder/clip.mov%23%23%23clip%23%23%23YES"},
                .meanwhile = {"wait 1", "wait 4"},
                .front = "MainViewController",
                .prepare = storeClip},
        // The page opens a screen while the panel is up: it comes under the panel.
        Journey{.name = "AScreenThePageOpensAfterIt",
                .screen = "MainViewController",
                .meanwhile = {"navigate pdf:"},
                .front = "PDF"}),
    [](const ::testing::TestParamInfo<Journey>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tovimar::test

namespace tovimar::test {
namespace {

// A notice that comes while the panel is up and shows otherwise (its detail
// screen, or an alert) leaves the panel its own link: the tower's link opens
// the tower's page.
TEST(ThePopUpPanelsLink, OpensItsOwnNoticeWhateverNoticesCameAfterIt) {
    for (bool detailScreen : {true, false}) {
        SCOPED_TRACE(detailScreen ? "a notice with a picture came after it" : "a notice of text alone came after it");
        Covered c;
        showPopUp(c);
        if (HasFatalFailure()) return;
        if (detailScreen) {
            showNotice(c);
            if (HasFatalFailure()) return;
            closeNotice(c);
        } else {
            platform::ui::LocalNotification n;
            n.alertBody = "The square is quiet";
            n.userInfo = {{"kind", "geofence"}};
            c.app.appDelegate().didReceiveLocalNotification(c.app.application(), n);
            c.app.runUntilIdle();
            c.run("tap alert OK");
        }
        ASSERT_TRUE(popUpShown(c));
        ASSERT_TRUE(c.app.appDelegate().urlButton()->tap());
        c.app.runUntilIdle();
        auto* details = dynamic_cast<NotificationDetailsViewController*>(c.app.topScreen());
        ASSERT_TRUE(details);
        EXPECT_EQ(details->launch().webUrl, "http://shop.example/tower");
        EXPECT_FALSE(c.app.appDelegate().subView()) << "the panel went with its link";
    }
}

// A second panel that comes while the first is up lies over it; each stays
// until its own OK or link is tapped, and the one beneath shows again once the
// one over it has gone: no notice is lost unread. The badge counts both.
TEST(ThePopUpPanels, EachStaysUntilItsOwnOkOrLinkAndTheyShowInTurn) {
    for (bool byLink : {false, true}) {
        SCOPED_TRACE(byLink ? "the second panel goes by its link" : "the second panel goes by its OK");
        Covered c;
        c.run("badge 3");
        showPopUp(c);
        if (HasFatalFailure()) return;
        c.run("wait 1");
        platform::ui::LocalNotification n;
        n.alertBody = "The kiosk has coffee";
        n.userInfo = {{"kind", "geofence"}, {"url", "http://shop.example/kiosk"}};
        c.app.appDelegate().didReceiveLocalNotification(c.app.application(), n);
        c.app.runUntilIdle();
        EXPECT_EQ(platform::ui::Application::shared().applicationIconBadgeNumber(), 1) << "both counted";

        // The second lies over the first, which waits beneath it unseen.
        ASSERT_TRUE(popUpShown(c));
        EXPECT_EQ(c.app.appDelegate().notificationText()->text, "Message:The kiosk has coffee");
        std::string shown = c.screen();
        EXPECT_NE(shown.find("\"Message:The kiosk has coffee\""), std::string::npos) << shown;
        EXPECT_EQ(shown.find(std::string("Message:") + kPopUpText), std::string::npos) << shown;

        if (byLink) {
            c.run("tap http://shop.example/kiosk");
            auto* details = dynamic_cast<NotificationDetailsViewController*>(c.app.topScreen());
            ASSERT_TRUE(details);
            EXPECT_EQ(details->launch().webUrl, "http://shop.example/kiosk");
            c.run("tap back");
        } else {
            closePopUp(c);
        }
        // The first is back in sight, with its own message and link.
        ASSERT_TRUE(popUpShown(c)) << "the first panel is still up";
        EXPECT_EQ(c.app.appDelegate().notificationText()->text, std::string("Message:") + kPopUpText);
        shown = c.screen();
        EXPECT_NE(shown.find("\"Message:" + std::string(kPopUpText) + "\""), std::string::npos) << shown;
        c.run("tap http://shop.example/tower");
        auto* details = dynamic_cast<NotificationDetailsViewController*>(c.app.topScreen());
        ASSERT_TRUE(details);
        EXPECT_EQ(details->launch().webUrl, "http://shop.example/tower");
        EXPECT_FALSE(c.app.appDelegate().subView()) << "no panel is left";
        c.run("tap back");
        EXPECT_EQ(c.screen().find("Message:"), std::string::npos);
    }
}

// The panel is laid out for the orientation it comes in, and again as the
// device turns while it is up: its OK stays on the screen.
TEST(ThePopUpPanelsLayout, FollowsTheOrientationItComesInAndEveryTurn) {
    using platform::ui::Rect;
    const Rect portrait(20, 667 / 2.0 - 80, 335, 200), landscape(20, 375 / 2.0 - 80, 627, 200);
    for (bool comesInLandscape : {false, true}) {
        SCOPED_TRACE(comesInLandscape ? "it comes in landscape" : "it comes in portrait");
        Covered c;
        if (comesInLandscape) c.run("rotate landscape");
        auto* window = c.app.application().keyWindow();
        ASSERT_TRUE(window);
        showPopUp(c);
        if (HasFatalFailure()) return;
        const auto& panel = c.app.appDelegate().subView();
        auto okOnScreen = [&] {
            for (const auto& v : panel->subviews()) {
                auto* button = dynamic_cast<platform::ui::Button*>(v.get());
                if (!button || button->title() != "OK") continue;
                const Rect ok(panel->frame().x() + button->frame().x(), panel->frame().y() + button->frame().y(),
                              button->frame().width(), button->frame().height());
                const Rect screen = window->bounds();
                const bool inside = ok.x() >= screen.x() && ok.y() >= screen.y() && ok.maxX() <= screen.maxX() &&
                                    ok.maxY() <= screen.maxY();
                return inside ? std::string() : "OK at " + ok.toString() + " in " + screen.toString();
            }
            return std::string("no OK");
        };
        EXPECT_EQ(panel->frame(), comesInLandscape ? landscape : portrait);
        EXPECT_EQ(okOnScreen(), "");
        // The device turns, and turns back, while the panel is up.
        for (bool turnsToLandscape : {!comesInLandscape, comesInLandscape}) {
            c.run(turnsToLandscape ? "rotate landscape" : "rotate portrait");
            ASSERT_EQ(window->bounds().width(), turnsToLandscape ? 667 : 375);
            EXPECT_EQ(panel->frame(), turnsToLandscape ? landscape : portrait);
            EXPECT_EQ(okOnScreen(), "");
        }
        closePopUp(c);
        EXPECT_FALSE(c.app.appDelegate().subView());
    }
}

}  // namespace
}  // namespace tovimar::test
