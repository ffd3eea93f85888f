// The video-ad and interstitial screens: made by the page's command and shown
// over the main screen, the video ad and its tap area, the fall-back from a
// failed video to the interstitial, the close buttons, and the layout that the
// autorotation check runs.

#include <gtest/gtest.h>

#include "AdsTestSupport.h"
#include "ads/SecondViewController.h"
#include "ads/ThirdViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/media/MoviePlayer.h"
#include "platform/services/Device.h"
#include "platform/ui/Window.h"

namespace tovimar::test {
namespace {

using platform::Orientation;
using platform::ui::Rect;
using platform::ui::Size;

// Builds a video reply: the htmlString carries the video address and the clickurl is the tap
// target that a later check expects to open. The default address is the one the pause test gives
// an 8-second duration. The fallback cases pass addresses that the video screen refuses.
std::string videoReply(const std::string& video = "http://video.test/ad.mp4") {
    return "<ad><htmlString>" + video + "</htmlString><clickurl>http://example.test/buy</clickurl></ad>";
}

// An interstitial reply whose page is the single character "i" and whose width is 300. The test
// that uses it relies on one reply serving both the video request and the interstitial request.
const char* kInterstitial = "<ad type='interstitial'><htmlString>i</htmlString><ad_width>300</ad_width></ad>";

// The video screen is whatever the main screen presents, cast to ThirdViewController. The result
// is null when nothing is presented or when another kind of screen is, and tests use that null to
// check the screen was dismissed.
ThirdViewController* videoScreen(AdWorld& w) {
    return dynamic_cast<ThirdViewController*>(w.app.mainScreen().presentedViewController().get());
}

// The interstitial is presented by the video screen, not by the main screen, so the lookup goes
// down two levels. It gives null when either level is absent.
SecondViewController* interstitialScreen(AdWorld& w) {
    auto* third = videoScreen(w);
    return third ? dynamic_cast<SecondViewController*>(third->presentedViewController().get()) : nullptr;
}

// Reads the ads_type value by skipping the 9 characters of "ads_type=" and taking everything up to
// the next '&'. For "a=1&ads_type=vast&x=2", at is 4, the value starts at 13 and the '&' is at 17,
// so the length is 4 and the result is "vast". When no '&' follows, find gives npos, the unsigned
// length wraps to a huge count, and substr clamps it to the rest of the query.
std::string adType(const ServerRequest& r) {
    auto at = r.query.find("ads_type=");
    return r.query.substr(at + 9, r.query.find('&', at) - at - 9);
}

// Checks the video screen's setup. It is shown over the current context with a clear background,
// so the main screen stays visible beneath it. Exactly one ad request goes out, and it asks for
// the "vast" type.
TEST(VideoAdScreen, IsShownOverTheMainScreenAndAsksForAVideo) {
    AdWorld w;
    w.reply(videoReply());
    // A false result means the app took the command itself instead of loading it as a page.
    EXPECT_FALSE(w.app.navigate("interstitialvideo:"));
    auto* screen = videoScreen(w);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->modalPresentationStyle, platform::ui::ModalPresentationStyle::OverCurrentContext);
    EXPECT_TRUE(screen->providesPresentationContextTransitionStyle);
    EXPECT_TRUE(screen->definesPresentationContext);
    EXPECT_TRUE(screen->view()->backgroundColor()->sameColor(platform::ui::Color::clear()));
    EXPECT_TRUE(w.app.mainScreen().view()->window()) << "the main screen stays under it";
    ASSERT_EQ(w.adRequests().size(), 1u);
    EXPECT_EQ(adType(w.adRequests()[0]), "vast");
    ASSERT_TRUE(screen->btnClose());
    // 333 is 375 minus 42, so the 42-point button's right edge meets the edge of the
    // 375-point-wide portrait screen, 15 points down.
    EXPECT_EQ(screen->btnClose()->frame(), Rect(333, 15, 42, 42));
    EXPECT_FALSE(screen->btnClose()->hidden());
}

// Checks the video player, its tap area and its layout. The player starts at once and fills the
// portrait screen. The banner itself keeps a zero frame until a turn makes the autorotation check
// lay it out.
TEST(VideoAdScreen, PlaysTheVideoWithATapAreaAndLaysItOutOnlyWhenTheDeviceTurns) {
    AdWorld w;
    w.reply(videoReply());
    w.app.navigate("interstitialvideo:");
    auto* screen = videoScreen(w);
    ASSERT_NE(screen, nullptr);
    auto& banner = *screen->bannerView1();
    ASSERT_TRUE(banner.moviePlayController());
    EXPECT_EQ(banner.moviePlayController()->playbackState(), platform::media::MoviePlaybackState::Playing);
    EXPECT_EQ(banner.moviePlayController()->view()->frame(), Rect(0, 0, 375, 667));
    ASSERT_TRUE(banner.ClickThroughButton());
    // Tag 102 is how the tap area is told apart from the banner's other subviews.
    EXPECT_EQ(banner.ClickThroughButton()->tag(), 102);
    EXPECT_EQ(banner.frame(), Rect(0, 0, 0, 0)) << "a video reports no success, so no layout";

    // Tapping the area opens the reply's clickurl in the system, one entry and nothing else.
    EXPECT_TRUE(banner.ClickThroughButton()->tap());
    EXPECT_EQ(w.app.openedURLs(), std::vector<std::string>{"http://example.test/buy"});

    // Turning to LandscapeRight and settling lets the turn finish. The 375x667 portrait sizes swap
    // to 667x375 for the banner, the video and the tap area alike.
    w.app.env().device().setOrientation(Orientation::LandscapeRight);
    w.settle();
    EXPECT_EQ(screen->orientation(), Orientation::LandscapeRight);
    // Asked before the turn, the check lays the banner out again once the turn is done.
    EXPECT_EQ(banner.frame(), Rect(0, 0, 667, 375)) << "the autorotation check lays it out";
    EXPECT_EQ(banner.moviePlayController()->view()->frame().size, (Size{667, 375})) << "the video follows the turn";
    EXPECT_EQ(banner.ClickThroughButton()->frame().size, (Size{667, 375}));

    // Ending playback by hand takes the player's view out of the banner.
    banner.moviePlayController()->endPlayback();
    EXPECT_FALSE(banner.moviePlayController()->view()->superview()) << "an ended video leaves its view";
}

// The player is captured before the tap because videoScreen returns null once the screen is
// dismissed. The observer records each CloseVideoAd post, so the count proves the close posts
// exactly one.
TEST(VideoAdScreen, CloseStopsEveryVideoAndDismissesItself) {
    AdWorld w;
    w.reply(videoReply());
    w.app.navigate("interstitialvideo:");
    auto* screen = videoScreen(w);
    ASSERT_NE(screen, nullptr);
    auto movie = screen->bannerView1()->moviePlayController();
    std::vector<std::string> closed;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        "CloseVideoAd", [&](const platform::Notification& n) { closed.push_back(n.name); });
    EXPECT_TRUE(screen->btnClose()->tap());
    w.settle();
    EXPECT_EQ(closed.size(), 1u);
    EXPECT_EQ(movie->playbackState(), platform::media::MoviePlaybackState::Stopped);
    EXPECT_FALSE(videoScreen(w));
}

// A screen that comes over the video ad's screen, as a notice's detail screen does.
std::shared_ptr<platform::ui::ViewController> coverOver(AdWorld& w, ThirdViewController& screen) {
    auto cover = std::make_shared<platform::ui::ViewController>();
    // The screen is presented with animation and then settled so that the transition has finished.
    // The check that follows confirms the cover sits directly on the video screen.
    screen.presentViewController(cover, true);
    w.settle();
    EXPECT_EQ(screen.presentedViewController(), cover);
    return cover;
}

TEST(VideoAdScreen, ItsVideoPausesWhileAScreenCoversItAndGoesOnFromThereAfter) {
    AdWorld w;
    // Gives the default video address a length of 8 seconds, so the test can tell a paused clip
    // from an ended one.
    platform::media::MovieClips::current().setDuration("http://video.test/ad.mp4", 8);
    w.reply(videoReply());
    w.app.navigate("interstitialvideo:");
    auto* screen = videoScreen(w);
    ASSERT_NE(screen, nullptr);
    auto movie = screen->bannerView1()->moviePlayController();
    ASSERT_TRUE(movie);
    // Two seconds play before the cover arrives.
    w.app.advance(2);
    auto cover = coverOver(w, *screen);
    // Twenty seconds is longer than the whole 8-second clip, so an unpaused video would have
    // ended. The playback time stays at 2 instead.
    w.app.advance(20);
    EXPECT_EQ(movie->playbackState(), platform::media::MoviePlaybackState::Paused) << "no sound under the cover";
    EXPECT_EQ(movie->currentPlaybackTime(), 2);
    EXPECT_TRUE(movie->view()->superview()) << "it has not ended";

    cover->dismissViewController(true);
    w.settle();
    EXPECT_EQ(movie->playbackState(), platform::media::MoviePlaybackState::Playing);
    // 8 - 2 leaves 6 seconds to play. The view is still present after 5.9 seconds and gone after
    // 6.1, which shows that playback resumed from 2 and that the covered time did not count.
    w.app.advance(5.9);
    EXPECT_TRUE(movie->view()->superview());
    w.app.advance(0.2);
    EXPECT_FALSE(movie->view()->superview()) << "it ended in sight";
}

TEST(VideoAdScreen, AVideoThatComesWhileAScreenCoversItStartsOnceUncovered) {
    AdWorld w;
    w.reply(videoReply());
    // The page follows its link, and the cover comes before the ad's answer.
    w.app.pageWebView().navigate("interstitialvideo:", platform::ui::NavigationType::LinkClicked);
    auto* screen = videoScreen(w);
    ASSERT_NE(screen, nullptr);
    // No player exists yet because nothing has settled, so the ad's answer has not been handled.
    ASSERT_FALSE(screen->bannerView1()->moviePlayController());
    auto cover = coverOver(w, *screen);
    // The reply arrives during these 3 seconds, while the cover is up. The player is made, but it
    // neither plays nor moves from 0.
    w.app.advance(3);
    auto movie = screen->bannerView1()->moviePlayController();
    ASSERT_TRUE(movie) << "the video came";
    EXPECT_NE(movie->playbackState(), platform::media::MoviePlaybackState::Playing);
    EXPECT_EQ(movie->currentPlaybackTime(), 0);

    cover->dismissViewController(true);
    w.settle();
    EXPECT_EQ(movie->playbackState(), platform::media::MoviePlaybackState::Playing);
    // One second after uncovering, the time is 1, so playback started from zero at the moment the
    // cover left.
    w.app.advance(1);
    EXPECT_EQ(movie->currentPlaybackTime(), 1);
}

// The name becomes the suffix of each instance's test name. The reply is served to both the video
// request and the interstitial request.
struct FallbackCase {
    const char* name;
    std::string reply;
};

class VideoFallback : public ::testing::TestWithParam<FallbackCase> {};

// Each reply makes the video fail. The video screen then presents the interstitial, which makes
// the second request with the "interstitial" type. presentedScreens keeps both presentations in
// order, even though both screens are gone by the end.
TEST_P(VideoFallback, AFailedVideoOpensTheInterstitial) {
    AdWorld w;
    w.reply(GetParam().reply);
    w.app.navigate("interstitialvideo:");
    EXPECT_EQ(w.app.presentedScreens(), (std::vector<std::string>{"ThirdViewController", "SecondViewController"}));
    auto requests = w.adRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(adType(requests[1]), "interstitial");
    // The same reply fails the interstitial too, which closes both screens.
    EXPECT_EQ(w.app.topScreen(), &w.app.mainScreen());
}

// Four ways the video fails: an error root, text that is not XML, a file address and an app-scheme
// address. The lambda names each instance after its case, for example
// "Replies/VideoFallback.AFailedVideoOpensTheInterstitial/ErrorRoot".
INSTANTIATE_TEST_SUITE_P(Replies, VideoFallback,
                         ::testing::Values(FallbackCase{"ErrorRoot", "<error>no video</error>"},
                                           FallbackCase{"NotXml", "nothing"},
                                           FallbackCase{"FileVideo", videoReply("file:///etc/passwd")},
                                           FallbackCase{"AppSchemeVideo", videoReply("tovimar://x")}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InterstitialScreen, ShowsItsCloseButton2SecondsAfterTheLayoutAndClosesEverything) {
    AdWorld w;
    // Read as a video reply, the interstitial's page is no video address: the
    // video fails and the interstitial screen asks for (and gets) the same reply.
    w.reply(kInterstitial);
    // The close button waits for the layout, and the first ad brings that layout.
    w.app.navigate("interstitialvideo:");
    auto* second = interstitialScreen(w);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(second->btnClose());
    // This is the same place as the video screen's close button, 42 points from the right edge of
    // the 375-point screen.
    EXPECT_EQ(second->btnClose()->frame(), Rect(333, 15, 42, 42));
    ASSERT_TRUE(second->bannerView1());
    EXPECT_TRUE(second->bannerView1()->isBannerLoaded());
    EXPECT_EQ(second->bannerView1()->frame(), Rect(0, 0, 375, 667)) << "laid out at its first ad";
    EXPECT_TRUE(second->btnClose()->hidden());
    // The button is still hidden 1.9 seconds after the layout and shows at 2.0.
    w.app.advance(1.9);
    EXPECT_TRUE(second->btnClose()->hidden());
    w.app.advance(0.1);
    EXPECT_FALSE(second->btnClose()->hidden());
    // The interstitial's background is black, unlike the clear background of the video screen.
    EXPECT_TRUE(second->view()->backgroundColor()->sameColor(platform::ui::Color::black()));

    std::vector<std::string> closed;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        "CloseVideoAd", [&](const platform::Notification& n) { closed.push_back(n.name); });
    // One tap posts CloseVideoAd once and leaves only the main screen on top.
    EXPECT_TRUE(second->btnClose()->tap());
    w.settle();
    EXPECT_EQ(closed.size(), 1u);
    EXPECT_FALSE(videoScreen(w)) << "the root screen dismisses both";
    EXPECT_EQ(w.app.topScreen(), &w.app.mainScreen());
}

TEST(InterstitialScreen, ItsOwnFailureClosesBothScreens) {
    AdWorld w;
    w.reply("<error>nothing to show</error>");
    w.app.navigate("interstitialvideo:");
    // The interstitial's own request failed with the same reply.
    EXPECT_FALSE(videoScreen(w));
    // Two requests went out, one for the video and one for the interstitial, and neither left a
    // screen open.
    EXPECT_EQ(w.app.topScreen(), &w.app.mainScreen());
    EXPECT_EQ(w.adRequests().size(), 2u);
}

struct TurnCase {
    Orientation orientation;
    const char* word;
};

class HostOrientationWords : public ::testing::TestWithParam<TurnCase> {};

// Only LandscapeRight gives "landscape". LandscapeLeft, FaceUp and PortraitUpsideDown all give
// "portrait", the same as Portrait.
TEST_P(HostOrientationWords, AnswerLandscapeOnlyForLandscapeRight) {
    AdWorld w;
    w.reply(videoReply());
    auto screen = std::make_shared<ThirdViewController>();
    // The view is called for first so that the screen has loaded before it is asked.
    screen->view();
    EXPECT_EQ(screen->stringFromDeviceOrientation(GetParam().orientation), GetParam().word);
}

INSTANTIATE_TEST_SUITE_P(Turns, HostOrientationWords,
                         ::testing::Values(TurnCase{Orientation::LandscapeRight, "landscape"},
                                           TurnCase{Orientation::Portrait, "portrait"},
                                           TurnCase{Orientation::LandscapeLeft, "portrait"},
                                           TurnCase{Orientation::FaceUp, "portrait"},
                                           TurnCase{Orientation::PortraitUpsideDown, "portrait"}));

}  // namespace
}  // namespace tovimar::test
