// The video player's launcher on a fake engine: its timeline from the page's
// command to the player and back, the hand-shake by which the player's closing
// closes the launcher, the page call after both dismissals, and the URL it
// answers with.

#include <algorithm>

#include <gtest/gtest.h>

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
    EXPECT_EQ(launcher()->nibName(), "PlayerCallViewController");
    // Its own view shows for a second.
    app.advance(0.99);
    EXPECT_EQ(player(), nullptr);
    app.advance(0.02);
    ASSERT_NE(player(), nullptr);
    EXPECT_EQ(player()->nibName(), "PlayerController");
    EXPECT_EQ(player()->titleBarLabel()->text, "");
    // "YES": the player starts at once, with the address exactly as the page sent it.
    EXPECT_TRUE(engine->called("prepare"));
    EXPECT_TRUE(engine->called("source http://videos.test/a%20b.mp4"));

    app.clearEvents();
    player()->goBackButtonAction();
    // The player's closing is taken by the launcher as it shows again.
    app.runUntilIdle();
    app.advance(0.5);
    EXPECT_EQ(app.topScreen(), &app.mainScreen());
    EXPECT_EQ(app.events("dismiss"), (std::vector<std::string>{"PlayerController", "PlayerCallViewController"}));
}

TEST_F(PlayerLauncherTest, TheWebViewTheLauncherWasGivenHearsOfTheEndOnce) {
    PlayerCallViewController::Launch launch;
    launch.url = "http://videos.test/a.mp4";
    launch.aawebview = std::static_pointer_cast<WebView>(app.pageWebView().self());
    app.mainScreen().presentViewController(std::make_shared<PlayerCallViewController>(std::move(launch)), true);
    app.advance(1.5);
    ASSERT_NE(player(), nullptr);
    app.clearEvents();
    player()->goBackButtonAction();
    app.runUntilIdle();
    app.advance(0.5);
    EXPECT_EQ(app.topScreen(), &app.mainScreen());
    EXPECT_EQ(app.events("dismiss"), (std::vector<std::string>{"PlayerController", "PlayerCallViewController"}));
    EXPECT_EQ(videoCalls(), 1);
}

TEST_F(PlayerLauncherTest, WithoutAWebViewNothingReachesThePageAndAnotherVideoCanFollow) {
    app.navigate("openvideoplayer:@@@http://videos.test/a.mp4%23%23%23x%23%23%23NO");
    app.advance(1.0);
    ASSERT_NE(player(), nullptr);
    // "NO": the player waits for its play button.
    EXPECT_EQ(player()->playPauseButton()->image()->name, "start_play");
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
    auto launcherOf = [](std::string url) {
        PlayerCallViewController::Launch launch;
        launch.url = std::move(url);
        return std::make_shared<PlayerCallViewController>(std::move(launch));
    };
    auto launcher = launcherOf("http://videos.test/a.mp4");
    std::string title = "kept";
    std::int64_t position = 7;
    for (auto answer : {launcher->playCtrlGetCurrMediaTitle(title, position),
                        launcher->playCtrlGetNextMediaTitle(title, position),
                        launcher->playCtrlGetPrevMediaTitle(title, position)}) {
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->absoluteString(), "http://videos.test/a.mp4");
    }
    EXPECT_EQ(title, "kept");
    EXPECT_EQ(position, 7);
    launcher = launcherOf(" ");
    EXPECT_FALSE(launcher->playCtrlGetCurrMediaTitle(title, position).has_value());

    // The player then loads nothing and keeps turning its indicator.
    app.mainScreen().presentViewController(launcher, false);
    app.advance(1.0);
    ASSERT_NE(player(), nullptr);
    EXPECT_FALSE(engine->called("prepare"));
    EXPECT_TRUE(player()->activityIndicator() && player()->activityIndicator()->isAnimating());
}

}  // namespace
}  // namespace tovimar::test
