// The services the feature screens share: the social network's current login
// generation and its posts, the movie player against the run loop's clock, the
// step counter's live figures, the keep-alive registry, and the HTTP client's
// cap on answer length.

#include <fstream>

#include <gtest/gtest.h>

#include "platform/core/NotificationCenter.h"
#include "platform/core/Recorder.h"
#include "platform/core/Sandbox.h"
#include "platform/media/MediaOutput.h"
#include "platform/media/MovieFiles.h"
#include "platform/media/MoviePlayer.h"
#include "platform/media/YouTubePlayerView.h"
#include "platform/net/Http.h"
#include "platform/services/Device.h"
#include "platform/services/KeepAlive.h"
#include "platform/services/Keychain.h"
#include "platform/services/Pedometer.h"
#include "platform/services/SocialNetworkClient.h"
#include "platform/text/Calendar.h"
#include "platform/text/Locale.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "support/LoopbackServer.h"
#include "support/MediaFiles.h"
#include "support/ScratchEnvironment.h"

using platform::SocialLoginAnswer;
using platform::SocialLoginResult;
using platform::SocialNetworkClient;
using tovimar::test::LoopbackServer;
using tovimar::test::ScratchEnvironment;
using tovimar::test::ServerReply;

namespace {

// What one login call delivered to its callback, kept so each test can inspect it after the run
// loop has been turned.
struct LoginOutcome {
    // Stays false until the callback runs, which tells "not answered yet" apart from an answer
    // with empty permissions and no error.
    bool answered = false;
    SocialLoginResult result;
    std::optional<std::string> error;
};

}  // namespace

class SocialLogin : public ::testing::Test {
protected:
    ScratchEnvironment scratch;
    SocialNetworkClient& client() { return SocialNetworkClient::shared(); }
    LoginOutcome logIn() {
        LoginOutcome out;
        client().logInWithReadPermissions({"public_profile", "email", "user_friends"},
                                          [&out](const SocialLoginResult& r, std::optional<std::string> e) {
                                              out = {true, r, e};
                                          });
        return out;
    }
};

// The login waits on an explicit answerLogin; a granted token must be stored in the keychain under
// the client's service and account, must not appear in any recorded event text, and must be gone
// after logOut.
TEST_F(SocialLogin, AGrantedLoginKeepsItsTokenInTheKeychainUntilLogOut) {
    LoginOutcome out;
    client().logInWithReadPermissions({"public_profile", "email"}, [&](const auto& r, auto e) { out = {true, r, e}; });
    // The request is pending right after the call, before the run loop has turned even once.
    EXPECT_TRUE(client().loginPending());
    scratch.loop().runUntilIdle();
    EXPECT_FALSE(out.answered) << "the login waits for the user's answer";
    EXPECT_TRUE(client().answerLogin(SocialLoginAnswer::Grant));
    scratch.loop().runUntilIdle();
    ASSERT_TRUE(out.answered);
    EXPECT_FALSE(out.error);
    EXPECT_EQ(out.result.grantedPermissions, (std::set<std::string>{"public_profile", "email"}));
    auto token = client().currentAccessToken();
    ASSERT_TRUE(token);
    EXPECT_EQ(platform::Keychain::shared().passwordForService(SocialNetworkClient::kKeychainService,
                                                              SocialNetworkClient::kKeychainAccount),
              token);
    // Scans every recorded event so that a token written into logging or diagnostics anywhere
    // fails the test, with the offending text printed.
    for (const auto& e : scratch.env().recorder().events()) EXPECT_EQ(e.text.find(*token), std::string::npos) << e.text;

    client().logOut();
    EXPECT_FALSE(client().currentAccessToken());
    // answerLogin returns false when no login is pending, so this also shows that logOut left no
    // login waiting.
    EXPECT_FALSE(client().answerLogin(SocialLoginAnswer::Grant)) << "no login is shown";
}

// setNextLoginAnswer presets the answer, so each login finishes on the next idle run without a
// call to answerLogin.
TEST_F(SocialLogin, CancelledFailedAndPartlyDeclinedLoginsSaySo) {
    client().setNextLoginAnswer(SocialLoginAnswer::Cancel);
    LoginOutcome cancelled;
    client().logInWithReadPermissions({"email"}, [&](const auto& r, auto e) { cancelled = {true, r, e}; });
    scratch.loop().runUntilIdle();
    EXPECT_TRUE(cancelled.result.cancelled);
    EXPECT_FALSE(client().currentAccessToken());

    // An error answer leaves result fields unchecked and reports only through the optional error
    // string.
    client().setNextLoginAnswer(SocialLoginAnswer::Error);
    LoginOutcome failed;
    client().logInWithReadPermissions({"email"}, [&](const auto& r, auto e) { failed = {true, r, e}; });
    scratch.loop().runUntilIdle();
    EXPECT_TRUE(failed.error);

    // The declined set is removed from the request: asking for public_profile and email with email
    // declined grants {public_profile} and reports {email} declined.
    client().setNextLoginAnswer(SocialLoginAnswer::Grant);
    client().setDeclinedPermissions({"email"});
    LoginOutcome partly;
    client().logInWithReadPermissions({"public_profile", "email"}, [&](const auto& r, auto e) {
        partly = {true, r, e};
    });
    scratch.loop().runUntilIdle();
    EXPECT_EQ(partly.result.grantedPermissions, std::set<std::string>{"public_profile"});
    EXPECT_EQ(partly.result.declinedPermissions, std::set<std::string>{"email"});
}

// The graph "me" request fails without a token, succeeds with the answer set by setMeAnswer once
// logged in, and reports setMeError's message verbatim.
TEST_F(SocialLogin, MeIsAnsweredOnlyWithAToken) {
    nlohmann::json me;
    std::optional<std::string> error;
    auto ask = [&] {
        // Clearing both results before each request keeps an earlier answer from passing for a
        // later one.
        me = nullptr;
        error.reset();
        client().startGraphRequest("me", {{"fields", "id, name, email"}}, [&](const auto& r, auto e) {
            me = r;
            error = e;
        });
        scratch.loop().runUntilIdle();
    };
    ask();
    EXPECT_TRUE(error) << "no token yet";
    client().setNextLoginAnswer(SocialLoginAnswer::Grant);
    // The empty callback is allowed; only the stored token matters for the next requests.
    client().logInWithReadPermissions({"email"}, {});
    scratch.loop().runUntilIdle();
    client().setMeAnswer({{"id", "42"}, {"name", "Ann"}, {"email", "ann@example.com"}});
    ask();
    EXPECT_FALSE(error);
    EXPECT_EQ(me["email"], "ann@example.com");
    client().setMeError("unknown error");
    ask();
    EXPECT_EQ(error, "unknown error");
}

// Posts and photo uploads share one id counter, so the status post gets "1" and the upload "2".
// The post error applies only to requests started after it is set, even though all three are
// queued before the loop runs.
TEST_F(SocialLogin, PostsAndPhotoUploadsAreAnsweredWithAnId) {
    // The session is set directly with the publish permission, skipping the login flow.
    client().setSession(true, {"publish_actions"});
    std::vector<std::string> ids;
    client().postStatusUpdate(
        "", [&](const auto& r, auto e) { ids.push_back(e ? "error" : r["id"].template get<std::string>()); });
    auto photo = platform::ui::Image::fromPixels(1, 1, {1, 2, 3, 255});
    client().uploadPhoto(
        *photo, [&](const auto& r, auto e) { ids.push_back(e ? "error" : r["id"].template get<std::string>()); });
    client().setPostError("The network is down");
    client().uploadPhoto(*photo, [&](const auto& r, auto e) { ids.push_back(e ? *e : "posted"); });
    scratch.loop().runUntilIdle();
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "The network is down"}));
    // Only the successful upload counts; the failed one is not counted.
    EXPECT_EQ(client().photoUploads(), 1u);
}

// ---- the movie player ----

class MoviePlayer : public ::testing::Test {
protected:
    // Every playback-finished notification appends its reason code and the run loop's clock at
    // that moment, so tests can check both why and when a clip ended.
    void SetUp() override {
        finished = platform::NotificationCenter::defaultCenter().addObserver(
            platform::media::kPlaybackDidFinishNotification, [this](const platform::Notification& n) {
                reasons.push_back(n.userInfo[platform::media::kPlaybackDidFinishReasonKey].get<int>());
                times.push_back(scratch.loop().now());
            });
    }
    // The root screen of a window the user sees, which the test's screens are presented over.
    std::shared_ptr<platform::ui::ViewController> shownRoot() {
        // The window is kept in a member so it outlives this call and the presented screens stay
        // on a visible window.
        window = std::make_shared<platform::ui::Window>(platform::ui::Screen::mainBounds());
        auto root = std::make_shared<platform::ui::ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        return root;
    }
    // The full-screen player of an 8-second clip, presented over `root`.
    std::shared_ptr<platform::media::MoviePlayerViewController> presentedClip(platform::ui::ViewController& root) {
        // The 8-second length is registered for the address before the screen is built, so the
        // player picks it up instead of a default.
        platform::media::MovieClips::current().setDuration("http://example.com/clip.mp4", 8);
        auto screen = std::make_shared<platform::media::MoviePlayerViewController>(
            platform::Url::parse("http://example.com/clip.mp4"));
        root.presentViewController(screen, true);
        return screen;
    }
    ScratchEnvironment scratch;
    platform::ObserverToken finished;
    std::vector<int> reasons;
    std::vector<double> times;
    std::shared_ptr<platform::ui::Window> window;
};

// The clip ends on loop time, not wall time: 2 s played, 100 s paused, then 4 more s reach the
// 6-second end. The finish is stamped at 2 + 100 + 4 = 106 even though the last advance runs on to
// 106.4.
TEST_F(MoviePlayer, AClipPlaysToItsEndOnTheRunLoopsClock) {
    platform::media::MovieClips::current().setDuration("http://example.com/ad.mp4", 6);
    auto player =
        std::make_shared<platform::media::MoviePlayerController>(platform::Url::parse("http://example.com/ad.mp4"));
    player->prepareToPlay();
    EXPECT_EQ(player->playbackState(), platform::media::MoviePlaybackState::Playing);
    scratch.loop().advance(2);
    player->pause();
    scratch.loop().advance(100);
    EXPECT_TRUE(reasons.empty()) << "a paused clip does not end";
    // Pausing freezes the position at the 2 s already played, however long the loop then runs.
    EXPECT_EQ(player->currentPlaybackTime(), 2);
    player->play();
    // 3.9 s more brings the position to 5.9, just short of the 6-second end.
    scratch.loop().advance(3.9);
    EXPECT_TRUE(reasons.empty());
    scratch.loop().advance(0.5);
    EXPECT_EQ(reasons, std::vector<int>{static_cast<int>(platform::media::MovieFinishReason::PlaybackEnded)});
    EXPECT_EQ(times.back(), 106);
    // After the end the player reports Stopped, not Paused.
    EXPECT_EQ(player->playbackState(), platform::media::MoviePlaybackState::Stopped);
}

// done() ends with UserExited; a missing file and an rtsp address each end with PlaybackError. The
// order of the reasons follows the order of the calls.
TEST_F(MoviePlayer, DoneAndUnplayableClipsEndWithTheirReasons) {
    auto player =
        std::make_shared<platform::media::MoviePlayerController>(platform::Url::parse("https://example.com/v.mp4"));
    player->play();
    scratch.loop().advance(1);
    player->done();
    auto missing =
        std::make_shared<platform::media::MoviePlayerController>(platform::Url::fileUrl("/no/such/movie.mp4"));
    missing->prepareToPlay();
    auto other = std::make_shared<platform::media::MoviePlayerController>(platform::Url::parse("rtsp://example.com/v"));
    other->prepareToPlay();
    scratch.loop().runUntilIdle();
    using R = platform::media::MovieFinishReason;
    EXPECT_EQ(reasons, (std::vector<int>{static_cast<int>(R::UserExited), static_cast<int>(R::PlaybackError),
                                         static_cast<int>(R::PlaybackError)}));
    // A long advance afterwards must not produce a second finish for any of the three players.
    scratch.loop().advance(60);
    EXPECT_EQ(reasons.size(), 3u) << "a finished clip ends once";
}

// A presented player of a sandbox file becomes the visible player and, once its clip ends,
// dismisses itself from the root.
TEST_F(MoviePlayer, TheFullScreenPlayerClosesItselfWhenItsClipEnds) {
    using namespace platform::ui;
    auto root = shownRoot();
    auto file = scratch.env().sandbox().documents() / "MyFolder" / "clip.mov";
    std::filesystem::create_directories(file.parent_path());
    // The file holds only a few bytes of text; it just has to exist so the file address is
    // playable.
    std::ofstream(file) << "movie";
    auto screen = std::make_shared<platform::media::MoviePlayerViewController>(platform::Url::fileUrl(file.string()));
    root->presentViewController(screen, true);
    scratch.loop().runUntilIdle();
    EXPECT_EQ(platform::media::MoviePlayerViewController::visiblePlayer(), screen);
    // Ten loop seconds carry the clip past its end; the following idle run lets the dismissal
    // complete.
    scratch.loop().advance(10);
    scratch.loop().runUntilIdle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(reasons.size(), 1u);
}

// Every player's video plays only in the user's sight: while the app is away
// (a background task keeping it running) each pauses where it is and a play
// asked meanwhile waits; once the app is active again each goes on, and a
// video the user paused stays paused. The media output tells what plays
// unseen, for every player at once.
TEST_F(MoviePlayer, EveryVideoPausesWhileTheAppIsAwayAndGoesOnOnceItIsBack) {
    using namespace platform::ui;
    using platform::media::MoviePlaybackState;
    using platform::media::YouTubePlayerState;
    // Three clips of 8 s are registered: one playing, one paused by the user, and one asked to
    // play only while the app is away.
    auto root = shownRoot();
    auto& clips = platform::media::MovieClips::current();
    for (const char* url :
         {"http://example.com/clip.mp4", "http://example.com/paused.mp4", "http://example.com/late.mp4"})
        clips.setDuration(url, 8);
    // Each player's view is added under the visible root so that it counts as in the user's sight.
    auto movie = [&](const char* url) {
        auto player = std::make_shared<platform::media::MoviePlayerController>(platform::Url::parse(url));
        root->view()->addSubview(player->view());
        return player;
    };
    auto clip = movie("http://example.com/clip.mp4");
    clip->prepareToPlay();
    auto paused = movie("http://example.com/paused.mp4");
    paused->prepareToPlay();
    paused->pause();
    auto youtube = std::make_shared<platform::media::YouTubePlayerView>(Rect(0, 0, 320, 200));
    root->view()->addSubview(youtube);
    ASSERT_TRUE(youtube->loadWithVideoId("vid0001", {}));
    youtube->playVideo();
    youtube->reportState(YouTubePlayerState::Playing);
    // Two seconds of play before leaving; this is the position the clip must still hold when the
    // app returns.
    scratch.loop().advance(2);
    auto& output = platform::media::MediaOutput::current();
    EXPECT_EQ(output.playingUnseen(), std::vector<std::string>{});

    auto& app = Application::shared();
    // The background task keeps the app running while it is away; it is ended at the close of the
    // test.
    const auto task = app.beginBackgroundTask({});
    app.enterBackground();
    EXPECT_TRUE(output.away());
    EXPECT_EQ(clip->playbackState(), MoviePlaybackState::Paused);
    EXPECT_EQ(youtube->playerState(), YouTubePlayerState::Paused);
    auto late = movie("http://example.com/late.mp4");
    late->prepareToPlay();
    // The late player must not start while away; it starts only after enterForeground.
    EXPECT_NE(late->playbackState(), MoviePlaybackState::Playing) << "a play asked while away waits";
    scratch.loop().advance(60);
    EXPECT_EQ(output.playingUnseen(), std::vector<std::string>{});
    EXPECT_TRUE(reasons.empty()) << "no clip ends unseen";
    // Sixty seconds away leave the clip at 2 s, so nothing advanced unseen.
    EXPECT_EQ(clip->currentPlaybackTime(), 2);

    app.enterForeground();
    EXPECT_FALSE(output.away());
    EXPECT_EQ(clip->playbackState(), MoviePlaybackState::Playing);
    EXPECT_EQ(late->playbackState(), MoviePlaybackState::Playing);
    EXPECT_EQ(youtube->playerState(), YouTubePlayerState::Playing);
    EXPECT_EQ(paused->playbackState(), MoviePlaybackState::Paused) << "what the user paused stays paused";
    // The clip has 8 - 2 = 6 s left after the return: 5.9 s is not yet the end, and 0.2 s more
    // passes it.
    scratch.loop().advance(5.9);
    EXPECT_TRUE(reasons.empty());
    scratch.loop().advance(0.2);
    EXPECT_EQ(reasons.size(), 1u) << "the clip ends in sight, 6 seconds after the return";
    app.endBackgroundTask(task);
}

// Covering the full-screen player pauses it and keeps it from ending unseen; uncovering resumes
// from the same position. A clip the user paused stays paused through a cover and uncover.
TEST_F(MoviePlayer, TheFullScreenPlayerPausesWhileAScreenCoversItAndEndsOnlyInSight) {
    using namespace platform::ui;
    auto root = shownRoot();
    auto screen = presentedClip(*root);
    scratch.loop().runUntilIdle();
    auto player = screen->moviePlayer();
    scratch.loop().advance(2);

    // A notice's detail screen comes over it; the user reads it a long while.
    auto cover = std::make_shared<ViewController>();
    screen->presentViewController(cover, true);
    scratch.loop().advance(60);
    EXPECT_EQ(player->playbackState(), platform::media::MoviePlaybackState::Paused);
    EXPECT_EQ(player->currentPlaybackTime(), 2);
    EXPECT_TRUE(reasons.empty()) << "the clip has not ended unseen";

    // Back: the clip goes on where it was, and closes at its end.
    cover->dismissViewController(true);
    scratch.loop().runUntilIdle();
    EXPECT_EQ(player->playbackState(), platform::media::MoviePlaybackState::Playing);
    // 2 s played before the cover leaves 6 s: at 5.9 s the screen is still presented; 0.2 s later
    // it ends and dismisses itself.
    scratch.loop().advance(5.9);
    EXPECT_EQ(root->presentedViewController(), screen);
    scratch.loop().advance(0.2);
    scratch.loop().runUntilIdle();
    EXPECT_EQ(reasons.size(), 1u);
    EXPECT_EQ(root->presentedViewController(), nullptr);

    // A clip the user paused stays paused when a screen comes and goes.
    auto again = presentedClip(*root);
    scratch.loop().runUntilIdle();
    again->moviePlayer()->pause();
    auto second = std::make_shared<ViewController>();
    again->presentViewController(second, true);
    scratch.loop().runUntilIdle();
    second->dismissViewController(true);
    scratch.loop().runUntilIdle();
    EXPECT_EQ(again->moviePlayer()->playbackState(), platform::media::MoviePlaybackState::Paused);
}

// The cover is presented before the player's screen appears, since no idle run happens in between,
// so the player must not start until it is first in sight.
TEST_F(MoviePlayer, AFullScreenPlayerCoveredInTheTurnItCameStartsOnceUncovered) {
    using namespace platform::ui;
    auto root = shownRoot();
    auto screen = presentedClip(*root);
    // A notice's detail screen comes over it before it has appeared.
    auto cover = std::make_shared<ViewController>();
    screen->presentViewController(cover, true);
    scratch.loop().advance(60);
    auto player = screen->moviePlayer();
    EXPECT_NE(player->playbackState(), platform::media::MoviePlaybackState::Playing) << "unseen, it waits";

    cover->dismissViewController(true);
    scratch.loop().runUntilIdle();
    EXPECT_EQ(player->playbackState(), platform::media::MoviePlaybackState::Playing) << "in sight, it starts";
    // Starting only on uncover means the full 8 s runs from then; 8.1 s passes the end.
    scratch.loop().advance(8.1);
    scratch.loop().runUntilIdle();
    EXPECT_EQ(reasons.size(), 1u) << "and ends in sight";
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

// A file clip takes its length from the file, and the view's description reports the address,
// state, position and length. A length registered for the address overrides the file, and a
// network clip with no registered length gets 10 s and no frame.
TEST_F(MoviePlayer, AFilesClipRunsItsOwnLengthAndShowsWhereItStands) {
    auto file = scratch.env().sandbox().documents() / "MyFolder" / "clip.mov";
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(tovimar::test::writeMovie(file, {2.0, 160, 40, 10, 0, "mov"}));
    auto player = std::make_shared<platform::media::MoviePlayerController>(platform::Url::fileUrl(file.string()));
    // The address is read back from the player, so the expected description and the override key
    // match how the player spells it.
    const std::string address = player->contentURL()->absoluteString();
    player->prepareToPlay();
    // The length the file states (its last frame starts at 1.9 s), not the default.
    EXPECT_EQ(player->duration(), platform::media::probeDurationSeconds(file));
    EXPECT_NEAR(player->duration(), 1.9, 0.05);
    // At 1.5 s the description reads "<address> playing 1.5/1.9s".
    scratch.loop().advance(1.5);
    EXPECT_NE(player->view()->describe().find("\"" + address + " playing 1.5/1.9s\""), std::string::npos)
        << player->view()->describe();
    auto frame = player->view()->currentFrame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(tovimar::test::showsPatternFrame(frame->width, frame->height, frame->rgba, 15));
    // 1.5 + 1 = 2.5 s passes the 1.9 s length, so the clip has ended by now.
    scratch.loop().advance(1);
    EXPECT_EQ(reasons.size(), 1u) << "ended at its length";

    // A length given for the address wins; a network clip shows no frame.
    platform::media::MovieClips::current().setDuration(address, 4);
    auto given = std::make_shared<platform::media::MoviePlayerController>(platform::Url::fileUrl(file.string()));
    given->prepareToPlay();
    // The registered 4 s wins over the file's 1.9 s.
    EXPECT_EQ(given->duration(), 4);
    auto network =
        std::make_shared<platform::media::MoviePlayerController>(platform::Url::parse("http://example.com/ad.mp4"));
    network->prepareToPlay();
    EXPECT_EQ(network->duration(), 10);
    EXPECT_FALSE(network->view()->currentFrame());
}

// ---- step counter ----

TEST(StepCounter, ACounterHearsTheStepsSinceItsStartDateEarlierDaysIncluded) {
    ScratchEnvironment scratch;
    platform::Device::current().setTimeZone("UTC");
    // The time zone and current date are pinned so that day boundaries, and so which stored day
    // counts, are fixed.
    platform::setCurrentDate(1740830400);  // 2025-03-01 12:00:00 UTC
    auto& sim = platform::PedometerSimulator::current();
    // Days are counted back from today: day 1 is yesterday with 4000 steps, day 2 the day before
    // with 2500.
    sim.setDay(1, 4000);
    sim.setDay(2, 2500);
    sim.setDayFailure(3, "refused");  // a day without an answer adds nothing
    struct Case {
        const char* what;
        double start;
        std::int64_t heard;
    };
    // Each start adds the stored days from it onward to the 300 live steps: today gives 300,
    // yesterday 4000 + 300 = 4300, and four days back 2500 + 4000 + 300 = 6800, because day 3's
    // failure adds nothing.
    for (const Case& c : {Case{"today's start", platform::dateFromComponents(2025, 3, 1), 300},
                          Case{"yesterday's start", platform::dateFromComponents(2025, 2, 28), 4300},
                          Case{"four days ago", platform::dateFromComponents(2025, 2, 25, 18), 6800}}) {
        SCOPED_TRACE(c.what);
        auto counter = platform::Pedometer::create();
        std::int64_t heard = -1;
        counter->startPedometerUpdatesFromDate(c.start, [&heard](const std::optional<platform::PedometerData>& data,
                                                                 const std::optional<platform::PedometerError>&) {
            // -2 marks a callback without data, and the initial -1 marks no callback at all, so
            // each failure shows up as a different value.
            heard = data ? data->numberOfSteps : -2;
        });
        // The counter's callback fires within this call; the check follows without turning the run
        // loop.
        sim.deliverLive(300, 200);
        EXPECT_EQ(heard, c.heard);
    }
}

// ---- keep-alive ----

TEST(KeepAliveRegistry, HoldsWhileTheHoldLivesAndLetsGoAtTheNextTurn) {
    ScratchEnvironment scratch;
    auto& registry = platform::KeepAlive::current();
    auto object = std::make_shared<int>(7);
    std::weak_ptr<int> weak = object;
    // The registry keeps its own strong reference under the given name, so resetting the caller's
    // pointer does not free the object.
    platform::KeepAlive::Hold hold = registry.keep(object, "payment");
    platform::KeepAlive::Hold copy = hold;
    object.reset();
    EXPECT_FALSE(weak.expired()) << "held while its work runs";
    EXPECT_EQ(registry.count(), 1u);
    EXPECT_EQ(registry.names(), std::vector<std::string>{"payment"});
    EXPECT_TRUE(registry.holds(weak.lock().get()));
    // Assigning an empty hold drops this handle only; the shared hold stays active while the copy
    // exists.
    hold = {};
    EXPECT_TRUE(copy.active()) << "copies share the hold";
    copy.end();
    EXPECT_FALSE(copy.active());
    EXPECT_EQ(registry.count(), 0u);
    // The release is deferred: the count is already 0, yet the object is still alive until the
    // loop runs.
    EXPECT_FALSE(weak.expired()) << "the object outlives the call that ended its hold";
    scratch.loop().runUntilIdle();
    EXPECT_TRUE(weak.expired());
    copy.end();  // ending twice does nothing
}

// An object that ends its own hold goes on safely to the end of that call.
struct SelfHeld {
    // The object owns the handle to its own hold, so ending it from finish() drops the registry's
    // last strong reference while finish() is still running.
    platform::KeepAlive::Hold hold;
    std::string state = "working";
    void finish() {
        hold.end();
        state = "done";  // still this object's
    }
};

// Only the registry keeps the object alive after reset, so finish() ends the object's last hold
// from inside its own method; the deferred release keeps it alive until the loop turns.
TEST(KeepAliveRegistry, AnObjectEndingItsOwnHoldOutlivesTheCall) {
    ScratchEnvironment scratch;
    auto object = std::make_shared<SelfHeld>();
    object->hold = platform::KeepAlive::current().keep(object, "self");
    std::weak_ptr<SelfHeld> weak = object;
    object.reset();
    weak.lock()->finish();
    ASSERT_FALSE(weak.expired());
    EXPECT_EQ(weak.lock()->state, "done");
    scratch.loop().runUntilIdle();
    EXPECT_TRUE(weak.expired());
}

// A hold that is never ended does not outlive the scratch environment: destroying the environment
// frees what it still holds.
TEST(KeepAliveRegistry, WhatIsStillHeldGoesWithTheEnvironment) {
    std::weak_ptr<SelfHeld> weak;
    {
        ScratchEnvironment scratch;
        auto object = std::make_shared<SelfHeld>();
        object->hold = platform::KeepAlive::current().keep(object, "left over");
        weak = object;
    }
    EXPECT_TRUE(weak.expired());
}

// ---- the HTTP client's cap on answer length ----

TEST(HttpAnswerCap, AnAnswerLongerThanTheCapIsAbandoned) {
    ScratchEnvironment scratch;
    LoopbackServer server;
    // The loopback server answers with a 100000-byte body.
    server.reply("/big", ServerReply{200, std::string(100000, 'a'), "text/plain", {}});
    platform::HttpRequest request;
    request.url = server.url("/big");
    request.timeout = 5;
    // A 1000-byte cap is far below the body, so the request fails with DataLengthExceedsMaximum
    // and no partial body is kept.
    request.maxBodyBytes = 1000;
    auto capped = platform::HttpClient::send(request);
    EXPECT_EQ(capped.error, platform::http_error::DataLengthExceedsMaximum);
    EXPECT_TRUE(capped.body.empty());
    // A cap equal to the body's length is accepted, so the limit is inclusive.
    request.maxBodyBytes = 100000;
    EXPECT_EQ(platform::HttpClient::send(request).body.size(), 100000u);
}
