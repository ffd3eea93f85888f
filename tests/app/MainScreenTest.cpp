// The main web screen as it loads and appears: splash, spinner and branding,
// the hidden title bar with its browser buttons per device class and
// orientation, the user agent, the splash removal, the analytics step on the
// virtual clock and the edit menu.

#include <algorithm>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "ads/MainScreenAds.h"
#include "app/GeofenceRegions.h"
#include "app/MainViewController.h"
#include "app/WebsiteLogin.h"
#include "app/WebsiteViews.h"
#include "common/AppSettings.h"
#include "common/SingletonClass.h"
#include "notifications/BeaconRanging.h"
#include "notifications/Fences.h"
#include "platform/services/Analytics.h"
#include "platform/services/Device.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

namespace tovimar::test {
namespace {

using platform::Orientation;
using platform::ui::Point;
using platform::ui::Rect;
using platform::ui::View;

// Only direct children are searched, and they are compared by pointer, so a view nested deeper
// counts as absent.
bool isSubviewOf(const View* child, const View& parent) {
    for (const auto& v : parent.subviews())
        if (v.get() == child) return true;
    return false;
}

// A view with no image gives the empty string, which the tables use to mean "no image".
std::string imageName(const platform::ui::ImageView& v) { return v.image() ? v.image()->name : ""; }

// Launches on `device`, turned to `orientation` before the app starts.
TestAppOptions turned(TestAppOptions o) {
    // The launch is held back so launchTurned can set the orientation before the app's first
    // layout reads it.
    o.launch = false;
    return o;
}

void launchTurned(TestApp& t, Orientation orientation) {
    // The orientation must be set before launch. Turning the device afterwards would not change
    // the frames chosen at load.
    t.env().device().setOrientation(orientation);
    t.launch();
}

// ---- branding ----

struct BrandingCase {
    const char* planType;  // nullptr: never stored
    const char* reseller;
    const char* shown;  // "" none, else the image shown on the splash
};

class Branding : public ::testing::TestWithParam<BrandingCase> {};

TEST_P(Branding, ChosenByPlanAndResellerWithTheDomainsFromSettings) {
    const auto& c = GetParam();
    TestAppOptions o = withBundleConfig(configXml(""));
    o.settings[settings::kBuilderDomain] = "builder.test";
    o.settings[settings::kPartnerResellerDomain] = "partner.test";
    if (c.planType) o.defaults["planType"] = c.planType;
    o.defaults["reseller"] = c.reseller;
    TestApp t(o);
    auto& main = t.mainScreen();
    // Both branding images always exist and carry their pictures. Plan and reseller decide only
    // which one, if any, is attached to the splash.
    bool first = isSubviewOf(main.addBrandingImage().get(), *main.splash());
    bool second = isSubviewOf(main.addsecondBrandingImage().get(), *main.splash());
    EXPECT_EQ(first, std::string(c.shown) == "tovimarbranding.png");
    EXPECT_EQ(second, std::string(c.shown) == "loader-new.png");
    EXPECT_EQ(imageName(*main.addBrandingImage()), "tovimarbranding.png");
    EXPECT_EQ(imageName(*main.addsecondBrandingImage()), "loader-new.png");
}

// By this table, the first image is shown for a Free, Gold or empty plan with the builder domain.
// The second is shown only for Free with the partner domain. An unstored plan or Platinum shows
// neither, whatever the reseller.
INSTANTIATE_TEST_SUITE_P(
    PlanAndReseller, Branding,
    ::testing::Values(BrandingCase{nullptr, "builder.test", ""}, BrandingCase{nullptr, "partner.test", ""},
                      BrandingCase{"Platinum", "builder.test", ""}, BrandingCase{"Platinum", "partner.test", ""},
                      // The first rule wins over the second.
                      BrandingCase{"Free", "builder.test", "tovimarbranding.png"},
                      BrandingCase{"Free", "partner.test", "loader-new.png"}, BrandingCase{"Free", "other.test", ""},
                      BrandingCase{"Gold", "builder.test", "tovimarbranding.png"},
                      BrandingCase{"Gold", "partner.test", ""}, BrandingCase{"", "builder.test", "tovimarbranding.png"},
                      // The built-in domains are not compared once settings name others.
                      BrandingCase{"Free", "tovimar.com", ""}));

struct CentreCase {
    const char* device;
    Point centre;
};

class BrandingCentre : public ::testing::TestWithParam<CentreCase> {};

// Screens of 568 points or less centre the images at half the screen, so 320×480 gives (160, 240)
// and 320×568 gives (160, 284). The iphone6, iphone6plus and ipad all get the tablet point (384,
// 512).
TEST_P(BrandingCentre, TabletPointForEveryScreenTallerThan568) {
    const auto& c = GetParam();
    TestApp t(onDevice(c.device));
    EXPECT_EQ(t.mainScreen().addBrandingImage()->center(), c.centre);
    EXPECT_EQ(t.mainScreen().addsecondBrandingImage()->center(), c.centre);
}

INSTANTIATE_TEST_SUITE_P(Devices, BrandingCentre,
                         ::testing::Values(CentreCase{"iphone4", {160, 240}}, CentreCase{"iphone5", {160, 284}},
                                           CentreCase{"iphone6", {384, 512}}, CentreCase{"iphone6plus", {384, 512}},
                                           CentreCase{"ipad", {384, 512}}));

// ---- splash ----

struct SplashCase {
    const char* device;
    Orientation orientation;
    const char* image;
    Rect frame;
};

class Splash : public ::testing::TestWithParam<SplashCase> {};

// Landscape swaps the frame's width and height, for example 320×480 becomes 480×320 on the
// iphone4, and picks the landscape image.
TEST_P(Splash, ImageAndFrameByIdiomAndStatusBarOrientation) {
    const auto& c = GetParam();
    TestApp t(turned(onDevice(c.device)));
    launchTurned(t, c.orientation);
    auto& main = t.mainScreen();
    EXPECT_EQ(imageName(*main.splash()), c.image);
    EXPECT_EQ(main.splash()->frame(), c.frame);
    // Above the page and every bar and button.
    EXPECT_EQ(main.view()->subviews().back(), main.splash());
}

// The last case shows an upside-down portrait on the simulator still using the portrait iPad image
// and frame.
INSTANTIATE_TEST_SUITE_P(
    Devices, Splash,
    ::testing::Values(
        SplashCase{"iphone4", Orientation::Portrait, "Default.png", Rect(0, 0, 320, 480)},
        SplashCase{"iphone4", Orientation::LandscapeLeft, "Default-Landscape.png", Rect(0, 0, 480, 320)},
        SplashCase{"iphone5", Orientation::Portrait, "Default-568h@2x.png", Rect(0, 0, 320, 568)},
        SplashCase{"iphone5", Orientation::LandscapeRight, "Default-568h-Landscape@2x.png", Rect(0, 0, 568, 320)},
        SplashCase{"iphone6", Orientation::Portrait, "Default-667h@2x.png", Rect(0, 0, 375, 667)},
        SplashCase{"iphone6", Orientation::LandscapeLeft, "Default-667h-Landscape@2x.png", Rect(0, 0, 667, 375)},
        SplashCase{"iphone6plus", Orientation::Portrait, "Default-736h@3x.png", Rect(0, 0, 414, 736)},
        SplashCase{"iphone6plus", Orientation::LandscapeLeft, "Default-736h-Landscape@3x.png", Rect(0, 0, 736, 414)},
        SplashCase{"ipad", Orientation::Portrait, "Default-Portrait~ipad.png", Rect(0, 0, 768, 1024)},
        SplashCase{"ipad", Orientation::LandscapeLeft, "Default-Landscape~ipad.png", Rect(0, 0, 1024, 768)},
        SplashCase{"ipad-simulator", Orientation::PortraitUpsideDown, "Default-Portrait~ipad.png",
                   Rect(0, 0, 768, 1024)}));

TEST(SplashScreen, MissingImagesShowNothingAndLayoutGoesOn) {
    TestAppOptions o;
    // With no sample bundle there are no images to load, yet every frame below is still set.
    o.sampleBundle = false;
    o.defaults["planType"] = "Gold";
    o.defaults["reseller"] = "tovimar.com";
    TestApp t(o);
    auto& main = t.mainScreen();
    EXPECT_FALSE(main.splash()->image());
    // This frame matches the iphone6 portrait case of the splash table.
    EXPECT_EQ(main.splash()->frame(), Rect(0, 0, 375, 667));
    EXPECT_FALSE(main.addBrandingImage()->image());
    // The branding image is attached even though it has no picture.
    EXPECT_TRUE(isSubviewOf(main.addBrandingImage().get(), *main.splash()));
    EXPECT_EQ(main.titlebar()->frame(), Rect(0, 47, 320, 40));
    EXPECT_FALSE(main.website().m_pGoBackButton()->image());
}

TEST(SplashScreen, SpinnerTurnsOnTheSplashUntilThePageHasLoaded) {
    TestApp t(onDevice("iphone5"));
    auto& main = t.mainScreen();
    ASSERT_TRUE(main.m_pSpinner());
    EXPECT_TRUE(isSubviewOf(main.m_pSpinner().get(), *main.splash()));
    // (160, 284) is the centre of the iphone5's 320×568 screen.
    EXPECT_EQ(main.m_pSpinner()->center(), (Point{160, 284}));
    EXPECT_EQ(main.m_pSpinner()->style(), platform::ui::ActivityIndicatorStyle::WhiteLarge);
    // Every finished load stops it, the start page's first of all.
    EXPECT_FALSE(t.pageWebView().loadHistory().empty());
    // The start page has already finished loading, and that load stopped the spinner.
    EXPECT_FALSE(main.m_pSpinner()->isAnimating());
}

TEST(SplashScreen, RemovedOnceASecondRemovalChangesNothing) {
    TestApp t;
    auto& main = t.mainScreen();
    auto root = main.view();
    main.removeSplashScreen();
    EXPECT_FALSE(main.m_pSpinner());
    EXPECT_EQ(main.splash()->superview(), nullptr);
    // After removal, the hidden ad close button is the topmost subview of the root.
    EXPECT_EQ(root->subviews().back(), main.ads().button11());
    EXPECT_TRUE(main.ads().button11()->hidden());
    auto before = root->subviews();
    // The second call finds no spinner and no attached splash, so the subviews stay exactly as
    // they were.
    main.removeSplashScreen();
    EXPECT_FALSE(main.m_pSpinner());
    EXPECT_EQ(root->subviews(), before);
    // With no ad banner nothing else joins the view.
    EXPECT_FALSE(main.ads()._adBannerView());
}

// ---- the title bar and its buttons ----

struct BarCase {
    const char* device;
    Orientation orientation;
    Rect titlebar, forward, back;
};

class TitleBarAtLoad : public ::testing::TestWithParam<BarCase> {};

TEST_P(TitleBarAtLoad, FramesByModelOrientationAndPlatform) {
    const auto& c = GetParam();
    TestApp t(turned(onDevice(c.device)));
    launchTurned(t, c.orientation);
    auto& main = t.mainScreen();
    EXPECT_EQ(main.titlebar()->frame(), c.titlebar);
    // The forward button sits at the screen width minus 35 and the back button 35 further left.
    // For example, the iphone6 in portrait gives 375 − 35 = 340 and 305, even though its bar is
    // only 320 wide.
    EXPECT_EQ(main.website().m_pGoForwardButton()->frame(), c.forward);
    EXPECT_EQ(main.website().m_pGoBackButton()->frame(), c.back);
    // The reload button stays at the left edge in every case.
    EXPECT_EQ(main.website().m_pGoReloadButton()->frame(), Rect(0, 47, 35, 30));
    for (View* v : {main.titlebar().get(), static_cast<View*>(main.website().m_pGoForwardButton().get()),
                    static_cast<View*>(main.website().m_pGoBackButton().get()), static_cast<View*>(main.website().m_pGoReloadButton().get())})
        EXPECT_TRUE(v->hidden());
    EXPECT_EQ(main.titlebar()->backgroundColor(), platform::ui::Color::white());
}

// In landscape the screen's height is its short side, so every phone gets the
// 480-point bar; in portrait every phone gets the 320-point bar.
INSTANTIATE_TEST_SUITE_P(
    Devices, TitleBarAtLoad,
    ::testing::Values(
        BarCase{"iphone4", Orientation::Portrait, Rect(0, 47, 320, 40), Rect(285, 47, 35, 30), Rect(250, 47, 35, 30)},
        BarCase{"iphone4", Orientation::LandscapeLeft, Rect(0, 47, 480, 40), Rect(445, 47, 35, 30),
                Rect(410, 47, 35, 30)},
        BarCase{"iphone6", Orientation::Portrait, Rect(0, 47, 320, 40), Rect(340, 47, 35, 30), Rect(305, 47, 35, 30)},
        BarCase{"iphone6", Orientation::LandscapeRight, Rect(0, 47, 480, 40), Rect(632, 47, 35, 30),
                Rect(597, 47, 35, 30)},
        BarCase{"ipad", Orientation::Portrait, Rect(0, 47, 768, 40), Rect(733, 47, 35, 30), Rect(698, 47, 35, 30)},
        BarCase{"ipad", Orientation::LandscapeLeft, Rect(0, 47, 1024, 40), Rect(989, 47, 35, 30),
                Rect(954, 47, 35, 30)},
        BarCase{"ipad-simulator", Orientation::LandscapeLeft, Rect(0, 47, 1024, 40), Rect(989, 47, 35, 30),
                Rect(954, 47, 35, 30)},
        // The "iPad2,5" platform has frames of its own.
        BarCase{"ipad-mini", Orientation::Portrait, Rect(0, 47, 770, 40), Rect(730, 47, 35, 30), Rect(695, 47, 35, 30)},
        BarCase{"ipad-mini", Orientation::LandscapeRight, Rect(0, 47, 1030, 40), Rect(985, 47, 35, 30),
                Rect(950, 47, 35, 30)}));

TEST(TitleBar, LyingFlatAtLoadCountsAsPortrait) {
    TestApp t(turned(onDevice("ipad")));
    launchTurned(t, Orientation::FaceUp);
    // FaceUp gives the 768-point iPad portrait bar.
    EXPECT_EQ(t.mainScreen().titlebar()->frame(), Rect(0, 47, 768, 40));
}

TEST(TitleBar, ButtonsCarryTheirImagesAndActions) {
    TestApp t;
    auto& main = t.mainScreen();
    EXPECT_EQ(main.website().m_pGoBackButton()->image()->name, "backwards.png");
    EXPECT_EQ(main.website().m_pGoReloadButton()->image()->name, "reload-icon.png");
    EXPECT_EQ(main.website().m_pGoForwardButton()->image()->name, "forwards.png");
    EXPECT_EQ(main.website().m_pGoBackButton()->actionNames(), std::vector<std::string>{"goBackButtonClicked"});
    // Action names are compared exactly as registered, spelling included.
    EXPECT_EQ(main.website().m_pGoReloadButton()->actionNames(), std::vector<std::string>{"goRealoadButtonClicked"});
    EXPECT_EQ(main.website().m_pGoForwardButton()->actionNames(), std::vector<std::string>{"goForwardButtonClicked"});
    EXPECT_EQ(main.ads().button11()->image()->name, "close_ad.png");
    EXPECT_EQ(main.ads().button11()->actionNames(), std::vector<std::string>{"aMethod"});
    // Nothing to go back or forward to yet.
    EXPECT_FALSE(main.website().m_pGoBackButton()->enabled());
    EXPECT_FALSE(main.website().m_pGoForwardButton()->enabled());
}

TEST(TitleBar, RightToLeftAppsMirrorTheButtonsOnce) {
    TestAppOptions o = withBundleConfig(configXml("<lang>sa</lang>"));
    TestApp t(o);
    auto& main = t.mainScreen();
    // With a right-to-left language, reload moves to the right edge (375 − 35 = 340 on the default
    // device), while forward and back take the first two slots at the left.
    EXPECT_EQ(main.website().m_pGoReloadButton()->frame(), Rect(340, 47, 35, 30));
    EXPECT_EQ(main.website().m_pGoForwardButton()->frame(), Rect(0, 47, 35, 30));
    EXPECT_EQ(main.website().m_pGoBackButton()->frame(), Rect(35, 47, 35, 30));
}

TEST(TitleBar, TheAdCloseButtonHidesItself) {
    TestApp t;
    auto& main = t.mainScreen();
    main.ads().button11()->setHidden(false);
    // Firing the button's own action is enough to hide it again.
    main.ads().button11()->sendActions(platform::ui::ControlEvent::TouchUpInside);
    EXPECT_TRUE(main.ads().button11()->hidden());
}

// ---- shared state, user agent, edit menu ----

TEST(MainScreenLoad, SetsTheSharedStateToItsInitialValues) {
    TestApp t;
    auto& main = t.mainScreen();
    EXPECT_TRUE(main.website().state().titleFlag);
    EXPECT_FALSE(main.website().state().bottomhide);
    EXPECT_TRUE(main.website().state().isNavigationNeeded);
    // authVisitWebsite is a count starting at 1, not a flag like the fields around it.
    EXPECT_EQ(main.login().state().authVisitWebsite, 1);
    EXPECT_FALSE(main.website().state().websitePageClicked);
    EXPECT_FALSE(main.website().state().isWebsitePageClicked);
    EXPECT_FALSE(main.audio().checkvalue);
    EXPECT_FALSE(main.website().state().flagcalenderloginpage);
    EXPECT_FALSE(main.website().state().changeOrientation);
    EXPECT_FALSE(main.website().state().m_bCodePageEnable);
    EXPECT_FALSE(main.audio().checkFristTimeClick);
    EXPECT_EQ(main.configuration().resellerInitial, "");
    EXPECT_TRUE(main.beaconRanging().beaconarray().empty());
    // The website view and the web-map view exist, off the screen.
    ASSERT_TRUE(main.aWebView());
    ASSERT_TRUE(main.websiteMapView());
    EXPECT_EQ(main.aWebView()->superview(), nullptr);
    EXPECT_EQ(main.websiteMapView()->superview(), nullptr);
    EXPECT_EQ(main.websiteMapView()->delegate(), nullptr);
    // This is the platform string of the default test device.
    EXPECT_EQ(main.platform(), "iPhone7,2");
}

TEST(MainScreenLoad, CapturesTheUserAgentForTheInHouseAds) {
    TestApp t(onDevice("ipad"));
    std::string agent = SingletonClass::singleton().userAgent();
    EXPECT_NE(agent.find("iPad"), std::string::npos) << agent;
    // The captured agent is also stored in the defaults under "useragent".
    EXPECT_EQ(t.defaults().stringForKey("useragent"), agent);
}

TEST(MainScreenLoad, EditMenuNeverOffersCopyCutOrPaste) {
    TestApp t;
    auto& main = t.mainScreen();
    for (const char* action : {"copy:", "cut:", "paste:"}) EXPECT_FALSE(main.canPerformAction(action)) << action;
    // The select action is refused as well.
    EXPECT_FALSE(main.canPerformAction("select:"));
    main.setCopyCutAndPasteEnabled(true);
    // The switch opens copy, cut and paste, but select stays refused.
    EXPECT_TRUE(main.canPerformAction("paste:"));
    EXPECT_FALSE(main.canPerformAction("select:"));
}

TEST(MainScreenLoad, HandsTheDeviceIdentifierToThePageAfterSixSeconds) {
    TestApp t;
    auto calls = [&] {
        auto all = t.pageCalls();
        return std::count_if(all.begin(), all.end(),
                             [](const std::string& c) { return c.rfind("uniqueToken(", 0) == 0; });
    };
    t.advance(5.9);
    EXPECT_EQ(calls(), 0);
    // The call happens at the six-second mark, between 5.9 and 6.1 seconds.
    t.advance(0.2);
    EXPECT_EQ(calls(), 1);
}

// ---- appearance and analytics ----

class Appearance : public ::testing::Test {
protected:
    static TestAppOptions options(const std::string& elements) {
        // The configuration goes into Documents with appName Shop, and each test adds its own
        // elements after it.
        return withDocumentsConfig(configXml("<appName>Shop</appName>" + elements));
    }
    static std::vector<std::string> screenViews() { return platform::Analytics::sharedInstance().screenViews(); }
    static int callOnOrientations(TestApp& t) {
        auto all = t.pageCalls();
        // Only the exact string "callOnOrientation()" is counted.
        return static_cast<int>(std::count(all.begin(), all.end(), "callOnOrientation()"));
    }
    // Another screen comes over the main screen and goes again.
    static void presentAndDismiss(TestApp& t) {
        t.mainScreen().presentViewController(std::make_shared<platform::ui::ViewController>(), false);
        // Running until idle after the present and after the dismiss lets each appearance callback
        // run before the next step.
        t.runUntilIdle();
        t.mainScreen().dismissViewController(false);
        t.runUntilIdle();
    }
};

TEST_F(Appearance, AnalyticsStepSendsTheHomeScreenTwentySecondsAfterAppearing) {
    TestApp t(options("<uaId>UA-42-1</uaId>"));
    auto& analytics = platform::Analytics::sharedInstance();
    t.advance(19.9);
    EXPECT_TRUE(screenViews().empty());
    // The default tracker is created only by the analytics step, so it is still null before the
    // twenty seconds pass.
    EXPECT_EQ(analytics.defaultTracker(), nullptr);
    t.advance(0.2);
    EXPECT_EQ(screenViews(), std::vector<std::string>{"HomeScreen"});
    auto tracker = analytics.defaultTracker();
    ASSERT_TRUE(tracker);
    EXPECT_EQ(tracker->trackingId(), "UA-42-1");
    EXPECT_EQ(tracker->get(platform::analytics_field::AppVersion), "1.0.3");
    EXPECT_EQ(tracker->get(platform::analytics_field::SampleRate), "50.0");
    EXPECT_EQ(analytics.logLevel, platform::AnalyticsLogLevel::Verbose);
    EXPECT_TRUE(analytics.trackUncaughtExceptions);
    EXPECT_EQ(analytics.dispatchInterval, 10);
    EXPECT_FALSE(analytics.optOut);
    // One appearance gives one screen view, however long the screen stays up.
    t.advance(60);
    EXPECT_EQ(screenViews().size(), 1u) << "one step per appearance";
}

TEST_F(Appearance, NoTrackingIdNoAnalyticsButTheParseStillRuns) {
    TestApp t(options(""));
    // The app name is cleared after load, so finding "Shop" later shows the parse ran again at the
    // step even without a tracking ID.
    t.mainScreen().configurationForTesting().appName.clear();
    t.advance(21);
    EXPECT_TRUE(screenViews().empty());
    EXPECT_EQ(platform::Analytics::sharedInstance().trackerCount(), 0u);
    EXPECT_EQ(t.mainScreen().configuration().appName, "Shop");
}

TEST_F(Appearance, EveryReturnCallsOnOrientationAndSendsTheScreenViewAgain) {
    TestApp t(options("<uaId>UA-42-1</uaId>"));
    // The first appearance already made one call.
    EXPECT_EQ(callOnOrientations(t), 1);
    t.advance(25);
    presentAndDismiss(t);
    EXPECT_EQ(callOnOrientations(t), 2);
    // The return restarts the twenty-second wait. The first view was at 20 seconds and the return
    // at about 25, so 19 seconds later there is still one view and 21 seconds later there are two.
    t.advance(19);
    EXPECT_EQ(screenViews().size(), 1u);
    t.advance(2);
    EXPECT_EQ(screenViews().size(), 2u);
}

TEST_F(Appearance, EachAppearanceEmptiesTheFenceListsUntilTheNextParse) {
    TestApp t(options("<latitudeFence>1</latitudeFence><longitudeFence>2</longitudeFence><distanceType>km</distanceType>"
                      "<fenceRadius>1</fenceRadius><fenceMessage>Hi</fenceMessage><scheduleType>anyTime</scheduleType>"
                      "<fenceMsgInternalUrl></fenceMsgInternalUrl><fenceMsgUrl></fenceMsgUrl>"
                      "<fenceMsgImage></fenceMsgImage><fenceMsgSound></fenceMsgSound>"));
    t.advance(21);
    EXPECT_EQ(t.mainScreen().geofenceRegions().fences().size(), 1u);
    presentAndDismiss(t);
    // The return empties the fence list straight away, before any new parse.
    EXPECT_TRUE(t.mainScreen().geofenceRegions().fences().empty());
    t.advance(21);
    // The next parse, 21 seconds after the return, fills the list from the configuration again.
    EXPECT_EQ(t.mainScreen().geofenceRegions().fences().size(), 1u);
}

}  // namespace
}  // namespace tovimar::test
