// The main screen's ads: the in-house banner made once as the configuration
// asks, laid out at its first ad, closed by its button and brought back by the
// next autorotation check; the iAd slot's bottom space and close button as the
// rotation and the router's `iad` set them; the mobile ads banner and
// interstitial.

#include <algorithm>

#include <gtest/gtest.h>

#include "AdsTestSupport.h"
#include "ads/MainScreenAds.h"
#include "platform/core/NotificationCenter.h"
#include "platform/services/Device.h"
#include "platform/services/MobileAds.h"

namespace tovimar::test {
namespace {

using platform::Orientation;
using platform::ui::Rect;

std::string config(const std::string& elements) {
    // 10452 is the appId that the first banner test also stores as the appID default, and it comes
    // back as pub_id.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<app>\n<appId>10452</appId>\n" + elements + "\n</app>\n";
}

// The main screen parses `elements` as its Documents copy of the configuration.
void parse(AdWorld& w, const std::string& elements) {
    // The test writes the Documents copy and then has the main screen parse it. Settling lets any
    // ad request it starts finish before the checks.
    w.app.writeHomeFile("Documents/Tovimar.xml", config(elements));
    w.app.mainScreen().loadDataFromXML();
    w.settle();
}

TEST(MainScreenBanner, IsMadeOnceAtX35WithAHiddenDisabledCloseButton) {
    AdWorld w;
    w.app.defaults().setString("10452", "appID");
    // Two parses, the first asking for the in-house banner and the second not, still give exactly
    // one "in-house banner requested" event.
    parse(w, "<plan>Free</plan><brezmontiPhone>True</brezmontiPhone>");
    parse(w, "<plan>Free</plan>");
    auto& main = w.app.mainScreen();
    EXPECT_TRUE(main.ads().flagtovimarads());
    auto events = w.app.events("ad");
    EXPECT_EQ(std::count(events.begin(), events.end(), "in-house banner requested"), 1);
    ASSERT_TRUE(main.ads().bannerView1());
    // Before any ad the banner sits at x = 35. Its y of 617 is 667 - 50, the bottom of the
    // portrait screen.
    EXPECT_EQ(main.ads().bannerView1()->frame(), Rect(35, 617, 375, 50));
    EXPECT_EQ(main.ads().bannerView1()->refreshAnimation, 4);
    ASSERT_TRUE(main.ads().btnClose());
    // The close button starts 15 points above the banner, at 617 - 15 = 602, and 85 points in from
    // the right, at 375 - 85 = 290.
    EXPECT_EQ(main.ads().btnClose()->frame(), Rect(290, 602, 42, 50));
    EXPECT_TRUE(main.ads().btnClose()->hidden());
    EXPECT_FALSE(main.ads().btnClose()->enabled());
    auto requests = w.adRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(field(requests[0].query, "ads_type"), "banner");
    EXPECT_EQ(field(requests[0].query, "pub_id"), "10452");
    EXPECT_EQ(field(requests[0].query, "s"), "5e0a7d21b46f09c8e3d27a5b1c90f6e4");
}

// With an ad to show, the first success moves the banner from x = 35 to x = 0. The close button
// shows, but taps do nothing until it is enabled.
TEST(MainScreenBanner, ItsFirstAdMovesItAndItsCloseButtonWorks15SecondsLater) {
    AdWorld w;
    w.reply(bannerReply());
    parse(w, "<plan>Free</plan>");
    auto& main = w.app.mainScreen();
    ASSERT_TRUE(main.ads().bannerView1());
    EXPECT_EQ(main.ads().bannerView1()->frame(), Rect(0, 617, 375, 50));
    EXPECT_TRUE(main.ads().bannerView1()->transform().isIdentity()) << "kept on the screen";
    EXPECT_FALSE(main.ads().btnClose()->hidden());
    EXPECT_FALSE(main.ads().btnClose()->tap()) << "not yet";
    // The button is still disabled at 14.9 seconds and enabled at 15.0.
    w.app.advance(14.9);
    EXPECT_FALSE(main.ads().btnClose()->enabled());
    w.app.advance(0.1);
    EXPECT_TRUE(main.ads().btnClose()->enabled());
}

TEST(MainScreenBanner, ClosedItComesBackAtTheNextTurnWithANewRequest) {
    AdWorld w;
    w.reply(bannerReply());
    parse(w, "<plan>Free</plan>");
    auto& main = w.app.mainScreen();
    w.app.advance(15);
    auto oldButton = main.ads().btnClose();
    std::vector<std::string> closed;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        "CloseVideoAd", [&](const platform::Notification& n) { closed.push_back(n.name); });
    std::size_t requests = w.adRequests().size();
    // Closing removes the banner and its button, posts CloseVideoAd once and sets both flags.
    ASSERT_TRUE(main.ads().btnClose()->tap());
    EXPECT_FALSE(main.ads().bannerView1());
    EXPECT_FALSE(oldButton->superview());
    EXPECT_EQ(closed.size(), 1u);
    EXPECT_TRUE(main.ads().brezmontflag());
    EXPECT_TRUE(main.ads().brezmontflagparsecheck());
    // After 30 seconds no new request has gone out, because the closed banner has no refresh.
    w.app.advance(30);
    EXPECT_EQ(w.adRequests().size(), requests) << "a closed banner asks for nothing";

    // The turn runs the autorotation check, which makes a new banner and a new button and sends
    // one new request.
    w.app.env().device().setOrientation(Orientation::LandscapeRight);
    w.settle();
    ASSERT_TRUE(main.ads().bannerView1()) << "the autorotation check makes it again";
    EXPECT_EQ(main.ads().orientation(), Orientation::LandscapeRight);
    EXPECT_NE(main.ads().btnClose(), oldButton);
    EXPECT_EQ(w.adRequests().size(), requests + 1);
    // In landscape, 375 - 50 = 325 and the width is 667. The close button keeps its offsets: 667 -
    // 85 = 582 and 325 - 15 = 310.
    EXPECT_EQ(main.ads().bannerView1()->frame(), Rect(0, 325, 667, 50)) << "laid out at its first ad";
    EXPECT_EQ(main.ads().btnClose()->frame(), Rect(582, 310, 42, 50));
    EXPECT_FALSE(main.ads().btnClose()->enabled());
    w.app.advance(15);
    EXPECT_TRUE(main.ads().btnClose()->enabled());
}

TEST(MainScreenBanner, FailuresLeaveItInPlace) {
    AdWorld w;
    // An error reply leaves the banner attached and its close button hidden.
    w.reply("<error>paused</error>");
    parse(w, "<brezmontiPhone>True</brezmontiPhone>");
    auto& main = w.app.mainScreen();
    ASSERT_TRUE(main.ads().bannerView1());
    EXPECT_TRUE(main.ads().bannerView1()->superview());
    EXPECT_TRUE(main.ads().btnClose()->hidden());
    w.app.advance(10);
    // The second request after 10 seconds shows that the refresh kept running.
    EXPECT_EQ(w.adRequests().size(), 2u) << "the error reply keeps the refresh going";
}

// ---- the iAd slot and the bottom space ----

TEST(IadSlot, EachTurnReadsTheConfigurationAndSetsTheBottomSpace) {
    AdWorld w;
    parse(w, "<layout>bottom</layout>");
    auto& main = w.app.mainScreen();
    // Parsing "bottom" sets 70. The turn that follows runs fixupAdView once, which sets 56 and
    // hides button11.
    EXPECT_EQ(main.ads().bottomSize(), 70) << "the parse's own value";
    int fixups = main.fixupAdViewCount();
    w.app.env().device().setOrientation(Orientation::LandscapeLeft);
    w.settle();
    EXPECT_EQ(main.fixupAdViewCount(), fixups + 1);
    EXPECT_EQ(main.ads().bottomSize(), 56);
    EXPECT_TRUE(main.ads().button11()->hidden());
    // Each turn reads the file again. Rewriting it to "top" and turning gives a bottom size of 0.
    w.app.writeHomeFile("Documents/Tovimar.xml", config("<layout>top</layout>"));
    w.app.env().device().setOrientation(Orientation::Portrait);
    w.settle();
    EXPECT_EQ(main.configuration().layout, "top");
    EXPECT_EQ(main.ads().bottomSize(), 0);
}

struct IadCase {
    const char* word;
    bool visible;
    // The number of fixupAdView runs the command causes.
    int fixups;  // fixupAdView runs
    int bottomSize;
};

class IadCommand : public ::testing::TestWithParam<IadCase> {};

TEST_P(IadCommand, PlacesOrHidesTheSlot) {
    const auto& c = GetParam();
    AdWorld w;
    parse(w, "<layout>bottom</layout>");
    auto& main = w.app.mainScreen();
    // The size starts at 7, so cases that leave it alone stay at 7 and can be told apart from
    // those that set 56.
    main.ads().setBottomSize(7);
    main.ads().setAdBannerViewIsVisible(c.visible);
    main.ads().button11()->setHidden(false);
    int fixups = main.fixupAdViewCount();
    // "bottom" with no visible ad neither runs fixupAdView nor changes the size. With a visible ad
    // it runs one fixup and gives 56. "hide" sets -100 without a fixup. "top" and the empty word
    // run one fixup and give 56, even with no visible ad.
    EXPECT_FALSE(w.app.navigate(std::string("iad:") + c.word));
    EXPECT_EQ(main.fixupAdViewCount() - fixups, c.fixups);
    EXPECT_EQ(main.ads().bottomSize(), c.bottomSize);
    // Hiding, and every placement while no iAd ad shows, hide the slot's close button.
    if (std::string(c.word) == "hide" || (c.fixups == 1 && !c.visible)) {
        // This check applies to "hide" and to every case that ran a fixup while no iAd ad was
        // visible.
        EXPECT_TRUE(main.ads().button11()->hidden());
    }
}

INSTANTIATE_TEST_SUITE_P(Words, IadCommand,
                         ::testing::Values(IadCase{"bottom", false, 0, 7}, IadCase{"bottom", true, 1, 56},
                                           IadCase{"hide", false, 0, -100}, IadCase{"top", false, 1, 56},
                                           IadCase{"", false, 1, 56}));

TEST(IadSlot, ItsCloseButtonHidesIt) {
    AdWorld w;
    auto& main = w.app.mainScreen();
    main.ads().button11()->setHidden(false);
    // Tapping button11 hides it. The slot never holds an iAd banner object.
    EXPECT_TRUE(main.ads().button11()->tap());
    EXPECT_TRUE(main.ads().button11()->hidden());
    EXPECT_FALSE(main.ads()._adBannerView()) << "no iAd banner is ever made";
}

// ---- mobile ads ----

TEST(MobileAds, TheBannerIsMadeOnceAndMovedAtLaterParses) {
    AdWorld w;
    // The banner is made with unit "unit-b" at the bottom of the portrait screen and loads one
    // request.
    parse(w, "<appMobIdBannerIphone>unit-b</appMobIdBannerIphone>");
    auto& main = w.app.mainScreen();
    ASSERT_TRUE(main.ads().admobBanner());
    auto banner = main.ads().admobBanner();
    EXPECT_EQ(banner->adUnitID, "unit-b");
    EXPECT_EQ(banner->frame(), Rect(0, 617, 375, 50));
    EXPECT_EQ(banner->requestsLoaded(), 1);
    EXPECT_EQ(banner->superview(), main.view().get());
    // A turn parses the configuration again: the same banner, moved.
    w.app.env().device().setOrientation(Orientation::LandscapeRight);
    w.settle();
    // The turn's parse keeps the same object and moves it to 325 = 375 - 50. It loads nothing new.
    EXPECT_EQ(main.ads().admobBanner(), banner);
    EXPECT_EQ(banner->frame(), Rect(0, 325, 667, 50));
    EXPECT_EQ(banner->requestsLoaded(), 1);
}

TEST(MobileAds, TheInterstitialShowsWhenReadyAndIsReplacedAfterItsDismissal) {
    AdWorld w;
    parse(w, "<appMobIdInterstitialIphone>unit-i</appMobIdInterstitialIphone>");
    auto& main = w.app.mainScreen();
    auto first = main.ads().interstitial();
    ASSERT_TRUE(first);
    // Every parse replaces the interstitial with a new one.
    parse(w, "<appMobIdInterstitialIphone>unit-i</appMobIdInterstitialIphone>");
    EXPECT_NE(main.ads().interstitial(), first) << "each parse loads a fresh one";

    // The command does nothing while the current interstitial is not ready.
    EXPECT_FALSE(w.app.navigate("admobinterstitial:"));
    EXPECT_EQ(w.app.topScreen(), &main) << "not ready: nothing";
    auto& ads = platform::MobileAdsSimulator::current();
    // A failed load answer also leaves the command with nothing to show.
    ads.answerLoads(false);
    w.app.navigate("admobinterstitial:");
    EXPECT_EQ(w.app.topScreen(), &main) << "failed: nothing";

    parse(w, "<appMobIdInterstitialIphone>unit-i</appMobIdInterstitialIphone>");
    // The interstitial from this parse is answered with success, so the command presents it.
    ads.answerLoads(true);
    auto shown = main.ads().interstitial();
    w.app.navigate("admobinterstitial:");
    ASSERT_NE(w.app.topScreen(), &main);
    EXPECT_EQ(w.app.topScreen()->className(), "MobileAdsInterstitialViewController");
    // Dismissing the shown interstitial brings the main screen back and starts loading a
    // replacement with the same unit.
    EXPECT_TRUE(ads.dismissShown());
    w.settle();
    EXPECT_EQ(w.app.topScreen(), &main);
    ASSERT_TRUE(main.ads().interstitial());
    EXPECT_NE(main.ads().interstitial(), shown) << "a shown interstitial is replaced";
    EXPECT_EQ(main.ads().interstitial()->state(), platform::MobileAdsInterstitial::State::Loading);
    EXPECT_EQ(main.ads().interstitial()->adUnitID(), "unit-i");
}

}  // namespace
}  // namespace tovimar::test
