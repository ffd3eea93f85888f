// The full-screen video player on a fake engine: its states (waiting, loading,
// playing, paused, buffering, failed, closed), the refresh, seeking, the cache
// segments, remote-control events, the app going inactive, and closing.

#include <gtest/gtest.h>

#include "app/MainViewController.h"
#include "media/FakeVideoEngine.h"
#include "media/PlayerController.h"
#include "media/VSegmentSlider.h"
#include "platform/core/Sandbox.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "support/TestApp.h"

using namespace platform::ui;
using platform::media::VideoPlayerEngine;

namespace tovimar::test {
namespace {

// Answers every request with the same address.
class OneVideo : public PlayerControllerDelegate {
public:
    // A delegate that answers the current, next and previous requests with the same address,
    // leaves the title and position arguments alone, and counts each request in asked.
    explicit OneVideo(std::string url) : url(std::move(url)) {}
    std::string url;
    int asked = 0;
    std::optional<platform::Url> answer() {
        ++asked;
        return platform::Url::parse(url);
    }
    std::optional<platform::Url> playCtrlGetCurrMediaTitle(std::string&, std::int64_t&) override { return answer(); }
    std::optional<platform::Url> playCtrlGetNextMediaTitle(std::string&, std::int64_t&) override { return answer(); }
    std::optional<platform::Url> playCtrlGetPrevMediaTitle(std::string&, std::int64_t&) override { return answer(); }
};

// SetUp installs a new fake engine as the shared player before any player is built, so each test's
// engine calls and state start empty.
class PlayerControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_shared<FakeVideoEngine>();
        VideoPlayerEngine::setSharedPlayer(engine);
    }
    // Makes a new delegate and player, resets closings, presents without animation and runs until
    // idle, so the player's appearance work has reached the engine before it returns.
    std::shared_ptr<PlayerController> open(const std::string& url, std::optional<std::string> autoPlay = std::nullopt) {
        source = std::make_shared<OneVideo>(url);
        closings = 0;
        // Without openAutoPlay the player loads at once; the test with "NO" shows it then stops at
        // "setup" until the play button is pressed.
        player = std::make_shared<PlayerController>(PlayerController::Launch{
            .delegate = source,
            .appname = "Clips",
            .openAutoPlay = std::move(autoPlay),
            .playerClosed = [this] { ++closings; },
        });
        app.mainScreen().presentViewController(player, false);
        app.runUntilIdle();
        return player;
    }
    // The engine has prepared a video of `duration` milliseconds.
    void prepared(std::int64_t duration) {
        // The duration is set before the prepared report, so it is in place when the player reacts
        // to that report.
        engine->duration = duration;
        engine->screen().prepared();
    }
    // A video playing when the user leaves the app (its player paused then).
    std::shared_ptr<PlayerController> playingThenAway() {
        auto p = open("http://videos.test/a.mp4");
        prepared(1000);
        app.application().enterBackground();
        EXPECT_FALSE(engine->playing);
        return p;
    }
    // Gives "" for a button without an image, so comparing never dereferences a null image.
    std::string image(const Button& b) { return b.image() ? b.image()->name : ""; }

    TestApp app;
    std::shared_ptr<FakeVideoEngine> engine;
    std::shared_ptr<OneVideo> source;
    std::shared_ptr<PlayerController> player;
    // How often the player told its launcher that it closed.
    int closings = 0;
};

// The source is passed percent-encoded, exactly as given; cache folder "MediasCaches" goes with a
// directory under Library/Caches.
TEST_F(PlayerControllerTest, AppearingLoadsAndPlaysTheCurrentVideo) {
    auto p = open("http://videos.test/a%20b.mp4");
    EXPECT_EQ(engine->calls,
              (std::vector<std::string>{"setup", "reset", "source http://videos.test/a%20b.mp4", "hint 1",
                                        "autoswitch off", "prepare", "buffer 524288", "quality 16", "cache on",
                                        "cache folder MediasCaches"}));
    EXPECT_EQ(p->titleBarLabel()->text, "Clips");
    EXPECT_EQ(p->messageBubble()->text, "Loading...");
    EXPECT_TRUE(p->activityIndicator() && p->activityIndicator()->isAnimating());
    EXPECT_EQ(image(*p->playPauseButton()), "btn_stop");
    auto& application = app.application();
    EXPECT_TRUE(application.isIdleTimerDisabled());
    EXPECT_TRUE(application.isStatusBarHidden());
    EXPECT_TRUE(p->isFirstResponder());
    EXPECT_TRUE(fs::is_directory(app.home() / "Library/Caches/MediasCaches"));
    for (auto* hidden :
         {p->previousButton().get(), p->nextButton().get(), p->fillModeButton().get(), p->resetButton().get()})
        EXPECT_TRUE(hidden->hidden());

    // After prepared(65000) and a position of 32500 ms, waiting 0.34 s lets the refresh run: 32500
    // ms shows as 00:00:32 (seconds truncated), 65000 ms as 00:01:05, and 32500 / 65000 puts the
    // slider at 0.5.
    prepared(65000);
    EXPECT_TRUE(engine->playing);
    EXPECT_TRUE(p->messageBubble()->hidden());
    EXPECT_FALSE(p->activityIndicator()->isAnimating());
    engine->position = 65000 / 2;
    app.advance(0.34);
    EXPECT_EQ(p->positionLabel()->text, "00:00:32");
    EXPECT_EQ(p->durationLabel()->text, "00:01:05");
    EXPECT_FLOAT_EQ(p->progressSlider()->value, 0.5f);
}

// With "NO" the engine is only set up; the first press sets openVideoState to 1 and prepares, and
// later presses pause and resume, swapping the image between start_play and btn_stop.
TEST_F(PlayerControllerTest, TheWaitingModeLoadsOnTheFirstPressOnly) {
    auto p = open("http://videos.test/a.mp4", "NO");
    EXPECT_EQ(engine->calls, (std::vector<std::string>{"setup"}));
    EXPECT_TRUE(p->progressSlider()->hidden() && p->positionLabel()->hidden() && p->durationLabel()->hidden());
    EXPECT_EQ(image(*p->playPauseButton()), "start_play");
    p->playPauseButton()->tap();
    EXPECT_EQ(p->openVideoState(), 1);
    EXPECT_TRUE(engine->called("prepare"));
    EXPECT_FALSE(p->progressSlider()->hidden());
    EXPECT_EQ(image(*p->playPauseButton()), "btn_stop");
    prepared(1000);
    p->playPauseButton()->tap();
    EXPECT_FALSE(engine->playing);
    EXPECT_EQ(image(*p->playPauseButton()), "start_play");
    p->playPauseButton()->tap();
    EXPECT_TRUE(engine->playing);
    EXPECT_EQ(image(*p->playPauseButton()), "btn_stop");
}

TEST_F(PlayerControllerTest, AnEngineErrorLeavesTheScreenOpenWithAnAlert) {
    auto p = open("http://videos.test/a.mp4");
    // Buttons are disabled first, so the check below shows that the failure enables the play
    // button again.
    p->setBtnEnableStatus(false);
    engine->screen().failed(Error{"engine", -1, "no", ""});
    ASSERT_NE(app.topAlert(), nullptr);
    // The alert reads as title | message | buttons: an empty title, "URL Not Supported." and one
    // OK button; the player stays in front.
    EXPECT_EQ(app.topAlert()->describe(), "\"\" | \"URL Not Supported.\" | [\"OK\"]");
    EXPECT_TRUE(p->playPauseButton()->enabled());
    EXPECT_TRUE(p->messageBubble()->hidden());
    EXPECT_EQ(app.topScreen(), p.get());
}

TEST_F(PlayerControllerTest, BufferingPausesNetworkMediaButNotLocalMedia) {
    struct Case {
        std::string url;
        bool local;
    };
    for (const Case& c : {Case{"http://videos.test/a.mp4", false}, Case{"clip.mp4", false},
                          Case{"file://localhost/clips/a.mp4", true}}) {
        SCOPED_TRACE(c.url);
        auto p = open(c.url);
        prepared(1000);
        // Calls are cleared after preparing so that only what buffering causes is counted.
        engine->calls.clear();
        engine->screen().bufferingStart();
        EXPECT_TRUE(p->dragging());
        // For network media, 42.7 shows as "Buffering... 42%", truncated, and a rate of 12 as
        // "12KB/s"; local media gets no engine call, no bubble and no rate.
        engine->screen().bufferingUpdate(42.7);
        engine->screen().downloadRateUpdate(12);
        if (c.local) {
            EXPECT_TRUE(engine->calls.empty());
            EXPECT_TRUE(p->messageBubble()->hidden());
            EXPECT_EQ(p->downloadRateLabel()->text, "");
        } else {
            EXPECT_EQ(engine->calls, (std::vector<std::string>{"pause"}));
            EXPECT_EQ(p->messageBubble()->text, "Buffering... 42%");
            EXPECT_EQ(image(*p->playPauseButton()), "start_play");
            EXPECT_EQ(p->downloadRateLabel()->text, "12KB/s");
        }
        // Read before bufferingEnd to show that the end flips toggled, whatever its value was.
        bool toggled = p->toggled();
        engine->screen().bufferingEnd();
        EXPECT_FALSE(p->dragging());
        EXPECT_NE(p->toggled(), toggled);
        EXPECT_EQ(engine->playing, true);
        EXPECT_TRUE(c.local || p->messageBubble()->hidden());
        // Each case closes its player so the next open starts from the main screen.
        p->goBackButtonAction();
        app.runUntilIdle();
    }
}

// The engine gets "clips/a.mp4" unchanged, while mediaURL resolves it inside the home's Documents
// folder.
TEST_F(PlayerControllerTest, ARelativeNameIsHandedOnAsGivenAndTestedAsADocumentsFile) {
    auto p = open("clips/a.mp4");
    EXPECT_TRUE(engine->called("source clips/a.mp4"));
    ASSERT_TRUE(p->mediaURL().has_value());
    EXPECT_EQ(p->mediaURL()->path(), (app.home() / "Documents/clips/a.mp4").string());
}

// Sliding to 0.25 of 10000 ms shows 2500 ms as 00:00:02; the release seeks to 2500, and dragging
// stays set until the engine reports, here through notSeekable.
TEST_F(PlayerControllerTest, SeekingByDragAndByTap) {
    auto p = open("http://videos.test/a.mp4");
    prepared(10000);
    auto& slider = *p->progressSlider();
    ASSERT_TRUE(slider.touchDown());
    EXPECT_TRUE(p->dragging());
    slider.slide(0.25f);
    EXPECT_EQ(p->positionLabel()->text, "00:00:02");
    // The refresh leaves slider and label alone while dragging.
    engine->position = 9000;
    app.advance(0.34);
    EXPECT_EQ(p->positionLabel()->text, "00:00:02");
    slider.touchUp();
    EXPECT_TRUE(engine->called("seek 2500"));
    EXPECT_EQ(p->messageBubble()->text, "Buffering");
    EXPECT_TRUE(p->dragging());  // until the engine's next report
    engine->screen().notSeekable();
    EXPECT_FALSE(p->dragging());

    // The slider's first recognizer is a tap; a tap at 0.8 of the width seeks to 0.8 × 10000 =
    // 8000 ms and moves the thumb and label with it.
    auto& tap = static_cast<TapGestureRecognizer&>(*slider.gestureRecognizers().at(0));
    double width = slider.bounds().width();
    ASSERT_TRUE(tap.tap(Point{width * 0.8, 5}));
    EXPECT_TRUE(engine->called("seek 8000"));
    EXPECT_FLOAT_EQ(slider.value, 0.8f);
    EXPECT_EQ(p->positionLabel()->text, "00:00:08");
    // A tap while the thumb is held is the drag's.
    engine->calls.clear();
    // With the thumb held, a tap at 0.1 of the width, which would seek to 1000, must not seek.
    slider.touchDown();
    tap.tap(Point{width * 0.1, 5});
    EXPECT_FALSE(engine->called("seek 1000"));
}

// Before a duration exists no segments are kept; with 1000 ms, {0, 500, 750, 1000} becomes
// fractions that pair into 0–0.5 and 0.75–1.
TEST_F(PlayerControllerTest, CacheReportsPaintTheSliderOnlyWithADuration) {
    auto p = open("http://videos.test/a.mp4");
    auto& slider = *p->progressSlider();
    engine->screen().cacheUpdate({0, 500});
    EXPECT_FALSE(slider.segments().has_value());  // no duration yet
    prepared(1000);
    engine->screen().cacheUpdate({0, 500, 750, 1000});
    EXPECT_EQ(slider.segments(), (std::vector<float>{0, 0.5f, 0.75f, 1}));
    // In a 200-wide rect, the second pair gives x = 0.75 × 200 = 150 and width 0.25 × 200 = 50,
    // drawn as a 6-high bar at y 12.
    auto drawn = slider.drawRect(Rect(0, 0, 200, 30));
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1], Rect(150, 12, 50, 6));
    engine->screen().cacheNotAvailable();
    EXPECT_FALSE(slider.segments().has_value());
    engine->screen().cacheComplete();
    EXPECT_EQ(slider.segments(), (std::vector<float>{0, 1}));
    // Without a duration the refresh keeps the slider at the start.
    engine->duration = 0;
    prepared(0);
    engine->position = 300;
    app.advance(0.34);
    EXPECT_EQ(slider.value, 0.0f);
}

// The fill mode index is shared by all players: each press moves it to (index + 1) % 4 and sets
// mode index + 1, e.g. from 0 three presses give 2, 3, 4, and the next player's press wraps to 1.
TEST_F(PlayerControllerTest, FillModesCycleAcrossPlayerScreens) {
    auto p = open("http://videos.test/a.mp4");
    const int modes[] = {1, 2, 3, 4};
    int index = PlayerController::fillModeIndex();
    for (int press = 0; press < 3; ++press) {
        p->switchVideoViewModeButtonAction();
        index = (index + 1) % 4;
        EXPECT_EQ(engine->fillMode, modes[index]);
    }
    p->goBackButtonAction();
    app.runUntilIdle();
    auto next = open("http://videos.test/a.mp4");
    next->switchVideoViewModeButtonAction();
    EXPECT_EQ(engine->fillMode, modes[(index + 1) % 4]);
}

// Play then TogglePlayPause pauses; Stop reaches the engine with no call; next and previous reload
// the one address the delegate always gives.
TEST_F(PlayerControllerTest, RemoteControlEventsReachThePlayerWhileItIsFirstResponder) {
    auto p = open("http://videos.test/a.mp4");
    prepared(1000);
    auto& application = app.application();
    struct Case {
        int subtype;
        std::string call;
    };
    for (const Case& c : {Case{remote_control::Pause, "pause"}, Case{remote_control::Play, "start"},
                          Case{remote_control::TogglePlayPause, "pause"}, Case{remote_control::Stop, ""},
                          Case{remote_control::NextTrack, "source http://videos.test/a.mp4"},
                          Case{remote_control::PreviousTrack, "source http://videos.test/a.mp4"}}) {
        engine->calls.clear();
        ASSERT_TRUE(application.deliverRemoteControlEvent(c.subtype));
        if (c.call.empty())
            EXPECT_TRUE(engine->calls.empty()) << c.subtype;
        else
            EXPECT_TRUE(engine->called(c.call)) << c.subtype;
    }
    // The button's image is not the events' business.
    EXPECT_EQ(image(*p->playPauseButton()), "btn_stop");
    p->goBackButtonAction();
    app.runUntilIdle();
    // After closing, the player is no longer first responder, so remote events stop reaching it.
    EXPECT_FALSE(p->isFirstResponder());
}

// Coming back resumes and shows the engine only if the video played when the app left; after the
// user's pause it stays paused across the round trip.
TEST_F(PlayerControllerTest, ReturningToTheAppResumesOnlyAVideoThatWasPlaying) {
    auto p = playingThenAway();
    auto& application = app.application();
    EXPECT_FALSE(engine->shown);
    EXPECT_EQ(image(*p->playPauseButton()), "start_play");
    application.enterForeground();
    EXPECT_TRUE(engine->playing);
    EXPECT_TRUE(engine->shown);
    EXPECT_EQ(image(*p->playPauseButton()), "btn_stop");
    // Paused by the user: it stays paused.
    p->startPauseButtonAction();
    application.enterBackground();
    application.enterForeground();
    EXPECT_FALSE(engine->playing);
    EXPECT_EQ(image(*p->playPauseButton()), "start_play");
}

// For a playing and a user-paused video, a cover pauses the engine, and dismissing it restores the
// earlier state with no reset, reload or teardown; the refresh and hidden status bar stay.
TEST_F(PlayerControllerTest, AScreenClosedOverThePlayerPausesTheVideoWhereItIsAndItGoesOn) {
    for (bool playing : {true, false}) {
        SCOPED_TRACE(playing ? "playing" : "paused by the user");
        auto p = open("http://videos.test/a.mp4");
        prepared(1000);
        if (!playing) p->startPauseButtonAction();
        engine->calls.clear();
        // A notice's detail screen comes over the player and goes.
        p->presentViewController(std::make_shared<ViewController>(), false);
        app.runUntilIdle();
        EXPECT_FALSE(engine->playing) << "nothing plays unseen";
        p->dismissViewController(false);
        app.runUntilIdle();
        EXPECT_EQ(engine->playing, playing);
        EXPECT_EQ(image(*p->playPauseButton()), playing ? "btn_stop" : "start_play");
        // The same video goes on: not stopped, loaded again or torn down.
        for (const char* call : {"reset", "source http://videos.test/a.mp4", "prepare", "teardown"})
            EXPECT_EQ(std::count(engine->calls.begin(), engine->calls.end(), call), 0) << call;
        EXPECT_TRUE(p->refreshing());
        EXPECT_TRUE(app.application().isStatusBarHidden());
        // Each run closes its player so the next run opens a fresh one.
        p->backButton()->tap();
        app.runUntilIdle();
    }
}

// The user, away from the app while the video played, taps a notice: the
// app hears it before it becomes active again, and its detail screen comes
// over the player. The video goes on only once that screen has gone.
TEST_F(PlayerControllerTest, ANoticeThatBringsTheAppBackKeepsTheVideoPausedUnderIt) {
    // The notice is opened while the app is away; a userInfo of kind geofence brings up
    // NotificationDetailsViewController over the paused player.
    auto p = playingThenAway();
    auto& application = app.application();
    platform::LocalNotification notice;
    notice.alertBody = "Welcome to the square";
    notice.userInfo = {{"kind", "geofence"}, {"image", "http://127.0.0.1:9/n.png"}, {"url", "http://offers.example"}};
    application.presentLocalNotificationNow(notice);
    ASSERT_TRUE(application.openShownLocalNotification(0));
    app.runUntilIdle();
    ASSERT_EQ(app.topScreen()->className(), "NotificationDetailsViewController");
    EXPECT_FALSE(engine->playing) << "nothing plays under the notice";
    EXPECT_EQ(image(*p->playPauseButton()), "start_play");

    app.topScreen()->dismissViewController(false);
    app.runUntilIdle();
    EXPECT_EQ(app.topScreen(), p.get());
    EXPECT_TRUE(engine->playing);
    EXPECT_EQ(image(*p->playPauseButton()), "btn_stop");
}

// The video opens while a screen comes over the player: it starts once the player is in front.
TEST_F(PlayerControllerTest, AVideoReadyUnderACoverStartsOnceThePlayerIsInFront) {
    // A video prepared while a cover is in front does not start; dismissing the cover starts it.
    auto p = open("http://videos.test/a.mp4");
    auto cover = std::make_shared<ViewController>();
    p->presentViewController(cover, false);
    app.runUntilIdle();
    prepared(1000);
    EXPECT_FALSE(engine->playing);
    cover->dismissViewController(false);
    app.runUntilIdle();
    EXPECT_TRUE(engine->playing);
}

// Back and the playback's end each count one closing and return the main screen, with the idle
// timer, status bar and remote-control reception given back.
TEST_F(PlayerControllerTest, BackAndTheEndCloseThePlayerAndTellTheLauncher) {
    for (bool byEnd : {false, true}) {
        auto p = open("http://videos.test/a.mp4");
        prepared(1000);
        engine->calls.clear();
        if (byEnd)
            engine->screen().playbackComplete();
        else
            p->backButton()->tap();
        app.runUntilIdle();
        EXPECT_EQ(closings, 1);
        EXPECT_EQ(app.topScreen(), &app.mainScreen());
        EXPECT_FALSE(p->refreshing());
        EXPECT_FALSE(app.application().isIdleTimerDisabled());
        EXPECT_FALSE(app.application().isStatusBarHidden());
        EXPECT_FALSE(app.application().receivingRemoteControlEvents());
        // Back and the disappearance each tear the engine down; it ignores the second.
        EXPECT_EQ(std::count(engine->calls.begin(), engine->calls.end(), "teardown"), 2);
    }
}

// The tap wanted is the one on the player's root view, not the slider's; one tap hides every
// control together and sets toggled, and a second tap brings them back at full alpha.
TEST_F(PlayerControllerTest, TouchesShowAndHideTheControlsTogether) {
    auto p = open("http://videos.test/a.mp4");
    ASSERT_FALSE(p->progressSlider()->hidden());
    auto taps = visibleRecognizers(*p->view(), "Tap");
    auto viewTap = std::find_if(taps.begin(), taps.end(), [&](auto& r) { return r->view() == p->view().get(); });
    ASSERT_NE(viewTap, taps.end());
    static_cast<TapGestureRecognizer&>(**viewTap).tap();
    EXPECT_TRUE(p->progressSlider()->hidden() && p->positionLabel()->hidden() && p->durationLabel()->hidden() &&
                p->titleBar()->hidden());
    EXPECT_TRUE(p->toggled());
    EXPECT_EQ(p->fillModeButton()->alpha(), 0);
    static_cast<TapGestureRecognizer&>(**viewTap).tap();
    EXPECT_FALSE(p->progressSlider()->hidden() || p->titleBar()->hidden());
    EXPECT_EQ(p->playPauseButton()->alpha(), 1);
}

}  // namespace
}  // namespace tovimar::test
