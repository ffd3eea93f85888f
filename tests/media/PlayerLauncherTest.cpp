// The video player's launcher on a fake engine: its timeline from the page's
// command to the player and back, the `checkVar` hand-shake, the page call
// after both dismissals, and the URL it answers with.

#include <algorithm>

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "app/MainViewController.h"
#include "media/FakeVideoEngine.h"
#include "media/PlayerCallViewController.h"
#include "media/PlayerController.h"
#include "platform/ui/WebView.h"
#include "support/TestApp.h"

using namespace platform::ui;
using platform::media::VideoPlayerEngine;

namespace tovimar::test {
namespace {

class PlayerLauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_shared<FakeVideoEngine>();
        VideoPlayerEngine::setSharedPlayer(engine);
    }
    PlayerCallViewController* launcher() { return dynamic_cast<PlayerCallViewController*>(app.mainScreen().presentedViewController().get()); }
    // The page calls that tell of a video's end (the main screen makes others as it shows again).
    long videoCalls() {
        auto calls = app.pageCalls();
        return std::count(calls.begin(), calls.end(), "videoplayersuccess()");
    }
    PlayerController* player() { return dynamic_cast<PlayerController*>(app.topScreen()); }

    TestApp app;
    std::shared_ptr<FakeVideoEngine> engine;
};

TEST_F(PlayerLauncherTest, TheLauncherShowsThePlayerAfterASecondAndClosesAfterIt) {
    EXPECT_FALSE(app.navigate("openvideoplayer:@@@http://videos.test/a%20b.mp4%23%23%23Title%23%23%23YES"));
    ASSERT_NE(launcher(), nullptr);
    EXPECT_EQ(app.appDelegate().checkVar, PlayerLaunch::Playing);
    EXPECT_EQ(launcher()->nibName(), "PlayerCallViewController");
    // Its own view shows for a second.
    app.advance(0.99);
    EXPECT_EQ(player(), nullptr);
    app.advance(0.02);
    ASSERT_NE(player(), nullptr);
    EXPECT_EQ(player()->nibName(), "PlayerController");
    EXPECT_EQ(player()->appname, "");
    EXPECT_EQ(player()->openAutoPlay, "YES");
    // The address reaches the engine exactly as the page sent it.
    EXPECT_TRUE(engine->called("source http://videos.test/a%20b.mp4"));

    // The page's web view, when the launcher was given one, hears of the end.
    launcher()->aawebview = std::static_pointer_cast<WebView>(app.pageWebView().self());
    app.clearEvents();
    player()->goBackButtonAction();
    // The player's "NO" is taken by the launcher as it shows again.
    app.runUntilIdle();
    app.advance(0.5);
    EXPECT_EQ(app.topScreen(), &app.mainScreen());
    EXPECT_EQ(app.appDelegate().checkVar, PlayerLaunch::Playing);
    EXPECT_EQ(app.events("dismiss"), (std::vector<std::string>{"PlayerController", "PlayerCallViewController"}));
    EXPECT_EQ(videoCalls(), 1);
}

TEST_F(PlayerLauncherTest, WithoutAWebViewNothingReachesThePageAndAnotherVideoCanFollow) {
    app.navigate("openvideoplayer:@@@http://videos.test/a.mp4%23%23%23x%23%23%23NO");
    app.advance(1.0);
    ASSERT_NE(player(), nullptr);
    EXPECT_EQ(player()->openAutoPlay, "NO");
    EXPECT_FALSE(engine->called("prepare"));
    app.clearEvents();
    player()->goBackButtonAction();
    app.runUntilIdle();
    EXPECT_EQ(videoCalls(), 0);
    EXPECT_EQ(app.topScreen(), &app.mainScreen());
    app.navigate("openvideoplayer:@@@http://videos.test/b.mp4%23%23%23x%23%23%23YES");
    app.advance(1.0);
    ASSERT_NE(player(), nullptr);
    EXPECT_TRUE(engine->called("source http://videos.test/b.mp4"));
}

TEST_F(PlayerLauncherTest, EveryRequestOfThePlayerGetsTheSameAddressAndABlankGetsNone) {
    auto launcher = std::make_shared<PlayerCallViewController>();
    std::string title = "kept";
    std::int64_t position = 7;
    launcher->url = "http://videos.test/a.mp4";
    for (auto answer : {launcher->playCtrlGetCurrMediaTitle(title, position),
                        launcher->playCtrlGetNextMediaTitle(title, position),
                        launcher->playCtrlGetPrevMediaTitle(title, position)}) {
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->absoluteString(), "http://videos.test/a.mp4");
    }
    EXPECT_EQ(title, "kept");
    EXPECT_EQ(position, 7);
    launcher->url = " ";
    EXPECT_FALSE(launcher->playCtrlGetCurrMediaTitle(title, position).has_value());

    // The player then loads nothing and keeps turning its indicator.
    app.mainScreen().presentViewController(launcher, false);
    app.advance(1.0);
    ASSERT_NE(player(), nullptr);
    EXPECT_FALSE(engine->called("prepare"));
    EXPECT_TRUE(player()->activityView && player()->activityView->isAnimating());
}

}  // namespace
}  // namespace tovimar::test
