// The website view and the web-map view of the main screen: loading an
// address, the after-load scripts and website state through the loads, the
// failure page, the browser buttons, closing the views, the default path of a
// navigation, and the HTTP login against loopback servers that ask for Basic
// credentials.

#include <algorithm>
#include <optional>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/AppDelegate.h"
#include "app/MainViewController.h"
#include "app/WebsiteLogin.h"
#include "app/WebsiteViews.h"
#include "common/AppSettings.h"
#include "platform/core/RunLoop.h"
#include "platform/net/Http.h"
#include "platform/net/UrlConnection.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ScreenDump.h"
#include "platform/ui/WebView.h"
#include "support/LoopbackServer.h"

namespace tovimar::test {
namespace {

using platform::ui::AlertView;
using platform::ui::NavigationType;
using platform::ui::Rect;
using platform::ui::WebView;

// Linear search for an exact match, so the checks only care whether a script was run at all, not
// where it falls in the order or how many times it ran.
bool has(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

bool endsWith(const std::string& s, const std::string& tail) {
    // The length check comes first so that `s.size() - tail.size()` is never taken on a shorter
    // string. For example, "a" against "/www/help.html" gives false instead of an offset that has
    // wrapped around.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// What a website command does before it loads: the state reset and the
// website view put over the page.
void openWebsite(TestApp& t, const std::string& address, bool withTitleBar = true) {
    auto& main = t.mainScreen();
    // Starting at 0 means the first finished load brings `visitWebsite` to 1, which is the count
    // the title-bar test checks after opening.
    main.website().stateForTesting().visitWebsite = 0;
    main.website().stateForTesting().websitePageClicked = false;
    main.website().stateForTesting().isWebsitePageClicked = false;
    // With `withTitleBar` false, links that are followed later never raise the title bar or move
    // the website view.
    main.website().stateForTesting().isNavigationNeeded = withTitleBar;
    // The view is put on screen before the address is set, the same order a website command uses.
    main.view()->addSubview(main.aWebView());
    main.setWebURL(address);
    // Lets the load finish and its after-load callbacks run, so callers can check the state right
    // after this returns.
    t.runUntilIdle();
}

// ---- loading an address ----

struct AddressCase {
    const char* address;
    // Expected `urlString` of the view's request. It is empty when the address could not be made
    // into a URL.
    const char* loaded;  // "" for the empty request
};

class WebsiteAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(WebsiteAddress, IsMadeIntoAUrlAsWrittenOrEscaped) {
    const auto& c = GetParam();
    TestApp t;
    auto& main = t.mainScreen();
    // No run-loop turn is taken, so everything checked below is set at once by `setWebURL`.
    main.setWebURL(c.address);
    EXPECT_EQ(main.aWebView()->request().urlString, c.loaded);
    EXPECT_TRUE(main.website().state().m_bIswebsiteOpen);
    EXPECT_TRUE(main.aWebView()->scalesPageToFit);
    EXPECT_TRUE(main.aWebView()->delegate());
}

INSTANTIATE_TEST_SUITE_P(Forms, WebsiteAddress,
                         ::testing::Values(AddressCase{"example.com/a b", "http://example.com/a%20b"},
                                           AddressCase{"HTTPS://Example.com/x?y=1", "HTTPS://Example.com/x?y=1"},
                                           AddressCase{"http://example.com/a b", "http://example.com/a%20b"},
                                           AddressCase{"www.example.com/\xC3\xBC", "http://www.example.com/%C3%BC"},
                                           AddressCase{"http://example.com/x#y#z", ""}));

TEST(WebsiteView, TheDetachedPageRunsNoLoadCallbacksForFiveSeconds) {
    TestAppOptions o;
    // The detached page is named by the setting, and the test then opens that same address.
    o.settings[settings::kWebsiteDetachedPage] = "http://social.test/twitter.html";
    TestApp t(o);
    auto& main = t.mainScreen();
    openWebsite(t, "http://social.test/twitter.html");
    const auto& history = main.aWebView()->loadHistory();
    EXPECT_EQ(std::vector<std::string>(history.begin(), history.end()),
              std::vector<std::string>{"http://social.test/twitter.html"});
    EXPECT_EQ(main.website().state().visitWebsite, 0);
    EXPECT_TRUE(main.aWebView()->evaluatedScripts().empty());
    // The delegate is still missing at 4.9 s and is back at 5.1 s, so it is cleared for about five
    // seconds of virtual time.
    t.advance(4.9);
    EXPECT_FALSE(main.aWebView()->delegate());
    t.advance(0.2);
    EXPECT_TRUE(main.aWebView()->delegate());
    // Once the delegate is back, a reload of the same page counts as a normal load.
    main.aWebView()->reload();
    t.runUntilIdle();
    EXPECT_EQ(main.website().state().visitWebsite, 1);
}

// ---- after every load ----

TEST(WebsiteView, EveryFinishedLoadSendsTheScriptsAndSnapperCloseToThePage) {
    TestApp t;
    auto& main = t.mainScreen();
    // Drops earlier events so that `pageCalls` holds only what this load sent.
    t.clearEvents();
    openWebsite(t, "http://site.test/");
    const auto& scripts = main.aWebView()->evaluatedScripts();
    // Exactly three scripts, in this order: text selection off, the touch callout off, then the
    // link rewriter.
    ASSERT_EQ(scripts.size(), 3u);
    EXPECT_EQ(scripts[0], "document.documentElement.style.webkitUserSelect='none';");
    EXPECT_EQ(scripts[1], "document.documentElement.style.webkitTouchCallout='none';");
    // The third script adds a 'newtab:' prefix to link addresses and looks at links whose target
    // is '_blank'.
    EXPECT_NE(scripts[2].find("link.href = 'newtab:'+link.href;"), std::string::npos);
    EXPECT_NE(scripts[2].find("target == '_blank'"), std::string::npos);
    // "snapperClose()" goes to the page, not to the view that finished.
    EXPECT_EQ(t.pageCalls(), std::vector<std::string>{"snapperClose()"});
    // Every finished load also turns off bouncing on the view's scroll view.
    EXPECT_FALSE(main.aWebView()->scrollView().bounces);
}

TEST(WebsiteView, TitleBarComesUpWithTheFirstLinkAfterTheSecondLoad) {
    // The iphone5 device gives a 320 by 568 screen, which the frames below are measured against.
    TestApp t(onDevice("iphone5"));
    auto& main = t.mainScreen();
    openWebsite(t, "http://site.test/");
    // After the first finished load the count is 1, the page counts as not clicked yet, and the
    // website is marked open.
    EXPECT_EQ(main.website().state().visitWebsite, 1);
    EXPECT_FALSE(main.website().state().websitePageClicked);
    EXPECT_TRUE(main.website().state().m_bIswebsiteOpen);

    // A link followed before the second load has finished: no bar yet.
    EXPECT_TRUE(main.aWebView()->navigate("http://site.test/b"));
    EXPECT_TRUE(main.titlebar()->hidden());
    t.runUntilIdle();
    // After the second load the page counts as clicked and no longer as open, yet the bar is still
    // hidden.
    EXPECT_EQ(main.website().state().visitWebsite, 2);
    EXPECT_TRUE(main.website().state().websitePageClicked);
    EXPECT_FALSE(main.website().state().m_bIswebsiteOpen);
    EXPECT_TRUE(main.titlebar()->hidden());
    EXPECT_FALSE(main.website().state().isWebsitePageClicked);

    // A third navigation sets `isWebsitePageClicked` and shows the bar and the three buttons
    // during `navigate` itself, before any run-loop turn.
    main.aWebView()->navigate("http://site.test/c");
    EXPECT_TRUE(main.website().state().isWebsitePageClicked);
    EXPECT_FALSE(main.titlebar()->hidden());
    for (auto* b : {main.website().m_pGoBackButton().get(), main.website().m_pGoForwardButton().get(), main.website().m_pGoReloadButton().get()})
        EXPECT_FALSE(b->hidden());
    // The height 488 is the screen height of 568 less the inset of 80 checked below. The view
    // starts at 78, inside the 40-point bar that starts at 46.
    EXPECT_EQ(main.aWebView()->frame(), Rect(0, 78, 320, 488));
    EXPECT_EQ(main.titlebar()->frame(), Rect(0, 46, 320, 40));
    EXPECT_EQ(main.website().state().pmodifiedSize, 80);

    // Once the splash has gone, the screen shows the site under its bar and buttons.
    main.removeSplashScreen();
    t.runUntilIdle();
    // The screen dump is text; each expected line only has to appear somewhere in it.
    std::string screen = platform::ui::dumpScreen();
    for (const char* line : {"WebView (0, 78, 320, 488) url=http://site.test/c id=aWebView",
                             "View (0, 46, 320, 40) bg=#ffffff id=titlebar", "Button (0, 47, 35, 30) image=reload-icon.png",
                             "Button (250, 47, 35, 30) image=backwards.png action=goBackButtonClicked id=m_pGoBackButton",
                             "Button (285, 47, 35, 30) image=forwards.png"})
        EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
    // The splash view must be gone from the dump.
    EXPECT_EQ(screen.find("id=splash"), std::string::npos);
}

TEST(WebsiteView, WithoutTheTitleBarFlagLinksLeaveTheViewAlone) {
    TestApp t(onDevice("iphone5"));
    auto& main = t.mainScreen();
    openWebsite(t, "http://site.test/", false);
    // The frame from before the links; it must come through all three navigations unchanged.
    Rect before = main.aWebView()->frame();
    // Each link is left to finish its load before the next one.
    for (const char* page : {"http://site.test/b", "http://site.test/c", "http://site.test/d"}) {
        main.aWebView()->navigate(page);
        t.runUntilIdle();
    }
    // Loads still mark the page as clicked, but `isWebsitePageClicked` stays false, so the bar
    // stays hidden.
    EXPECT_TRUE(main.website().state().websitePageClicked);
    EXPECT_FALSE(main.website().state().isWebsitePageClicked);
    EXPECT_TRUE(main.titlebar()->hidden());
    EXPECT_EQ(main.aWebView()->frame(), before);
}

struct DefaultLayoutCase {
    // Set into `titleFlag` before the navigation.
    bool title;
    const char* configuration;  // elements of the Documents copy
    // Set into `bottomhide`; when true, it cancels the extra room that a bottom layout adds.
    bool bottomhide;
    // Expected value of `pmodifiedSize` after the navigation.
    int inset;
    // Expected frames of the website view, the title bar, the reload button and the forward
    // button.
    Rect website, titlebar, reload, forward;
};

class DefaultPathLayout : public ::testing::TestWithParam<DefaultLayoutCase> {};

TEST_P(DefaultPathLayout, InsetAndFramesFromTheConfigurationReadAgain) {
    const auto& c = GetParam();
    // The configuration elements are wrapped by `configXml` and written to the Documents copy.
    TestApp t(withDocumentsConfig(configXml(c.configuration), "iphone5"));
    auto& main = t.mainScreen();
    main.website().stateForTesting().titleFlag = c.title;
    main.website().stateForTesting().bottomhide = c.bottomhide;
    main.website().stateForTesting().isNavigationNeeded = true;
    main.website().stateForTesting().websitePageClicked = true;
    main.website().stateForTesting().m_bCodePageEnable = true;
    // Clearing the layout held in memory means the results below can only come from the Documents
    // configuration being read again during the navigation.
    main.configurationForTesting().layout.clear();
    // Runs the default navigation path on the page web view with these flags set.
    t.navigate("http://site.test/next");
    EXPECT_EQ(main.website().state().pmodifiedSize, c.inset);
    EXPECT_EQ(main.aWebView()->frame(), c.website);
    EXPECT_EQ(main.titlebar()->frame(), c.titlebar);
    EXPECT_EQ(main.website().m_pGoReloadButton()->frame(), c.reload);
    EXPECT_EQ(main.website().m_pGoForwardButton()->frame(), c.forward);
    EXPECT_FALSE(main.titlebar()->hidden());
    // The default path clears `m_bCodePageEnable`.
    EXPECT_FALSE(main.website().state().m_bCodePageEnable);
}

// With `titleFlag` on, the inset is 80, or 140 with a bottom layout, or back to 80 when
// `bottomhide` is also set. With `titleFlag` off, the insets are 95 and 35, and the bar and
// buttons sit at y 0.
INSTANTIATE_TEST_SUITE_P(
    Flags, DefaultPathLayout,
    ::testing::Values(DefaultLayoutCase{true, "", false, 80, Rect(0, 78, 320, 488), Rect(0, 46, 320, 40),
                                        Rect(0, 47, 35, 30), Rect(285, 47, 35, 30)},
                      DefaultLayoutCase{true, "<layout>bottom</layout>", false, 140, Rect(0, 78, 320, 428),
                                        Rect(0, 46, 320, 40), Rect(0, 47, 35, 30), Rect(285, 47, 35, 30)},
                      DefaultLayoutCase{true, "<layout>bottom</layout>", true, 80, Rect(0, 78, 320, 488),
                                        Rect(0, 46, 320, 40), Rect(0, 47, 35, 30), Rect(285, 47, 35, 30)},
                      DefaultLayoutCase{false, "<layout>bottom</layout><inAppNavigation>true</inAppNavigation>", false,
                                        95, Rect(0, 32, 320, 473), Rect(0, 0, 320, 40), Rect(0, 0, 35, 30),
                                        Rect(285, 0, 35, 30)},
                      // "false" lets the website view take the whole screen; the bar still shows.
                      DefaultLayoutCase{false, "<inAppNavigation>false</inAppNavigation>", false, 35,
                                        Rect(0, 0, 320, 568), Rect(0, 0, 320, 40), Rect(0, 0, 35, 30),
                                        Rect(285, 0, 35, 30)}));

// ---- load failures ----

struct FailureCase {
    // Error code that every load of down.test fails with.
    int code;
    // Whether the help page is expected to load in the website view.
    bool helpPage;
};

class LoadFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(LoadFailure, HelpPageOnlyForHostNotFoundAndNoInternet) {
    const auto& c = GetParam();
    TestApp t;
    auto& main = t.mainScreen();
    // Every request to this host fails with the case's error code.
    platform::ui::NetworkConditions::current().failingHosts["down.test"] = c.code;
    openWebsite(t, "http://down.test/");
    const auto& loads = main.aWebView()->loadHistory();
    // The emptiness check comes first so that `back()` is never called on an empty history.
    bool helpShown = !loads.empty() && endsWith(loads.back(), "/www/help.html");
    EXPECT_EQ(helpShown, c.helpPage);
    // The white background goes only with the help page.
    EXPECT_EQ(main.aWebView()->backgroundColor() == platform::ui::Color::white(), c.helpPage);
    // "snapperClose()" is run in the view even when the load fails.
    EXPECT_TRUE(has(main.aWebView()->evaluatedScripts(), "snapperClose()"));
    if (!c.helpPage) {
        // Any other error code leaves the website view with no load at all.
        EXPECT_TRUE(loads.empty());
    }
}

// Only the first two codes lead to the help page.
INSTANTIATE_TEST_SUITE_P(Codes, LoadFailure,
                         ::testing::Values(FailureCase{platform::http_error::CannotFindHost, true},
                                           FailureCase{platform::http_error::NotConnectedToInternet, true},
                                           FailureCase{platform::http_error::TimedOut, false},
                                           FailureCase{platform::http_error::CannotConnectToHost, false},
                                           FailureCase{platform::http_error::SecureConnectionFailed, false}));

TEST(WebsiteView, OfflineShowsTheHelpPageInTheFailingViewAndStopsTheSpinner) {
    TestApp t;
    auto& main = t.mainScreen();
    // The spinner is started so that the test can see the failure stop it.
    main.m_pSpinner()->startAnimating();
    platform::ui::NetworkConditions::current().offline = true;
    t.navigate("http://site.test/");  // the page web view itself
    EXPECT_TRUE(endsWith(t.pageWebView().currentUrl(), "/www/help.html"));
    EXPECT_EQ(t.pageWebView().backgroundColor(), platform::ui::Color::white());
    EXPECT_FALSE(main.m_pSpinner()->isAnimating());
    EXPECT_TRUE(main.aWebView()->loadHistory().empty());
}

// A link followed while a page loads cuts that load short: its cancelled
// failure comes after the newer load's start and leaves the spinner running
// until the newer load ends.
TEST(WebsiteView, ALoadCutShortLeavesTheSpinnerToTheNewerLoad) {
    TestApp t;
    auto& main = t.mainScreen();
    openWebsite(t, "http://site.test/a");
    auto& web = *main.aWebView();
    main.m_pSpinner()->startAnimating();
    // Stays empty if the inner callback never runs, and empty does not compare equal to true.
    std::optional<bool> spinningBeforeTheNewerEnds;
    web.navigate("http://site.test/b");
    platform::RunLoop::main().post([&] {  // on the turn after b's start
        web.navigate("http://site.test/c");
        platform::RunLoop::main().post([&] { spinningBeforeTheNewerEnds = main.m_pSpinner()->isAnimating(); });
    });
    t.runUntilIdle();
    // The load of b is the only one that fails.
    EXPECT_EQ(t.events("load-failed"), std::vector<std::string>{"aWebView: http://site.test/b (-999)"});
    // While c was still loading, b's failure did not stop the spinner.
    EXPECT_EQ(spinningBeforeTheNewerEnds, true);
    // The spinner stops only when c finishes.
    EXPECT_FALSE(main.m_pSpinner()->isAnimating());
    EXPECT_EQ(web.currentUrl(), "http://site.test/c");
    EXPECT_TRUE(has(web.evaluatedScripts(), "snapperClose()"));
}

// ---- browser buttons and closing ----

TEST(WebsiteView, BrowserButtonsFollowTheWebsiteHistory) {
    TestApp t;
    auto& main = t.mainScreen();
    // After these two loads the history holds a, then b.
    openWebsite(t, "http://site.test/a");
    main.aWebView()->navigate("http://site.test/b");
    t.runUntilIdle();
    EXPECT_TRUE(main.website().m_pGoBackButton()->enabled());
    EXPECT_FALSE(main.website().m_pGoForwardButton()->enabled());

    // Sends the touch action, just as a tap on the button would.
    main.website().m_pGoBackButton()->sendActions(platform::ui::ControlEvent::TouchUpInside);
    t.runUntilIdle();
    EXPECT_EQ(main.aWebView()->currentUrl(), "http://site.test/a");
    EXPECT_FALSE(main.website().m_pGoBackButton()->enabled());
    EXPECT_TRUE(main.website().m_pGoForwardButton()->enabled());

    // With `isCalender` set, the forward button also runs a zoom reset. It happens at once, since
    // the check comes before the run loop turns.
    main.website().stateForTesting().isCalender = true;
    // Clears the old scripts so that only the ones the forward button runs are checked.
    main.aWebView()->clearEvaluatedScripts();
    main.website().m_pGoForwardButton()->sendActions(platform::ui::ControlEvent::TouchUpInside);
    EXPECT_TRUE(has(main.aWebView()->evaluatedScripts(), "document.body.style.zoom=0;"));
    t.runUntilIdle();
    EXPECT_EQ(main.aWebView()->currentUrl(), "http://site.test/b");

    // The reload must add exactly one more load, of the same address.
    std::size_t loads = main.aWebView()->loadHistory().size();
    main.website().m_pGoReloadButton()->sendActions(platform::ui::ControlEvent::TouchUpInside);
    t.runUntilIdle();
    EXPECT_EQ(main.aWebView()->loadHistory().size(), loads + 1);
    EXPECT_EQ(main.aWebView()->currentUrl(), "http://site.test/b");
}

TEST(WebsiteView, ClosingTakesBothViewsAndTheLoginAlertAway) {
    // Each close method is tried on a fresh app.
    for (bool fromWebsite : {false, true}) {
        SCOPED_TRACE(fromWebsite ? "removeWebViewFromWebsite" : "removeWebView");
        TestApp t;
        auto& main = t.mainScreen();
        openWebsite(t, "http://site.test/a");
        main.view()->addSubview(main.websiteMapView());
        // The alert is stored as the login dialog, so closing has something to dismiss.
        main.login().stateForTesting().filenameDialog = main.showLoginAlert("Authentication Required", "", "Cancel", "Log In");
        // Keeps its own reference so the alert can still be checked after the state has dropped
        // it.
        auto alert = main.login().state().filenameDialog;
        if (fromWebsite)
            main.removeWebViewFromWebsite();
        else
            main.removeWebView();
        // Both views are taken off screen and reset: page scaling on, bouncing off, and an empty
        // request.
        for (WebView* v : {main.aWebView().get(), main.websiteMapView().get()}) {
            EXPECT_EQ(v->superview(), nullptr);
            EXPECT_TRUE(v->scalesPageToFit);
            EXPECT_FALSE(v->scrollView().bounces);
            EXPECT_EQ(v->request().urlString, "");
        }
        EXPECT_FALSE(main.login().state().filenameDialog);
        EXPECT_FALSE(alert->visible());
        // The alert's delegate is cleared as well as the alert being hidden.
        EXPECT_FALSE(alert->delegate.lock());
        t.runUntilIdle();
        // Even after the run loop turns, nothing has loaded in the website view.
        EXPECT_EQ(main.aWebView()->currentUrl(), "");
    }
}

// ---- the default path ----

TEST(DefaultPath, OnlyALinkClickDismissesTheLoginAlert) {
    TestApp t;
    auto& main = t.mainScreen();
    main.login().stateForTesting().filenameDialog = main.showLoginAlert("Authentication Required", "", "Cancel", "Log In");
    auto alert = main.login().state().filenameDialog;
    // A form submission leaves the login alert and the stored dialog untouched.
    t.navigate("http://site.test/form", NavigationType::FormSubmitted);
    EXPECT_TRUE(alert->visible());
    EXPECT_EQ(main.login().state().filenameDialog, alert);
    // A link click hides the alert, clears the stored dialog and passes the link on as the host
    // request.
    t.navigate("http://site.test/link", NavigationType::LinkClicked);
    EXPECT_FALSE(alert->visible());
    EXPECT_FALSE(main.login().state().filenameDialog);
    EXPECT_EQ(main.hostRequest().urlString, "http://site.test/link");
}

TEST(DefaultPath, TheCalendarSignInPageSkipsOneZoomReset) {
    TestAppOptions o;
    // The setting names the host that counts as the calendar sign-in page.
    o.settings[settings::kCalendarSignInHost] = "signin.test";
    TestApp t(o);
    auto& main = t.mainScreen();
    main.website().stateForTesting().isCalender = true;
    // A navigation to that host while in calendar mode sets the flag at once.
    t.pageWebView().navigate("https://signin.test/ServiceLogin?service=cl");
    EXPECT_TRUE(main.website().state().flagcalenderloginpage);
    // Clears the old scripts so only those run from here on are checked.
    t.pageWebView().clearEvaluatedScripts();
    // The turn of the run loop uses up the flag without a zoom reset. That is the one reset
    // skipped.
    t.runUntilIdle();
    EXPECT_FALSE(main.website().state().flagcalenderloginpage);
    EXPECT_FALSE(has(t.pageWebView().evaluatedScripts(), "document.body.style.zoom=0;"));
    // The next navigation, with the flag clear, runs the zoom reset again.
    t.navigate("https://signin.test/calendar");
    EXPECT_FALSE(main.website().state().flagcalenderloginpage);
    EXPECT_TRUE(has(t.pageWebView().evaluatedScripts(), "document.body.style.zoom=0;"));
}

TEST(DefaultPath, ReturnsTheContainersDecision) {
    TestApp t;
    // `navigate` returns whether the container lets the navigation go ahead.
    EXPECT_TRUE(t.navigate("http://site.test/"));
    // No app opens this scheme: the container refuses it.
    EXPECT_FALSE(t.navigate("nosuchapp://x"));
}

// ---- HTTP login ----

class HttpLogin : public ::testing::Test {
protected:
    // Each server asks for Basic credentials on one path only, with its own user, password and
    // realm.
    HttpLogin() {
        server.requireBasicAuth("/private", "ann", "s3cret", "Members");
        other.requireBasicAuth("/vault", "bob", "hunter2", "Vault");
    }
    MainViewController& main() { return t.mainScreen(); }
    // Waits at most 5 real seconds for `done`, and tells whether it became true.
    bool runUntil(const std::function<bool()>& done) { return t.env().runLoop().runUntil(done, 5); }
    // What `authenticatewebsites` does: the login flag, the login state and a
    // login connection for the protected address.
    void openProtected(const std::string& url) {
        // Without this flag a challenge is never answered and no alert shows (see
        // `WithTheLoginFlagClearAChallengeIsNeverAnswered`).
        main().login().stateForTesting().authflag2times = true;
        // Back to 0 once the login has loaded its page. It stays 11 when the challenge goes
        // unanswered.
        main().login().stateForTesting().authVisitWebsite = 11;
        main().view()->addSubview(main().aWebView());
        main().startLoginConnection(url);
    }
    AlertView* waitForLoginAlert(std::size_t shown) {
        // Waits until at least `shown` alerts are visible. Gives the topmost one, or null on
        // time-out.
        bool ok = runUntil([&] { return t.application().visibleAlerts().size() >= shown; });
        return ok ? t.application().topAlert().get() : nullptr;
    }
    static void type(AlertView& alert, const std::string& user, const std::string& password) {
        // Field 0 takes the user name and field 1 the password.
        alert.textFieldAtIndex(0)->type(user);
        alert.textFieldAtIndex(1)->type(password);
    }
    // Counts only the requests that carried an Authorization header, so answered requests can be
    // told apart from unanswered ones.
    static std::size_t authorized(const LoopbackServer& s, const std::string& path) {
        std::size_t n = 0;
        for (const auto& r : s.requestsTo(path))
            if (r.header("Authorization")) ++n;
        return n;
    }
    void settle() {
        // Waits for every HTTP exchange to end, then lets the callbacks run.
        ASSERT_TRUE(platform::HttpClient::waitForAll(5));
        t.runUntilIdle();
    }

    TestApp t;
    LoopbackServer server;
    LoopbackServer other;
};

TEST_F(HttpLogin, AChallengeAsksTheUserAndTheAnswerOpensTheProtectedPage) {
    std::string url = server.url("/private");
    openProtected(url);
    AlertView* alert = waitForLoginAlert(1);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title, "Authentication Required");
    // The message names the server's host and port.
    EXPECT_NE(alert->message.find("127.0.0.1:" + std::to_string(server.port())), std::string::npos) << alert->message;
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"Cancel", "Log In"}));
    EXPECT_EQ(alert->style(), platform::ui::AlertViewStyle::LoginAndPasswordInput);
    EXPECT_EQ(main().login().state().filenameDialog.get(), alert);
    // The challenge being answered is kept until the user replies.
    ASSERT_TRUE(main().login().state().challengeAuth);

    type(*alert, "ann", "s3cret");
    alert->tapButton("Log In");
    // `authVisitWebsite` going back to 0 shows the login has finished.
    ASSERT_TRUE(runUntil([&] { return main().login().state().authVisitWebsite == 0; }));
    // The credential was sent exactly once.
    EXPECT_EQ(authorized(server, "/private"), 1u);
    EXPECT_EQ(main().login().state().outhUserName, "ann");
    EXPECT_EQ(main().aWebView()->currentUrl(), url);
    EXPECT_TRUE(main().website().state().websitePageClicked);
    EXPECT_FALSE(main().login().state().m_bIsAuthWebsiteOpen);
    // The login flag stays set after a successful login.
    EXPECT_TRUE(main().login().state().authflag2times);

    // From now on each navigation is probed and its answer loads in the website view.
    std::string next = server.url("/public");
    // A navigation in the page web view is now probed with a request first.
    t.pageWebView().navigate(next);
    ASSERT_TRUE(runUntil([&] { return main().aWebView()->currentUrl() == next && main().login().state().authVisitWebsite == 0; }));
    // The probe is the only request for this path; the website view shows its answer.
    EXPECT_EQ(server.requestsTo("/public").size(), 1u);
    // The protected page again: the credential kept for the session answers, no alert.
    t.pageWebView().navigate(url);
    // The second authorized request comes without any new alert.
    ASSERT_TRUE(runUntil([&] { return authorized(server, "/private") == 2 && main().login().state().authVisitWebsite == 0; }));
    EXPECT_EQ(t.application().visibleAlerts().size(), 0u);
}

TEST_F(HttpLogin, AnEmptyFieldAsksAgainAndCancelLeavesTheChallengeUnanswered) {
    openProtected(server.url("/private"));
    AlertView* first = waitForLoginAlert(1);
    ASSERT_NE(first, nullptr);
    // The password is left empty.
    type(*first, "ann", "");
    first->tapButton("Log In");
    // The first alert is replaced by a new one, and only one is visible.
    ASSERT_EQ(t.application().visibleAlerts().size(), 1u);
    AlertView* again = t.application().topAlert().get();
    EXPECT_NE(again, first);
    EXPECT_EQ(again->title, "Authentication Required");
    EXPECT_EQ(main().login().state().filenameDialog.get(), again);
    again->tapButton("Cancel");
    settle();
    // Only the first, unauthenticated request reached the server, so nothing was answered.
    EXPECT_EQ(server.requestsTo("/private").size(), 1u);
    // Still 11, so the login never finished.
    EXPECT_EQ(main().login().state().authVisitWebsite, 11);
    // The connection ends on its own time-out, without a message.
    t.advance(61);
    settle();
    EXPECT_TRUE(t.application().visibleAlerts().empty());
    // Nothing loaded in the website view.
    EXPECT_EQ(main().aWebView()->currentUrl(), "");
}

TEST_F(HttpLogin, WithTheLoginFlagClearAChallengeIsNeverAnswered) {
    // `authflag2times` is left clear, unlike `openProtected`.
    main().login().stateForTesting().authVisitWebsite = 11;
    main().startLoginConnection(server.url("/private"));
    // The request reaches the server, but the challenge is not answered.
    ASSERT_TRUE(runUntil([&] { return server.requestCount() == 1; }));
    settle();
    EXPECT_TRUE(t.application().visibleAlerts().empty());
    // No challenge is kept and the flag stays clear.
    EXPECT_FALSE(main().login().state().challengeAuth);
    EXPECT_FALSE(main().login().state().authflag2times);
}

TEST_F(HttpLogin, ACredentialTypedForOneHostIsNeverSentToAnother) {
    openProtected(server.url("/private"));
    AlertView* forServer = waitForLoginAlert(1);
    ASSERT_NE(forServer, nullptr);
    // While the first alert shows, another host asks.
    main().startLoginConnection(other.url("/vault"));
    AlertView* forOther = waitForLoginAlert(2);
    ASSERT_NE(forOther, nullptr);
    EXPECT_NE(forOther->message.find(std::to_string(other.port())), std::string::npos);
    // The challenge kept is now the newer one, from the other host.
    EXPECT_EQ(main().login().state().challengeAuth->protectionSpace.port, other.port());

    // What was typed for the first host does not answer the second.
    type(*forServer, "ann", "s3cret");
    forServer->tapButton("Log In");
    settle();
    // No credentials went to either server.
    EXPECT_EQ(authorized(other, "/vault"), 0u);
    EXPECT_EQ(authorized(server, "/private"), 0u);
    // A new alert asks again, for the other host.
    AlertView* askedAgain = t.application().topAlert().get();
    ASSERT_NE(askedAgain, nullptr);
    EXPECT_NE(askedAgain, forServer);
    EXPECT_NE(askedAgain->message.find(std::to_string(other.port())), std::string::npos);

    // The right credentials for the other host open its page in the website view.
    type(*askedAgain, "bob", "hunter2");
    askedAgain->tapButton("Log In");
    ASSERT_TRUE(runUntil([&] { return authorized(other, "/vault") == 1 && main().login().state().authVisitWebsite == 0; }));
    EXPECT_EQ(main().aWebView()->currentUrl(), other.url("/vault"));
}

TEST_F(HttpLogin, AnAccessAlertAnswersNothingWhileNoChallengeWaits) {
    // An alert made here while no challenge is waiting.
    auto alert = main().showLoginAlert("Pls Access", "Enter Username and Password", "Login", "Login  RememberMe");
    EXPECT_EQ(alert->message, "Enter Username and Password");
    type(*alert, "ann", "s3cret");
    // The alert closes and keeps the typed user name, but sends no request.
    alert->tapButton("Login  RememberMe");
    settle();
    EXPECT_TRUE(t.application().visibleAlerts().empty());
    EXPECT_EQ(main().login().state().outhUserName, "ann");
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(HttpLogin, OtherAlertsOnlyClose) {
    // An alert with tag 1 that is not a login alert.
    auto update = AlertView::make("Update", "You have updates available for this app", main().alertDelegate(), "Update",
                                  {"Remind me later "});
    update->tag = 1;
    update->show();
    // This button only closes the alert and records no user name.
    update->tapButton("Remind me later ");
    EXPECT_FALSE(update->visible());
    EXPECT_TRUE(t.application().visibleAlerts().empty());
    EXPECT_EQ(main().login().state().outhUserName, "");
}

}  // namespace
}  // namespace tovimar::test
