// The router's frame: "newtab:" links, the default path of a URL that names no
// command, which commands each web view may send, and from which pages the page
// web view may call plugins.

#include <algorithm>
#include <functional>
#include <string_view>

#include <gtest/gtest.h>

#include "app/MainViewController.h"
#include "app/WebsiteViews.h"
#include "common/AppSettings.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/Pasteboard.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/WebView.h"
#include "router/CommandTable.h"
#include "router/RouterState.h"
#include "router/WebsiteSenderRule.h"
#include "support/TestApp.h"

namespace platform::ui {
// Lets gtest print a Rect through its toString() when a frame comparison fails, instead of dumping
// raw bytes.
inline void PrintTo(const Rect& r, std::ostream* os) { *os << r.toString(); }
}  // namespace platform::ui

namespace tovimar::test {
namespace {

using platform::ui::NavigationType;
using platform::ui::Rect;
using platform::ui::URLRequest;

// ---- "newtab:" links ----

struct NewTabCase {
    // The link as the page sends it, "newtab:" followed by the target, which may hold percent
    // escapes.
    const char* url;
    // The one URL expected to reach the system browser, already unescaped.
    const char* opened;  // nullptr: nothing opened
};

class NewTabLink : public ::testing::TestWithParam<NewTabCase> {};

// For every case the navigation is answered true, at most one URL is opened, and neither the
// recorded host request nor the page web view's URL changes.
TEST_P(NewTabLink, IsAllowedAndOnlyWebAddressesReachTheSystemBrowser) {
    const auto& c = GetParam();
    TestApp t;
    // Taken before the navigation so the last check can show the page web view did not load the
    // link itself.
    std::string page = t.pageWebView().currentUrl();
    const std::string before = t.mainScreen().hostRequest().urlString;
    EXPECT_TRUE(t.navigate(c.url));
    auto opened = t.openedURLs();
    if (c.opened) {
        // ASSERT rather than EXPECT, so opened[0] is never read from an empty list.
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0], c.opened);
    } else {
        EXPECT_TRUE(opened.empty());
    }
    EXPECT_EQ(t.mainScreen().hostRequest().urlString, before) << "a new-tab link is not recorded";
    EXPECT_EQ(t.pageWebView().currentUrl(), page);
}

// In the first case %23 is unescaped to '#' before opening; tel: and javascript: targets are
// refused, so only web addresses get through.
INSTANTIATE_TEST_SUITE_P(Links, NewTabLink,
                         ::testing::Values(NewTabCase{"newtab:http://site.test/a%23b", "http://site.test/a#b"},
                                           NewTabCase{"newtab:https://site.test/p?q=1", "https://site.test/p?q=1"},
                                           // Two hashes do not make a URL: nothing is opened.
                                           NewTabCase{"newtab:http://site.test/a%23b%23c", nullptr},
                                           NewTabCase{"newtab:tel:123", nullptr},
                                           NewTabCase{"newtab:javascript:alert(1)", nullptr}));

// ---- the default path ----

TEST(RouterDefaultPath, RecordsTheRequestAndReturnsTheContainersDecision) {
    TestApp t;
    // A plain web URL is allowed to load and becomes the main screen's host request.
    EXPECT_TRUE(t.navigate("http://site.test/page"));
    EXPECT_EQ(t.mainScreen().hostRequest().urlString, "http://site.test/page");
    // No command and no app for the scheme: the container refuses it.
    EXPECT_FALSE(t.navigate("Coupan:abc"));
    // Even a refused URL is recorded as the host request.
    EXPECT_EQ(t.mainScreen().hostRequest().urlString, "Coupan:abc");
    // "Coupan" with a capital C is not the coupan command, which would paste "abc" (see the coupan
    // tests below), so the pasteboard stays empty.
    EXPECT_FALSE(platform::Pasteboard::general().string());
}

TEST(RouterDefaultPath, CommandUrlsAreRecordedToo) {
    TestApp t;
    // Here the lower-case command runs; navigate answers false because a command never loads as a
    // page, yet the URL is still recorded.
    EXPECT_FALSE(t.navigate("coupan:xyz"));
    EXPECT_EQ(t.mainScreen().hostRequest().urlString, "coupan:xyz");
}

struct FrameCase {
    // Inner XML placed inside the <app> element of the configuration file.
    const char* configuration;
    // Copied into the website state's titleFlag before navigating.
    bool title;
    // Copied into the website state's bottomhide flag.
    bool bottomhide;
    // Expected frames of the website web view and of the title bar after the navigation.
    Rect website, bar;
};

class RouterDefaultLayout : public ::testing::TestWithParam<FrameCase> {};

TEST_P(RouterDefaultLayout, AnOpenWebsiteIsLaidOutAgainOnEveryPlainNavigation) {
    const auto& c = GetParam();
    TestAppOptions o;
    o.device = "iphone5";
    // The case's configuration is wrapped in a whole document and written to the app's home before
    // the app starts, so the app reads it at launch.
    o.homeFiles["Documents/Tovimar.xml"] = std::string("<?xml version=\"1.0\"?>\n<app>") + c.configuration + "</app>\n";
    o.defaults["HasLaunchedOnce"] = true;
    o.defaults["firsttime"] = "defined";
    TestApp t(o);
    auto& main = t.mainScreen();
    // Both flags are set so the plain navigation takes the branch that lays an open website out
    // again.
    main.website().stateForTesting().isNavigationNeeded = true;
    main.website().stateForTesting().websitePageClicked = true;
    main.website().stateForTesting().titleFlag = c.title;
    main.website().stateForTesting().bottomhide = c.bottomhide;
    main.configurationForTesting().layout = "bottom";  // replaced by the configuration read again
    t.navigate("http://site.test/next");
    // Frames on the iphone5 device, whose full screen is 320 by 568 (the last case).
    EXPECT_EQ(main.aWebView()->frame(), c.website);
    EXPECT_EQ(main.titlebar()->frame(), c.bar);
    // The clicked flag survives a relayout, unlike the case without the navigation flag below.
    EXPECT_TRUE(main.website().state().isWebsitePageClicked);
    // Both the title bar and the go-back button must be visible after the relayout, whatever the
    // case.
    for (auto* v : {main.titlebar().get(), static_cast<platform::ui::View*>(main.website().m_pGoBackButton().get())})
        EXPECT_FALSE(v->hidden());
}

// Worked numbers: with the title flag the bar moves from y 0 to y 46 and the website view from y
// 32 to y 78; bottomhide, or a slidemenu layout, grows its height from 428 to 488; with
// inAppNavigation false the view fills all 320 by 568.
INSTANTIATE_TEST_SUITE_P(
    Frames, RouterDefaultLayout,
    ::testing::Values(FrameCase{"<layout>bottom</layout><inAppNavigation>true</inAppNavigation>", false, false,
                                Rect(0, 32, 320, 473), Rect(0, 0, 320, 40)},
                      FrameCase{"<layout>bottom</layout>", true, false, Rect(0, 78, 320, 428), Rect(0, 46, 320, 40)},
                      FrameCase{"<layout>bottom</layout>", true, true, Rect(0, 78, 320, 488), Rect(0, 46, 320, 40)},
                      FrameCase{"<layout>slidemenu</layout>", true, false, Rect(0, 78, 320, 488), Rect(0, 46, 320, 40)},
                      FrameCase{"<inAppNavigation>false</inAppNavigation>", false, false, Rect(0, 0, 320, 568),
                                Rect(0, 0, 320, 40)}));

TEST(RouterDefaultPath, WithoutTheNavigationFlagThePlainLinkLeavesTheWebsiteViewAlone) {
    TestApp t;
    auto& main = t.mainScreen();
    // With isNavigationNeeded false the relayout branch is skipped even though the page was
    // clicked.
    main.website().stateForTesting().isNavigationNeeded = false;
    main.website().stateForTesting().websitePageClicked = true;
    Rect before = main.aWebView()->frame();
    t.navigate("http://site.test/next");
    EXPECT_EQ(main.aWebView()->frame(), before);
    // The clicked flag is cleared on this path, whereas it stays set when the view is laid out
    // again.
    EXPECT_FALSE(main.website().state().isWebsitePageClicked);
}

// Checks ordering: setbottomlayout: changes only the in-memory layout, and the configuration file
// wins again at the next relayout.
TEST(RouterDefaultPath, SetBottomLayoutHoldsUntilTheNextWebsiteNavigationReadsTheConfiguration) {
    TestAppOptions o;
    o.homeFiles["Documents/Tovimar.xml"] = "<?xml version=\"1.0\"?>\n<app><layout>slidemenu</layout></app>\n";
    o.defaults["HasLaunchedOnce"] = true;
    o.defaults["firsttime"] = "defined";
    TestApp t(o);
    auto& main = t.mainScreen();
    t.navigate("setbottomlayout:");
    // The file says slidemenu, so "bottom" here can only come from the command.
    EXPECT_EQ(main.configuration().layout, "bottom");
    // The flags are needed for the navigation to read the configuration again, as in
    // RouterDefaultLayout.
    main.website().stateForTesting().isNavigationNeeded = true;
    main.website().stateForTesting().websitePageClicked = true;
    t.navigate("http://site.test/next");
    // The file's layout is back after the configuration is read again.
    EXPECT_EQ(main.configuration().layout, "slidemenu");
}

// ---- commands from the website view ----

class WebsiteSender : public ::testing::Test {
protected:
    // Settings must be in the options before the TestApp is made, which is why the app is created
    // here rather than as a member initialiser.
    WebsiteSender() {
        o.settings[settings::kBuilderServiceHost] = "services.builder.test";
        app = std::make_unique<TestApp>(o);
        // The service host the configuration names.
        app->defaults().setString("shop", "servernamekulo");
        // With these defaults the later tests expect shop.reseller.test to be a trusted host, in
        // any letter case (SHOP.reseller.test below).
        app->defaults().setString("reseller.test", "reseller");
    }
    MainViewController& main() { return app->mainScreen(); }
    // The website view shows `url` (loaded the way the website commands load it).
    void show(const std::string& url) {
        // Attaching the view and giving it the controller's delegate makes its navigations go
        // through the router.
        main().view()->addSubview(main().aWebView());
        main().aWebView()->setDelegate(main().weakDelegate());
        main().aWebView()->loadRequest(URLRequest::withString(url));
        // Loads finish only when the app's run loop is drained, so the URL check below sees the
        // loaded page.
        app->runUntilIdle();
        // ASSERT inside a void helper stops only this helper; the calling test goes on.
        ASSERT_EQ(main().aWebView()->currentUrl(), url);
    }
    // The page in the website view navigates to `url`.
    bool fromWebsite(const std::string& url) {
        // The answer is whether the web view lets the navigation load; commands answer false.
        bool answer = main().aWebView()->navigate(url);
        app->runUntilIdle();
        return answer;
    }
    // Empty when nothing has been set, which is how the tests tell that no command reached the
    // pasteboard.
    std::optional<std::string> pasted() { return platform::Pasteboard::general().string(); }

    // Filled by the constructor before the app exists.
    TestAppOptions o;
    // Held by pointer so it can be built after the options are filled.
    std::unique_ptr<TestApp> app;
};

TEST_F(WebsiteSender, AnOutsideSiteMaySendOnlyTheHarmlessCommands) {
    show("http://outside.test/page");
    EXPECT_FALSE(fromWebsite("coupan:stolen"));
    // The refused coupan command left the pasteboard untouched.
    EXPECT_FALSE(pasted());
    // This command is the one whose effect is a page call starting with "updatecountapplock",
    // checked next.
    EXPECT_FALSE(fromWebsite("updatecountappforlock:"));
    // One copy of the calls: each call of pageCalls() makes a new list.
    const auto calls = app->pageCalls();
    EXPECT_TRUE(std::none_of(calls.begin(), calls.end(),
                             [](const std::string& c) { return c.starts_with("updatecountapplock"); }));
    EXPECT_FALSE(fromWebsite("hidestatusbar:"));
    app->clearEvents();
    // Refused or not, tell: and mailto: still answer false since commands never load; their
    // effects are checked after.
    EXPECT_FALSE(fromWebsite("tell:5551234"));
    EXPECT_FALSE(fromWebsite("mailto:someone@site.test"));
    EXPECT_TRUE(fromWebsite("newtab:http://other.test/"));
    auto opened = app->openedURLs();
    // The tell: command opens a tel: URL with the same number.
    EXPECT_NE(std::find(opened.begin(), opened.end(), "tel:5551234"), opened.end());
    EXPECT_NE(std::find(opened.begin(), opened.end(), "http://other.test/"), opened.end());
    // The mailto: command presents the mail composer, the only screen presented since the events
    // were cleared.
    EXPECT_EQ(app->presentedScreens(), std::vector<std::string>{"MailComposer"});
}

TEST_F(WebsiteSender, TheAppsOwnPagesMaySendEveryCommand) {
    for (const std::string& url :
         {"file://" + app->bundle().string() + "/www/index.html", std::string("http://services.builder.test/app/page"),
          std::string("https://SHOP.reseller.test/form")}) {
        SCOPED_TRACE(url);
        show(url);
        // Reset on each pass, so the "ours" checked below comes from this page's command and not
        // an earlier pass.
        platform::Pasteboard::general().setString("");
        // coupan: puts the text after the colon on the pasteboard, here "ours".
        EXPECT_FALSE(fromWebsite("coupan:ours"));
        EXPECT_EQ(pasted(), "ours");
    }
}

TEST_F(WebsiteSender, LookalikeHostsAndFilesOutsideTheBundleAreOutsideSites) {
    app->writeHomeFile("Documents/page.html", "<p>downloaded</p>");
    for (const std::string& url :
         {std::string("http://services.builder.test.evil.test/"), std::string("http://evil.test/services.builder.test"),
          "file://" + app->home().string() + "/Documents/page.html"}) {
        show(url);
        // A host that only begins with, or a path that only contains, the builder's host does not
        // count, nor does a file outside the bundle.
        EXPECT_FALSE(main().routerState().websiteSenderRule().showsTrustedPage(*main().aWebView())) << url;
    }
}

TEST_F(WebsiteSender, ACodePageTheAppLoadedIsTheAppsOwnUntilTheViewMovesOn) {
    main().view()->addSubview(main().aWebView());
    main().aWebView()->setDelegate(main().weakDelegate());
    const std::string html = "<p>Opening hours<br/>9 to 5</p>";
    // The HTML is registered for this view before it is loaded; the order matters because trust is
    // granted to what was registered.
    main().routerState().codePageLoaded(*main().aWebView(), html);
    main().aWebView()->loadHTMLString(html);
    app->runUntilIdle();
    EXPECT_FALSE(fromWebsite("coupan:code"));
    EXPECT_EQ(pasted(), "code");

    // Once the view moves to another URL, the code page's trust does not follow it.
    show("http://outside.test/");
    EXPECT_FALSE(fromWebsite("coupan:later"));
    // Still "code" from the first command: "later" was refused.
    EXPECT_EQ(pasted(), "code");
    // Another blank page is not the app's code page.
    main().aWebView()->loadHTMLString("<p>other</p>");
    app->runUntilIdle();
    EXPECT_FALSE(fromWebsite("coupan:blank"));
    EXPECT_EQ(pasted(), "code");
}

TEST_F(WebsiteSender, AnOutsidePageThatSendsTheViewToAnAppPageDoesNotBorrowItsTrust) {
    show("http://outside.test/page");
    const std::string bundlePage = "file://" + app->bundle().string() + "/www/index.html";
    // navigate answers true because the bundle page may load, but the load only completes at
    // runUntilIdle.
    EXPECT_TRUE(main().aWebView()->navigate(bundlePage));
    // The outside page is still on screen until the new one has loaded.
    EXPECT_FALSE(main().aWebView()->navigate("coupan:borrowed"));
    app->runUntilIdle();
    // The command sent while the outside page was still shown was refused, so nothing was pasted.
    EXPECT_FALSE(pasted());
    EXPECT_EQ(main().aWebView()->currentUrl(), bundlePage);
    // After the load the bundle page is shown and its commands work.
    EXPECT_FALSE(fromWebsite("coupan:now"));
    EXPECT_EQ(pasted(), "now");
}

// ---- both web views: the page kinds against the commands ----

// What a command did, and whether any page may send it.
struct CommandCheck {
    const char* url;
    // True for the commands any site may send.
    bool fromAnyPage;
    // Gets the number of opened URLs taken before the command, so checks look only at URLs opened
    // since.
    std::function<bool(TestApp&, std::size_t openedBefore)> done;
};

// Precondition: before is at most the current count; it is always taken from openedURLs().size()
// just before the command.
bool openedSince(TestApp& t, std::size_t before, const std::string& url) {
    auto opened = t.openedURLs();
    return std::find(opened.begin() + static_cast<std::ptrdiff_t>(before), opened.end(), url) != opened.end();
}

const std::vector<CommandCheck>& commandChecks() {
    // Built once and shared by every run; the first three commands need a trusted page, the last
    // three pass from any page.
    static const std::vector<CommandCheck> checks = {
        {"coupan:sent", false,
         [](TestApp&, std::size_t) { return platform::Pasteboard::general().string() == "sent"; }},
        {"updatecountappforlock:", false,
         [](TestApp& t, std::size_t) {
             // A copy, since each call to pageCalls() returns a new list.
             auto calls = t.pageCalls();
             return std::any_of(calls.begin(), calls.end(),
                                [](const std::string& c) { return c.starts_with("updatecountapplock("); });
         }},
        {"hidestatusbar:", false, [](TestApp& t, std::size_t) { return !t.events("statusbar").empty(); }},
        {"tell:5551234", true, [](TestApp& t, std::size_t before) { return openedSince(t, before, "tel:5551234"); }},
        {"mailto:someone@site.test", true,
         [](TestApp& t, std::size_t) { return t.presentedScreens() == std::vector<std::string>{"MailComposer"}; }},
        {"newtab:http://other.test/", true,
         [](TestApp& t, std::size_t before) { return openedSince(t, before, "http://other.test/"); }},
    };
    return checks;
}

struct PageKind {
    // Shown in SCOPED_TRACE when a check fails.
    const char* label;
    // Whether showsTrustedPage is expected for this kind and so whether its commands and plugins
    // run.
    bool trusted;
    // A function because bundle and home paths are known only once the app exists.
    std::function<std::string(const TestApp&)> url;
    // The page still on screen while `url` loads (none: `url` has loaded).
    const char* loadingOver = nullptr;
};

const std::vector<PageKind>& pageKinds() {
    static const std::vector<PageKind> kinds = {
        {"bundle page", true, [](const TestApp& t) { return "file://" + t.bundle().string() + "/www/index.html"; }},
        {"bundle page on localhost", true,
         [](const TestApp& t) { return "file://localhost" + t.bundle().string() + "/www/index.html"; }},
        {"builder's service host", true,
         [](const TestApp&) { return std::string("http://services.builder.test/app"); }},
        {"configured service host", true, [](const TestApp&) { return std::string("https://shop.reseller.test/f"); }},
        {"outside page", false, [](const TestApp&) { return std::string("http://outside.test/evil.html"); }},
        {"outside https page", false, [](const TestApp&) { return std::string("https://outside.test/evil.html"); }},
        {"data page", false, [](const TestApp&) { return std::string("data:text/html,%3Cp%3Ehi%3C%2Fp%3E"); }},
        {"bundle path on another host", false,
         [](const TestApp& t) { return "file://evil.test" + t.bundle().string() + "/www/index.html"; }},
        {"downloaded file in the sandbox", false,
         [](const TestApp& t) { return "file://" + t.home().string() + "/Documents/page.html"; }},
        {"bundle page loading over an outside page", false,
         [](const TestApp& t) { return "file://" + t.bundle().string() + "/www/index.html"; },
         "http://outside.test/evil.html"},
    };
    return kinds;
}

// `view` shows the page of `kind`, however it came there.
void showPage(TestApp& app, platform::ui::WebView& view, const PageKind& kind) {
    // The delegate is kept and taken off so these set-up loads bypass it, then put back before any
    // command is sent.
    auto delegate = view.delegate();
    view.clearDelegate();
    if (kind.loadingOver) {
        view.loadRequest(URLRequest::withString(kind.loadingOver));
        app.runUntilIdle();
        // The second load is left unfinished: no run loop pass follows it.
        view.loadRequest(URLRequest::withString(kind.url(app)));
        // Ensures the case really is mid-load; if the load had finished the kind would be a plain
        // bundle page.
        ASSERT_TRUE(view.isLoading());
    } else {
        view.loadRequest(URLRequest::withString(kind.url(app)));
        app.runUntilIdle();
    }
    view.setDelegate(delegate);
    // While loading, currentUrl already names the requested page, yet the kind is expected
    // untrusted: trust goes by the page still on screen.
    ASSERT_EQ(view.currentUrl(), kind.url(app));
}

TEST_F(WebsiteSender, EachWebViewHonoursCommandsOnlyFromTheAppsOwnPages) {
    app->writeHomeFile("Documents/page.html", "<p>downloaded</p>");
    main().view()->addSubview(main().aWebView());
    main().aWebView()->setDelegate(main().weakDelegate());
    // 2 views times 10 page kinds times 6 commands makes 120 runs, each with a freshly shown page.
    for (auto* view : {&app->pageWebView(), main().aWebView().get()}) {
        SCOPED_TRACE(view == &app->pageWebView() ? "page web view" : "website view");
        for (const auto& page : pageKinds()) {
            SCOPED_TRACE(page.label);
            for (const auto& command : commandChecks()) {
                SCOPED_TRACE(command.url);
                showPage(*app, *view, page);
                EXPECT_EQ(main().routerState().websiteSenderRule().showsTrustedPage(*view), page.trusted);
                platform::Pasteboard::general().setString("");
                // The status bar is shown again so hidestatusbar has something to change.
                app->application().setStatusBarHidden(false, false);
                app->clearEvents();
                // Taken after clearing, for openedSince in the checks.
                std::size_t opened = app->openedURLs().size();
                // A new-tab link is allowed, a command never loads.
                EXPECT_EQ(view->navigate(command.url), std::string_view(command.url).starts_with("newtab:"));
                app->runUntilIdle();
                // A command's effect happens exactly when the page is trusted or the command is
                // one any page may send.
                EXPECT_EQ(command.done(*app, opened), page.trusted || command.fromAnyPage);
                // Dismissed so the mail composer of one run is not still presented in the next.
                if (main().presentedViewController()) main().dismissViewController(false);
                app->runUntilIdle();
            }
        }
    }
}

// ---- the page web view: the page kinds against the plugins ----

// A plugin call from the page, and what it did when it ran.
struct PluginCheck {
    // Plugin class name passed to pageExec.
    const char* service;
    const char* action;
    // The call's arguments as a JSON array.
    nlohmann::json arguments;
    // Gets the count of opened URLs before the call, as in CommandCheck.
    std::function<bool(TestApp&, std::size_t openedBefore)> done;
};

bool alertShows(TestApp& t, std::string_view text) {
    auto alert = t.application().topAlert();
    // A substring match on the alert's description, so a title or message containing the text is
    // enough.
    return alert && alert->describe().find(text) != std::string::npos;
}

bool galleryShown(TestApp& t) {
    auto* top = t.topScreen();
    // Compared by class name of the top screen; null when nothing is on top.
    return top && top->className() == "GalleryViewController";
}

const std::vector<PluginCheck>& pluginChecks() {
    // skypeCall counts as done whether it opened a skype: URL or told the user the app is missing:
    // either shows the plugin ran.
    static const std::vector<PluginCheck> checks = {
        {"BrowsePlugin", "shareText", {"from the page"}, [](TestApp& t, std::size_t) { return alertShows(t, "Share"); }},
        {"BrowsePlugin", "browseFile", nlohmann::json::array(),
         [](TestApp& t, std::size_t) { return alertShows(t, "Choose existing photo"); }},
        {"BrowsePlugin", "browseImageVideoFile", nlohmann::json::array(),
         [](TestApp& t, std::size_t) { return !t.application().visibleActionSheets().empty(); }},
        {"BrowsePlugin", "skypeCall", {"someone"},
         [](TestApp& t, std::size_t before) {
             return openedSince(t, before, "skype:someone?call") || alertShows(t, "Skype app is not installed.");
         }},
        {"PushToken", "getToken", {"0", "http://127.0.0.1:9/a.jpg", "Album", "photopage", "Off"},
         [](TestApp& t, std::size_t) { return galleryShown(t); }},
        {"PushToken", "getInstagramData", {"0", "http://127.0.0.1:9/a.jpg", "Album", "photopage", "c", "1", "2"},
         [](TestApp& t, std::size_t) { return galleryShown(t); }},
        {"OpenImageShow", "openImage", {"0", "http://127.0.0.1:9/a.jpg", "Album"},
         [](TestApp& t, std::size_t) { return galleryShown(t); }},
    };
    return checks;
}

// Closes whatever a plugin left on screen.
void closeEverything(TestApp& t) {
    auto& application = t.application();
    while (auto alert = application.topAlert()) alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
    while (!application.visibleActionSheets().empty()) {
        // The list is read again on each pass because dismissing a sheet changes it.
        auto sheet = application.visibleActionSheets().back();
        sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
    }
    if (t.mainScreen().presentedViewController()) t.mainScreen().dismissViewController(false);
    // Drains dismissals so the next run starts from a quiet screen.
    t.runUntilIdle();
}

// 10 page kinds times 7 plugin calls; only the page web view is used because plugins are called
// through the container's pageExec.
TEST_F(WebsiteSender, ThePageWebViewCallsPluginsOnlyFromTheAppsOwnPages) {
    app->writeHomeFile("Documents/page.html", "<p>downloaded</p>");
    auto& view = app->pageWebView();
    for (const auto& page : pageKinds()) {
        SCOPED_TRACE(page.label);
        for (const auto& plugin : pluginChecks()) {
            SCOPED_TRACE(std::string(plugin.service) + " " + plugin.action);
            showPage(*app, view, page);
            app->clearEvents();
            std::size_t opened = app->openedURLs().size();
            // A distinct callback id per service, so the refusal answer below can be matched
            // exactly.
            const std::string callback = std::string(plugin.service) + "7";
            // pageExec answers whether the call was let through, which must match the page's
            // trust.
            EXPECT_EQ(app->container().pageExec(plugin.service, plugin.action, plugin.arguments, callback),
                      page.trusted);
            app->runUntilIdle();
            EXPECT_EQ(plugin.done(*app, opened), page.trusted);
            // A refused call is answered as a call to a plugin the app does not have.
            auto answers = callsStartingWith(*app, "tovimarBridge.callback(");
            // A trusted call sends no such answer; a refused one sends exactly one with status 2
            // and "Class not found".
            if (page.trusted)
                EXPECT_TRUE(answers.empty());
            else
                EXPECT_EQ(answers, std::vector<std::string>{"tovimarBridge.callback('" + callback +
                                                            "',2,\"Class not found\",false);"});
            closeEverything(*app);
        }
    }
}

TEST_F(WebsiteSender, AnOutsideLinkFollowedInThePageWebViewLeavesItWithoutCommands) {
    // The sample's access list lets any origin load in the page web view.
    EXPECT_TRUE(app->navigate("http://outside.test/evil.html"));
    ASSERT_EQ(app->pageWebView().currentUrl(), "http://outside.test/evil.html");
    platform::Pasteboard::general().setString("");
    EXPECT_FALSE(app->navigate("coupan:stolen"));
    EXPECT_FALSE(app->navigate("updatecountappforlock:"));
    // The pasteboard was set to "" first, so the refused coupan left it empty rather than unset.
    EXPECT_EQ(platform::Pasteboard::general().string(), "");
    for (const auto& call : app->pageCalls()) EXPECT_FALSE(call.starts_with("updatecountapplock(")) << call;
    // Back on the app's page, its commands work again.
    app->pageWebView().goBack();
    app->runUntilIdle();
    EXPECT_FALSE(app->navigate("coupan:ours"));
    EXPECT_EQ(platform::Pasteboard::general().string(), "ours");
}

TEST_F(WebsiteSender, ACodePageIsTrustedOnlyInTheViewTheAppLoadedItInto) {
    const std::string html = "<p>Opening hours</p>";
    // Registered for the website view only.
    main().routerState().codePageLoaded(*main().aWebView(), html);
    app->pageWebView().loadHTMLString(html);
    app->runUntilIdle();
    // The same HTML loaded into the page web view is not trusted there.
    EXPECT_FALSE(main().routerState().websiteSenderRule().showsTrustedPage(app->pageWebView()));
    EXPECT_FALSE(app->navigate("coupan:code"));
    // NE rather than EQ "" since nothing here sets the pasteboard first.
    EXPECT_NE(pasted(), "code");
}

TEST(WebsiteSenderRule, OnlyMailtoTellAndRemovewebsitePassFromAnySite) {
    // Exact names only: prefixes, suffixes, plurals and another letter case are all refused below.
    for (const char* c : {"mailto", "tell", "removewebsite"})
        EXPECT_TRUE(router::WebsiteSenderRule::honouredFromAnySite(c));
    for (const char* c : {"mail", "dirtell", "scheme", "coupan", "websites", "Tell", "removewebsites"})
        EXPECT_FALSE(router::WebsiteSenderRule::honouredFromAnySite(c)) << c;
}

// What a live engine lets only pages of files start: every command's scheme
// (all five of the messaging apps' row) but those any site may send.
TEST(WebsiteSenderRule, EveryOtherCommandIsKeptForTheAppsOwnPages) {
    // The schemes kept for trusted pages, compared against every scheme of every command table
    // row.
    auto kept = router::WebsiteSenderRule::commandsOfTrustedPages();
    std::size_t schemes = 0;
    for (const auto& row : router::commandTable()) {
        for (std::string_view scheme : row.schemes) {
            ++schemes;
            bool isKept = std::find(kept.begin(), kept.end(), scheme) != kept.end();
            // A scheme is kept exactly when it is not one of the three that any site may send.
            EXPECT_EQ(isKept, !router::WebsiteSenderRule::honouredFromAnySite(scheme)) << scheme;
        }
    }
    // With the check above, the kept list holds no scheme outside the table, and the three open
    // schemes each appear once, if the table's schemes are distinct.
    EXPECT_EQ(kept.size(), schemes - 3);
}

}  // namespace
}  // namespace tovimar::test
