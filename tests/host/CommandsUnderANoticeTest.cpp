// A page command whose screen the platform refuses, because a notice's detail
// screen came over the main screen first, leaves everything as it was: no flag
// set, no badge touched, no ad spent. Once the user has closed the notice, the
// same command opens its screen. (tests/host/CoversTheUserClosesTest.cpp
// checks the same of every command of the table, generated; these are the
// journeys that were seen to go wrong, and the host's close of an ad under a
// notice.)

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScreenCovers.h"
#include "app/MainViewController.h"
#include "ads/MainScreenAds.h"
#include "platform/services/MobileAds.h"
#include "platform/ui/MailComposer.h"
#include "platform/ui/Application.h"

namespace tovimar::test {
namespace {

struct Journey {
    const char* name;
    std::function<void(Covered&)> prepare;  // before the notice comes
    std::string command;               // the page's line, under the notice
    const char* screen;                // what the command opens once the notice has gone
    // What still holds once the user closed the notice (and a few seconds passed).
    std::function<void(Covered&)> keeps;
    std::vector<std::string> after = {};  // lines once the screen is up, then `done` holds
    std::function<void(Covered&)> done = {};
};

void PrintTo(const Journey& row, std::ostream* out) { *out << row.name; }

class ACommandUnderANotice : public ::testing::TestWithParam<Journey> {};

TEST_P(ACommandUnderANotice, IsRefusedWithNothingChangedAndOpensItsScreenOnceTheNoticeHasGone) {
    const Journey& row = GetParam();
    Covered c;
    if (row.prepare) row.prepare(c);
    showNotice(c);
    if (HasFatalFailure()) return;

    c.app.clearEvents();
    c.run(row.command);
    EXPECT_EQ(c.front(), "NotificationDetailsViewController") << "the notice stays in front";
    closeNotice(c);
    c.run("wait 3");
    EXPECT_EQ(c.front(), "MainViewController");
    row.keeps(c);

    c.run(row.command);
    EXPECT_EQ(c.front(), row.screen) << "the same command opens its screen";
    for (const auto& line : row.after) c.run(line);
    if (row.done) row.done(c);
}

// A directory entry's share sheet the platform refused leaves the next
// mail of the share sheet without the directory's subject.
TEST(ADirectoryShareUnderANotice, LeavesTheNextSharedMailWithoutTheDirectorySubject) {
    Covered c;
    showNotice(c);
    if (HasFatalFailure()) return;
    c.run("navigate sharedirectory:q=0$,$Corner%20Bakery$,$q=2$,$q=3$,$q=4");
    EXPECT_EQ(c.front(), "NotificationDetailsViewController");
    closeNotice(c);
    // The page's picture, shared by mail.
    c.run("click #share-picture");
    c.run("tap alert EMail");
    auto* mail = dynamic_cast<platform::ui::MailComposer*>(c.app.topScreen());
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->subject(), "");
}

// The page's picture shared as a notice comes: the picture is saved to the
// album at once, and its share sheet, which comes once the album answered,
// comes once the user has closed the notice.
TEST(ASharedPictureUnderANotice, ItsShareSheetComesOnceTheNoticeHasGone) {
    Covered c;
    c.app.pageWebView().navigate(
        "coloringbooksu:iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP438DwHwAGgAJ/EEwb4QAAAABJRU5ErkJggg==",
        platform::ui::NavigationType::LinkClicked);
    showNotice(c);
    if (HasFatalFailure()) return;
    EXPECT_FALSE(c.app.topAlert()) << "no sheet over the notice";
    EXPECT_EQ(c.app.events("refused"), std::vector<std::string>{});
    closeNotice(c);
    ASSERT_TRUE(c.app.topAlert());
    EXPECT_EQ(c.app.topAlert()->title, "Share");
}

// The user's close of an interstitial that a notice's detail screen came over
// acts on the ad alone: the host's line says the ad is covered, and the notice
// stays. Once the user has closed the notice, the ad closes.
TEST(AnInterstitialUnderANotice, ClosesOnlyOnceTheNoticeHasGone) {
    using State = platform::MobileAdsInterstitial::State;
    Covered c;
    readyInterstitial(c);
    if (HasFatalFailure()) return;
    c.run("navigate admobinterstitial:");
    ASSERT_EQ(c.front(), "MobileAdsInterstitialViewController");
    auto ad = c.app.mainScreen().ads().interstitial();
    ASSERT_TRUE(ad);
    showNotice(c);
    if (HasFatalFailure()) return;

    c.err.str("");
    EXPECT_FALSE(c.AppScenario::run("interstitial dismiss"));
    EXPECT_NE(c.err.str().find("the interstitial is covered by NotificationDetailsViewController"), std::string::npos)
        << c.err.str();
    EXPECT_EQ(c.front(), "NotificationDetailsViewController") << "the notice stays";
    EXPECT_EQ(ad->state(), State::Shown) << "the ad is still on show";

    closeNotice(c);
    EXPECT_EQ(c.front(), "MobileAdsInterstitialViewController");
    c.run("interstitial dismiss");
    EXPECT_EQ(c.front(), "MainViewController");
    EXPECT_EQ(ad->state(), State::Dismissed);
}

const char* const kRadio = "navigate musicplayer:file://<bundle>/www/audio/first.m4a$First%20Tone$Custom$$Sample%20App";

INSTANTIATE_TEST_SUITE_P(
    Journeys, ACommandUnderANotice,
    ::testing::Values(
        // The radio's link while the notice is up: the player may open afterwards.
        Journey{.name = "TheRadioLink",
            .command = kRadio,
            .screen = "AVPlayerSampleViewController",
            .keeps = [](Covered& c) { EXPECT_FALSE(c.app.mainScreen().audio().checkFristTimeClick); },
            .after = {"tap back:", "wait 1"},
            // Its own close frees the next link.
            .done =
                [](Covered& c) {
                    EXPECT_FALSE(c.app.mainScreen().audio().checkFristTimeClick);
                    c.run(kRadio);
                    EXPECT_EQ(c.front(), "AVPlayerSampleViewController");
                }},
        // The inbox's link: its badges stay counted until the inbox has shown.
        Journey{.name = "TheInboxLink",
            .prepare = [](Covered& c) { c.run("badge 3"); },
            .command = "navigate notificationpage:Welcome%20to%20the%20app@$@1%20Jan@$@0@$@www.example.com@$@offers@$@n1",
            .screen = "NotificationViewController",
            .keeps =
                [](Covered& c) {
                    // The notice itself counted one down.
                    EXPECT_EQ(platform::ui::Application::shared().applicationIconBadgeNumber(), 2);
                    EXPECT_EQ(callsStartingWith(c.app, "$('#supValueChange').empty();$('#supValueChange').hide();").size(), 0u);
                },
            .after = {"wait 1"},
            .done = [](Covered&) { EXPECT_EQ(platform::ui::Application::shared().applicationIconBadgeNumber(), 0); }},
        // The interstitial's link: the ready ad is not spent.
        Journey{.name = "TheInterstitialLink",
            .prepare = readyInterstitial,
            .command = "navigate admobinterstitial:",
            .screen = "MobileAdsInterstitialViewController",
            .keeps =
                [](Covered& c) {
                    auto ad = c.app.mainScreen().ads().interstitial();
                    ASSERT_TRUE(ad);
                    EXPECT_TRUE(ad->isReady()) << "the ad is still ready";
                }}),
    [](const ::testing::TestParamInfo<Journey>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tovimar::test
