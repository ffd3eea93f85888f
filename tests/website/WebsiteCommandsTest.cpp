// The website commands on the running app: the website view's frame, flags,
// spinner and load; the code page; the calendar pause; `removewebsite` and its
// second reset; the web map; the login alert and a protected site behind a
// loopback Basic login.

#include <gtest/gtest.h>

#include "app/MainViewController.h"
#include "app/WebsiteLogin.h"
#include "app/WebsiteViews.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/net/Http.h"
#include "platform/services/Analytics.h"
#include "platform/services/Device.h"
#include "platform/ui/Window.h"
#include "router/RouterState.h"
#include "router/WebsiteSenderRule.h"
#include "support/LoopbackServer.h"
#include "support/TestApp.h"

namespace tovimar::test {
namespace {

using platform::ui::Rect;

// Passes only when v is a direct child of the main view and is not hidden, so a detached view and
// a hidden one both fail.
bool onMainView(MainViewController& main, const platform::ui::View& v) {
    return v.superview() == main.view().get() && !v.hidden();
}

// An app whose configuration asks for the "bottom" layout.
TestAppOptions bottomLayout() {
    // The configuration is written into the app's home files before the app starts; the first test
    // asserts that MainViewController read "bottom" from it.
    TestAppOptions o;
    o.homeFiles["Documents/Tovimar.xml"] = "<app><layout>bottom</layout></app>";
    return o;
}

TEST(Websites, OpensTheSiteOverThePageInTheBottomLayout) {
    TestApp t(bottomLayout());  // iPhone 6 (375 x 667)
    auto& analytics = platform::Analytics::sharedInstance();
    analytics.trackerWithTrackingId("UA-1-1");
    auto& main = t.mainScreen();
    EXPECT_FALSE(t.navigate("websites:http://site.test/a%20b"));
    ASSERT_EQ(main.configuration().layout, "bottom");
    // In the bottom layout with no markers the inset is 105, and the frame below follows from it:
    // height 667 - 105 = 562, placed at y 46 because the title is shown.
    EXPECT_EQ(main.website().state().pmodifiedSize, 105);
    EXPECT_EQ(main.aWebView()->frame(), Rect(0, 46, 375, 562));
    EXPECT_TRUE(onMainView(main, *main.aWebView()));
    EXPECT_EQ(main.aWebView()->currentUrl(), "http://site.test/a%20b");
    EXPECT_TRUE(main.aWebView()->opaque);
    EXPECT_FALSE(main.website().state().isNavigationNeeded);
    EXPECT_TRUE(main.titlebar()->hidden());
    ASSERT_TRUE(main.m_pSpinner());
    EXPECT_EQ(main.m_pSpinner()->superview(), main.aWebView().get());
    // The spinner is a subview of the web view, so its centre is in the web view's own
    // coordinates: 375 / 2 = 187.5 and 562 / 2 = 281.
    EXPECT_EQ(main.m_pSpinner()->center(), (platform::ui::Point{187.5, 281}));
    // Exactly one screen view, "Website Screen", is recorded for the one opening so far.
    EXPECT_EQ(analytics.screenViews(), std::vector<std::string>{"Website Screen"});

    // "true": the browser bar comes up once the user follows a link; no header: from the top.
    EXPECT_FALSE(t.navigate("websites:http://site.test/b%20c@@@@@true$$@@$$"));
    // The flag "true" sets isNavigationNeeded, and the no-header marker clears titleFlag. The view
    // therefore starts at y 0, and the bottom layout's no-header inset of 60 gives 667 - 60 = 607.
    EXPECT_TRUE(main.website().state().isNavigationNeeded);
    EXPECT_FALSE(main.website().state().titleFlag);
    EXPECT_EQ(main.aWebView()->currentUrl(), "http://site.test/b%20c");
    EXPECT_EQ(main.aWebView()->frame(), Rect(0, 0, 375, 607));
}

TEST(Websites, AnAddressThatDoesNotDecodeOpensNothing) {
    TestApp t;
    auto& main = t.mainScreen();
    // The escapes in this address do not decode, so the command stops before the view is attached
    // or loaded: it has no superview and an empty URL.
    EXPECT_FALSE(t.navigate("websites:http://site.test/%E0%A4"));
    EXPECT_EQ(main.aWebView()->superview(), nullptr);
    EXPECT_EQ(main.aWebView()->currentUrl(), "");
}

TEST(Websites, ACalendarOpensTwoSecondsLaterWithoutBlocking) {
    TestApp t;
    auto& main = t.mainScreen();
    EXPECT_FALSE(t.navigate("websites:https://www.google.com/calendar/embed?src=x"));
    // The calendar address sets isCalender, and the view stays detached until the delay has
    // passed.
    EXPECT_TRUE(main.website().state().isCalender);
    EXPECT_EQ(main.aWebView()->superview(), nullptr);
    // advance moves the test clock. At 1.9 s the view is still detached, and at 2.1 s it is
    // attached, which brackets the delay around two seconds without blocking the test thread.
    t.advance(1.9);
    EXPECT_EQ(main.aWebView()->superview(), nullptr);
    t.advance(0.2);
    EXPECT_EQ(main.aWebView()->superview(), main.view().get());
    EXPECT_EQ(main.aWebView()->currentUrl(), "https://www.google.com/calendar/embed?src=x");

    // Closed while it waits: it never opens.
    EXPECT_FALSE(t.navigate("websites:https://www.google.com/calendar/other"));
    // A removewebsite issued during the wait cancels the pending open, so even 3 s later the view
    // is still detached.
    EXPECT_FALSE(t.navigate("removewebsite:"));
    t.advance(3);
    EXPECT_EQ(main.aWebView()->superview(), nullptr);
}

TEST(CodePage, ShowsTheHtmlWithLineBreaksAndNoSpinner) {
    TestApp t(bottomLayout());
    auto& main = t.mainScreen();
    // %3C and %3E decode to angle brackets and %0A becomes <br/>. Everything after "$$@@@@$$" is
    // dropped, and that marker also selects the 45 inset checked below.
    EXPECT_FALSE(t.navigate("codepage:%3Cb%3EisfromService%3C/b%3E%0Asecond%20line$$@@@@$$ignored"));
    // The command stores the string "codepage" under the key "codepage" in the standard user
    // defaults.
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey("codepage"), "codepage");
    auto nowPlaying = platform::NowPlayingInfoCenter::defaultCenter().nowPlayingInfo();
    ASSERT_TRUE(nowPlaying);
    EXPECT_EQ(nowPlaying->title, " ");
    EXPECT_EQ(main.aWebView()->content(), "<b>isfromService</b><br/>second line");
    // Unlike the website view above, which is opaque, the code page's view is not opaque.
    EXPECT_FALSE(main.aWebView()->opaque);
    ASSERT_TRUE(main.m_pSpinner());
    // The spinner exists but is detached and not animating, so a code page shows no loading
    // indicator.
    EXPECT_EQ(main.m_pSpinner()->superview(), nullptr);
    EXPECT_FALSE(main.m_pSpinner()->isAnimating());
    // bottom layout with the bottom marker: 45.
    EXPECT_EQ(main.website().state().pmodifiedSize, 45);
    // The code page is the app's own: its commands are honoured.
    EXPECT_TRUE(main.routerState().websiteSenderRule().showsTrustedPage(*main.aWebView()));

    // Given an address, the code page loads it: %23 decodes to "#", and the second address after
    // the marker is ignored.
    EXPECT_FALSE(t.navigate("codepage:http://site.test/p%23q$$@@@@$$http://not.test"));
    EXPECT_EQ(main.aWebView()->currentUrl(), "http://site.test/p#q");
}

TEST(RemoveWebsite, ClosesTheViewsAndResetsAgainTwoSecondsLater) {
    TestApp t;
    auto& main = t.mainScreen();
    EXPECT_FALSE(t.navigate("websites:http://site.test/"));
    // removewebsite acts at once: it detaches the view, sets authVisitWebsite to 1, clears
    // isNavigationNeeded and hides the map header.
    EXPECT_FALSE(t.navigate("removewebsite:"));
    EXPECT_EQ(main.aWebView()->superview(), nullptr);
    EXPECT_EQ(main.login().state().authVisitWebsite, 1);
    EXPECT_FALSE(main.website().state().isNavigationNeeded);
    EXPECT_TRUE(main.website().mapHeaderView()->hidden());

    // Something sets the flags again within the 2 seconds; a second removewebsite
    // does the same again, and each reset follows 2 seconds after its command.
    t.advance(1);
    // At t = 1 the flags are set again through stateForTesting. This shows which values each
    // delayed reset clears.
    main.website().stateForTesting().visitWebsite = 3;
    main.login().stateForTesting().authVisitWebsite = 11;
    // The second removewebsite at t = 1 sets authVisitWebsite back to 1 immediately, just as the
    // first one did.
    EXPECT_FALSE(t.navigate("removewebsite:"));
    EXPECT_EQ(main.login().state().authVisitWebsite, 1);
    main.website().stateForTesting().isCalender = true;
    main.website().mapFooterView()->setHidden(false);
    // At t = 2.05 the reset from the first command (due at t = 2) has run: it clears isCalender
    // and hides the footer again.
    t.advance(1.05);
    EXPECT_FALSE(main.website().state().isCalender);
    EXPECT_TRUE(main.website().mapFooterView()->hidden());
    // isCalender is set again after the first reset, so only the second command's reset, due at t
    // = 3, can clear it.
    main.website().stateForTesting().isCalender = true;
    t.advance(1);
    EXPECT_FALSE(main.website().state().isCalender);
    // By t = 3.05 the visitWebsite of 3 set at t = 1 has also been reset to 0.
    EXPECT_EQ(main.website().state().visitWebsite, 0);
}

TEST(WebsiteMapPage, PlacesTheMapAndKeepsTheCoordinates) {
    TestAppOptions o;
    // The "iphone4" device has a 320 x 480 screen, which the frames below are computed from.
    o.device = "iphone4";
    o.sampleBundle = false;
    TestApp t(o);
    auto& main = t.mainScreen();
    // The payload is split on "&&": first the address, then one more field, then four coordinates.
    // The coordinates are stored in the route as the strings given.
    EXPECT_FALSE(t.navigate("websitemappage:http://maps.test/?q=a&&x&&1.5&&2.5&&3.5&&4.5"));
    EXPECT_EQ(main.routerState().route().sourceLat, "1.5");
    EXPECT_EQ(main.routerState().route().destLong, "4.5");
    EXPECT_EQ(main.website().state().pmodifiedSize, 57);
    // With inset 57 the map is 480 - 57 = 423 high and starts at y 47, the same y as its header.
    EXPECT_EQ(main.websiteMapView()->frame(), Rect(0, 47, 320, 423));
    EXPECT_EQ(main.website().mapHeaderView()->frame(), Rect(0, 47, 320, 50));
    EXPECT_EQ(main.website().mapFooterView()->frame(), Rect(0, 420, 320, 60));
    EXPECT_EQ(main.websiteMapView()->currentUrl(), "http://maps.test/?q=a");
    EXPECT_EQ(main.websiteMapView()->superview(), main.view().get());
    EXPECT_FALSE(main.websiteMapView()->opaque);

    // Not a web address: refused, nothing changes.
    EXPECT_FALSE(t.navigate("websitemappage:file:///etc/passwd?q=a&&x&&9&&9&&9&&9"));
    EXPECT_EQ(main.routerState().route().sourceLat, "1.5");
}

TEST(AuthenticatePls, AsksForALoginAndPassword) {
    TestApp t;
    EXPECT_FALSE(t.navigate("authenticatepls:"));
    auto* alert = t.topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title, "Pls Access");
    EXPECT_EQ(alert->message, "Enter Username and Password");
    // Button titles are compared exactly, including the two spaces in the second title.
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"Login", "Login  RememberMe"}));
    EXPECT_EQ(alert->style(), platform::ui::AlertViewStyle::LoginAndPasswordInput);
}

TEST(AuthenticateWebsites, LogsInThroughTheAlertAndShowsTheProtectedPage) {
    LoopbackServer server;
    // The loopback server answers /private only to Basic credentials ann / s3cret, under the realm
    // "Members".
    server.requireBasicAuth("/private", "ann", "s3cret", "Members");
    TestApp t(bottomLayout());
    auto& main = t.mainScreen();
    const std::string url = server.url("/private");
    // The text after "@@@@@" is not part of the address, so AuthenticateUrl equals url exactly.
    EXPECT_FALSE(t.navigate("authenticatewebsites:" + url + "@@@@@extra"));
    EXPECT_TRUE(main.login().state().authflag2times);
    EXPECT_TRUE(main.website().state().isNavigationNeeded);
    EXPECT_EQ(main.login().state().authVisitWebsite, 11);
    EXPECT_EQ(main.login().state().AuthenticateUrl, url);
    // The inset and frame match the first test, because this is the same bottom layout on the same
    // screen.
    EXPECT_EQ(main.website().state().pmodifiedSize, 105);
    EXPECT_EQ(main.aWebView()->frame(), Rect(0, 46, 375, 562));

    auto& loop = t.env().runLoop();
    // The login alert appears only after the server's challenge arrives, so the run loop is driven
    // for up to 5 s until an alert is visible.
    ASSERT_TRUE(loop.runUntil([&] { return !t.application().visibleAlerts().empty(); }, 5));
    auto* alert = t.topAlert();
    ASSERT_NE(alert, nullptr);
    alert->textFieldAtIndex(0)->type("ann");
    alert->textFieldAtIndex(1)->type("s3cret");
    alert->tapButton("Log In");
    // authVisitWebsite falling to 0 marks a completed login, after which the protected address is
    // loaded in the website view.
    ASSERT_TRUE(loop.runUntil([&] { return main.login().state().authVisitWebsite == 0; }, 5));
    EXPECT_EQ(main.aWebView()->currentUrl(), url);
    // Waits up to 5 s for every HTTP request to finish, before the app and then the server go out
    // of scope.
    ASSERT_TRUE(platform::HttpClient::waitForAll(5));
}

}  // namespace
}  // namespace tovimar::test
