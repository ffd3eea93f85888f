// The main screen's layout when the device turns: the turn tables per device
// class for both directions, the "iPad2,5" table, flat orientations laid out as
// portrait, the splash placed again, and the ad code called after each turn.

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "ads/MainScreenAds.h"
#include "app/MainViewController.h"
#include "app/WebsiteViews.h"
#include "platform/services/Device.h"
#include "platform/ui/Application.h"
#include "platform/ui/WebView.h"

namespace tovimar::test {
namespace {

using platform::Orientation;
using platform::ui::Point;
using platform::ui::Rect;
using platform::ui::TextAlignment;

// An app on `device` that starts in `start`, with website state set as a
// website command with the header kept and inset `inset` leaves it.
std::unique_ptr<TestApp> appTurnedTo(const std::string& device, Orientation start, int inset) {
    // The options come from onDevice, so the screen size follows the device class. Launch is held
    // back so the orientation can be set first, which makes `start` the orientation the main
    // screen is first laid out in.
    TestAppOptions o = onDevice(device);
    o.launch = false;
    auto t = std::make_unique<TestApp>(o);
    t->env().device().setOrientation(start);
    t->launch();
    auto& main = t->mainScreen();
    // The four website fields are written after launch through the testing accessor, so only turns
    // made later read them. With websitePageClicked false the web view sits at the bar's y; the
    // next test shows that true puts it 30 points lower.
    main.website().stateForTesting().titleFlag = true;
    main.website().stateForTesting().pmodifiedSize = inset;
    main.website().stateForTesting().isNavigationNeeded = true;
    main.website().stateForTesting().websitePageClicked = false;
    return t;
}

// With the inset 45 on a 568 by 320 landscape screen, the bar, both buttons and the web view start
// at y 46. The 35-wide buttons sit flush right: forward at 568 − 35 = 533 and back at 533 − 35 =
// 498. The spinner is centred at half of each side, 284 and 160.
TEST(Rotation, PhoneTurnedToLandscapeWithAWebsiteOpen) {
    auto t = appTurnedTo("iphone5", Orientation::Portrait, 45);
    auto& main = t->mainScreen();
    t->env().device().setOrientation(Orientation::LandscapeLeft);
    EXPECT_EQ(main.titlebar()->frame(), Rect(0, 46, 568, 40));
    EXPECT_EQ(main.website().m_pGoForwardButton()->frame(), Rect(533, 46, 35, 30));
    EXPECT_EQ(main.website().m_pGoBackButton()->frame(), Rect(498, 46, 35, 30));
    EXPECT_EQ(main.aWebView()->frame(), Rect(0, 46, 568, 275));
    EXPECT_EQ(main.m_pSpinner()->center(), (Point{284, 160}));
    // The reload button is not moved in landscape; the inset stays.
    EXPECT_EQ(main.website().m_pGoReloadButton()->frame(), Rect(0, 47, 35, 30));
    // The inset is read back after the turn to show that laying out uses pmodifiedSize without
    // resetting it.
    EXPECT_EQ(main.website().state().pmodifiedSize, 45);
}

// In landscape, websitePageClicked moves the web view from y 46 to y 76 while its height stays
// 275.
TEST(Rotation, AFollowedLinkMovesTheWebsiteBelowTheBar) {
    auto t = appTurnedTo("iphone5", Orientation::Portrait, 45);
    auto& main = t->mainScreen();
    main.website().stateForTesting().websitePageClicked = true;
    t->env().device().setOrientation(Orientation::LandscapeRight);
    EXPECT_EQ(main.aWebView()->frame(), Rect(0, 76, 568, 275));
    // Without the header the view starts at the top (plus the bar when shown).
    main.website().stateForTesting().titleFlag = false;
    main.website().stateForTesting().websitePageClicked = false;
    // Back on the 320 by 568 portrait screen without the header, the web view takes the full width
    // from y 0 and is 523 high, which is 45 short of 568.
    t->env().device().setOrientation(Orientation::Portrait);
    EXPECT_EQ(main.aWebView()->frame(), Rect(0, 0, 320, 523));
    EXPECT_EQ(main.titlebar()->frame(), Rect(0, 0, 320, 40));
}

// Where a turn places the main screen's views, per device.
struct TurnCase {
    // The device name handed to appTurnedTo and from there to onDevice.
    const char* device;
    // The expected frames after the turn, listed in the order expectTurn checks them.
    Rect titlebar, forward, back, website;
    // These two are centres, not frames, because the spinner and the animated image are compared
    // by center().
    Point spinner, animation;
    Rect mapView, header, footer, curAddress, address, button;
    // A single alignment is expected for both map address labels. It defaults to Left, so rows
    // that leave it out expect left-aligned labels, as every landscape row does.
    TextAlignment labels = TextAlignment::Left;
};

// Turns a 45-point-inset app on `c.device` from `from` to `to` and checks every frame.
MainViewController& expectTurn(std::unique_ptr<TestApp>& t, const TurnCase& c, Orientation from, Orientation to) {
    // The app is rebuilt into the caller's pointer, so the caller owns it. The returned
    // MainViewController reference points into that app and stays valid only while the caller
    // keeps `t` alive.
    t = appTurnedTo(c.device, from, 45);
    auto& main = t->mainScreen();
    t->env().device().setOrientation(to);
    EXPECT_EQ(main.titlebar()->frame(), c.titlebar);
    EXPECT_EQ(main.website().m_pGoForwardButton()->frame(), c.forward);
    EXPECT_EQ(main.website().m_pGoBackButton()->frame(), c.back);
    EXPECT_EQ(main.aWebView()->frame(), c.website);
    EXPECT_EQ(main.m_pSpinner()->center(), c.spinner);
    EXPECT_EQ(main.animatedImageView()->center(), c.animation);
    EXPECT_EQ(main.websiteMapView()->frame(), c.mapView);
    EXPECT_EQ(main.website().mapHeaderView()->frame(), c.header);
    EXPECT_EQ(main.website().mapFooterView()->frame(), c.footer);
    EXPECT_EQ(main.website().mapCurAddressLabel()->frame(), c.curAddress);
    EXPECT_EQ(main.website().mapAddressLabel()->frame(), c.address);
    EXPECT_EQ(main.website().mapButton()->frame(), c.button);
    // Both labels are compared with the same field, so a row cannot expect different alignments
    // for them.
    EXPECT_EQ(main.website().mapCurAddressLabel()->textAlignment, c.labels);
    EXPECT_EQ(main.website().mapAddressLabel()->textAlignment, c.labels);
    return main;
}

class TurnToLandscape : public ::testing::TestWithParam<TurnCase> {};

// Each row launches in portrait and turns to LandscapeLeft. Only the frames in expectTurn are
// checked; the reload button is not.
TEST_P(TurnToLandscape, FramesByTheLongSide) {
    std::unique_ptr<TestApp> t;
    expectTurn(t, GetParam(), Orientation::Portrait, Orientation::LandscapeLeft);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Devices, TurnToLandscape,
    ::testing::Values(
        TurnCase{"iphone4", Rect(0, 46, 480, 40), Rect(445, 46, 35, 30), Rect(410, 46, 35, 30),
                      Rect(0, 46, 480, 275), {240, 160}, {284, 160}, Rect(0, 46, 480, 275), Rect(0, 47, 480, 50),
                      Rect(0, 278, 480, 52), Rect(50, 5, 400, 50), Rect(10, 5, 400, 50), Rect(400, 2, 80, 50)},
        TurnCase{"iphone5", Rect(0, 46, 568, 40), Rect(533, 46, 35, 30), Rect(498, 46, 35, 30),
                      Rect(0, 46, 568, 275), {284, 160}, {284, 160}, Rect(0, 46, 568, 275), Rect(0, 47, 568, 50),
                      Rect(0, 278, 568, 52), Rect(50, 5, 400, 50), Rect(10, 5, 400, 50), Rect(482, 2, 80, 50)},
        // Screens longer than 568: the buttons take the tablet row, 35 high at y 46.
        TurnCase{"iphone6", Rect(0, 46, 667, 40), Rect(632, 46, 35, 35), Rect(597, 46, 35, 35),
                      Rect(0, 46, 667, 330), {333.5, 187.5}, {512, 384}, Rect(0, 46, 667, 330),
                      Rect(0, 47, 667, 50), Rect(0, 333, 667, 52), Rect(50, 5, 400, 50), Rect(10, 5, 400, 50),
                      Rect(482, 2, 80, 50)},
        TurnCase{"ipad", Rect(0, 46, 1024, 40), Rect(989, 46, 35, 35), Rect(954, 46, 35, 35),
                      Rect(0, 46, 1024, 723), {512, 384}, {512, 384}, Rect(0, 46, 1024, 723), Rect(0, 47, 1024, 50),
                      Rect(0, 726, 1024, 52), Rect(50, 3, 500, 50), Rect(10, 1, 500, 50), Rect(935, 2, 80, 50)}));
// clang-format on

class TurnToPortrait : public ::testing::TestWithParam<TurnCase> {};

// Each row launches in LandscapeLeft and turns to Portrait. Here the reload button is also
// expected at y 46 for every device, while after the phone's turn to landscape above it stayed at
// y 47.
TEST_P(TurnToPortrait, FramesByTheWidthLeft) {
    std::unique_ptr<TestApp> t;
    auto& main = expectTurn(t, GetParam(), Orientation::LandscapeLeft, Orientation::Portrait);
    EXPECT_EQ(main.website().m_pGoReloadButton()->frame(), Rect(0, 46, 35, 30));
}

// The footer is as wide as the long side the device comes from.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Devices, TurnToPortrait,
    ::testing::Values(
        TurnCase{"iphone4", Rect(0, 46, 320, 40), Rect(285, 46, 35, 35), Rect(250, 46, 35, 35),
                     Rect(0, 46, 320, 435), {160, 240}, {240, 160}, Rect(0, 46, 320, 435), Rect(0, 46, 320, 50),
                     Rect(0, 427, 480, 70), Rect(60, 0, 220, 50), Rect(5, 5, 240, 50), Rect(237, 10, 80, 50),
                     TextAlignment::Center},
        TurnCase{"iphone5", Rect(0, 46, 320, 40), Rect(285, 46, 35, 35), Rect(250, 46, 35, 35),
                     Rect(0, 46, 320, 523), {160, 284}, {284, 160}, Rect(0, 46, 320, 523), Rect(0, 57, 320, 50),
                     Rect(0, 515, 568, 70), Rect(60, 0, 220, 50), Rect(5, 5, 240, 50), Rect(237, 10, 80, 50),
                     TextAlignment::Center},
        TurnCase{"ipad", Rect(0, 46, 768, 40), Rect(733, 46, 35, 35), Rect(698, 46, 35, 35),
                     Rect(0, 46, 768, 979), {384, 512}, {512, 384}, Rect(0, 46, 768, 979), Rect(0, 57, 768, 50),
                     Rect(0, 979, 1024, 60), Rect(50, 5, 700, 50), Rect(10, 5, 700, 50), Rect(710, 3, 50, 50),
                     TextAlignment::Left}));
// clang-format on

struct Ipad25Case {
    // `from` is set before launch and `to` is the turn the test makes.
    Orientation from, to;
    // Both flags are written after launch and before the turn. The comment above the table says
    // which flag each direction reads.
    bool websitePageClicked, isWebsitePageClicked;
    // Only these four frames get expected values; every other checked view must keep its pre-turn
    // position.
    Rect titlebar, forward, back, website;
};

class TurnOnIpad25 : public ::testing::TestWithParam<Ipad25Case> {};

TEST_P(TurnOnIpad25, OwnTableAndNothingElseMoves) {
    const auto& c = GetParam();
    // "ipad-mini" is the device name this table runs on, with the usual inset of 45.
    auto t = appTurnedTo("ipad-mini", c.from, 45);
    auto& main = t->mainScreen();
    main.website().stateForTesting().websitePageClicked = c.websitePageClicked;
    main.website().stateForTesting().isWebsitePageClicked = c.isWebsitePageClicked;
    // The map, header and reload frames and the two centres are taken before the turn, so the test
    // can require the turn to leave each of them unchanged.
    Rect map = main.websiteMapView()->frame(), header = main.website().mapHeaderView()->frame(),
         reload = main.website().m_pGoReloadButton()->frame();
    Point spinner = main.m_pSpinner()->center(), animation = main.animatedImageView()->center();
    t->env().device().setOrientation(c.to);
    EXPECT_EQ(main.titlebar()->frame(), c.titlebar);
    EXPECT_EQ(main.website().m_pGoForwardButton()->frame(), c.forward);
    EXPECT_EQ(main.website().m_pGoBackButton()->frame(), c.back);
    EXPECT_EQ(main.aWebView()->frame(), c.website);
    EXPECT_EQ(main.websiteMapView()->frame(), map);
    EXPECT_EQ(main.website().mapHeaderView()->frame(), header);
    EXPECT_EQ(main.website().m_pGoReloadButton()->frame(), reload);
    EXPECT_EQ(main.m_pSpinner()->center(), spinner);
    EXPECT_EQ(main.animatedImageView()->center(), animation);
}

// In landscape the bar's offset follows websitePageClicked, in portrait isWebsitePageClicked.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Flags, TurnOnIpad25,
    ::testing::Values(Ipad25Case{Orientation::Portrait, Orientation::LandscapeLeft, true, false, Rect(0, 46, 1030, 40),
                                 Rect(985, 46, 35, 30), Rect(950, 46, 35, 30), Rect(0, 76, 1030, 725)},
                      Ipad25Case{Orientation::Portrait, Orientation::LandscapeLeft, false, true, Rect(0, 46, 1030, 40),
                                 Rect(985, 46, 35, 30), Rect(950, 46, 35, 30), Rect(0, 46, 1030, 725)},
                      Ipad25Case{Orientation::LandscapeLeft, Orientation::Portrait, true, false, Rect(0, 46, 770, 40),
                                 Rect(730, 46, 35, 30), Rect(695, 46, 35, 30), Rect(0, 46, 770, 985)},
                      Ipad25Case{Orientation::LandscapeLeft, Orientation::Portrait, false, true, Rect(0, 46, 770, 40),
                                 Rect(730, 46, 35, 30), Rect(695, 46, 35, 30), Rect(0, 76, 770, 985)}));
// clang-format on

TEST(Rotation, AFlatDeviceIsLaidOutAsPortrait) {
    auto t = appTurnedTo("iphone5", Orientation::Portrait, 45);
    auto& main = t->mainScreen();
    // Both flat orientations run the same checks on one app. SCOPED_TRACE labels any failure with
    // the orientation's name.
    for (Orientation flat : {Orientation::FaceUp, Orientation::FaceDown}) {
        SCOPED_TRACE(platform::orientationName(flat));
        t->env().device().setOrientation(flat);
        // The interface does not turn for a flat device; asked anyway, the
        // screen takes the portrait table whatever orientation it is given.
        main.willRotateToInterfaceOrientation(Orientation::LandscapeLeft, 0.3);
        // The forward button here is 35 high, the tablet-row height, even though the device is a
        // phone.
        EXPECT_EQ(main.website().m_pGoForwardButton()->frame(), Rect(533, 46, 35, 35));
        EXPECT_EQ(main.website().m_pGoReloadButton()->frame(), Rect(0, 46, 35, 30));
        // Coming from portrait, W is 320: the first row of the portrait table.
        EXPECT_EQ(main.website().mapHeaderView()->frame(), Rect(0, 46, 568, 50));
        EXPECT_EQ(main.website().mapFooterView()->frame(), Rect(0, 267, 320, 70));
    }
}

// All four interface orientations must be accepted, and the mask must be All. Asking also places
// the splash, as the rest of this test checks.
TEST(Rotation, EveryOrientationIsSupportedAndAskingPlacesTheSplash) {
    TestApp t(onDevice("iphone5"));
    auto& main = t.mainScreen();
    for (Orientation o : {Orientation::Portrait, Orientation::PortraitUpsideDown, Orientation::LandscapeLeft,
                          Orientation::LandscapeRight})
        EXPECT_TRUE(main.shouldAutorotateToInterfaceOrientation(o)) << platform::orientationName(o);
    EXPECT_EQ(main.supportedInterfaceOrientations(), platform::ui::orientation_mask::All);

    // A turn to landscape picks the landscape splash name and a 568 by 320 frame. The later turn
    // upside down picks the portrait name and 320 by 568.
    t.env().device().setOrientation(Orientation::LandscapeLeft);
    ASSERT_TRUE(main.splash()->image());
    EXPECT_EQ(main.splash()->image()->name, "Default-568h-Landscape@2x.png");
    EXPECT_EQ(main.splash()->frame(), Rect(0, 0, 568, 320));
    t.env().device().setOrientation(Orientation::PortraitUpsideDown);
    // The status bar follows the upside-down turn as well, not only the plain portrait one.
    EXPECT_EQ(platform::ui::Application::shared().statusBarOrientation(), Orientation::PortraitUpsideDown);
    EXPECT_EQ(main.splash()->image()->name, "Default-568h@2x.png");
    EXPECT_EQ(main.splash()->frame(), Rect(0, 0, 320, 568));
}

// On the tablet, a LandscapeRight turn gives the tablet landscape splash at the full 1024 by 768.
TEST(Rotation, SplashOnATabletByTheStatusBar) {
    TestApp t(onDevice("ipad"));
    auto& main = t.mainScreen();
    t.env().device().setOrientation(Orientation::LandscapeRight);
    EXPECT_EQ(main.splash()->image()->name, "Default-Landscape~ipad.png");
    EXPECT_EQ(main.splash()->frame(), Rect(0, 0, 1024, 768));
    // Asking again while the device lies flat keeps the interface's orientation.
    t.env().device().setOrientation(Orientation::FaceUp);
    // The return value is ignored; only the effect on the splash image is checked.
    main.shouldAutorotateToInterfaceOrientation(Orientation::Portrait);
    EXPECT_EQ(main.splash()->image()->name, "Default-Landscape~ipad.png");
}

TEST(Rotation, TheAdCodeIsCalledAfterEveryTurnAndWithoutABannerNothingShows) {
    TestApp t;
    auto& main = t.mainScreen();
    // fixupAdViewCount starts at 0 after launch and rises by one per turn, so two turns give 2.
    EXPECT_EQ(main.fixupAdViewCount(), 0);
    t.env().device().setOrientation(Orientation::LandscapeLeft);
    t.env().device().setOrientation(Orientation::Portrait);
    EXPECT_EQ(main.fixupAdViewCount(), 2);
    // With no banner view, the button stays hidden and the reported banner content size is empty.
    EXPECT_TRUE(main.ads().button11()->hidden());
    EXPECT_FALSE(main.ads()._adBannerView());
    EXPECT_EQ(main.ads().adBannerContentSize(), "");
    // The button must be the last subview, which places it in front of the others.
    EXPECT_EQ(main.view()->subviews().back(), main.ads().button11()) << "brought to the front";
}

}  // namespace
}  // namespace tovimar::test
