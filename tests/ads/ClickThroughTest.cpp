// The click-through of a tapped ad: the host's veto, addresses that leave the
// app, the redirect check, the ad browser and its close, and the addresses an
// ad may never open.

#include <gtest/gtest.h>

#include "AdsTestSupport.h"
#include "ads/AdClick.h"
#include "ads/BrezmontAdBrowserViewController.h"
#include "common/SingletonClass.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/WebView.h"

namespace tovimar::test {
namespace {

using platform::Url;

// An ad whose tap leads to `clickurl`, in the app unless `leaves`.
std::string clickReply(const std::string& clickurl, bool leaves = false, const std::string& more = "") {
    // Wraps a banner reply with the clickurl and a clicktype of "external" when the ad leaves the
    // app, or "inapp" otherwise. The `more` argument appends further elements such as
    // skippreflight or scale.
    return bannerReply("<b>ad</b>", "<clickurl>" + clickurl + "</clickurl><clicktype>" +
                                        std::string(leaves ? "external" : "inapp") + "</clicktype>" + more);
}

// A world whose supported hosts are the loopback host, so no click leaves the machine.
TestAppOptions loopbackHosts() {
    TestAppOptions o;
    // The setting holds the list of hosts; here it holds the single loopback host.
    o.settings[ads::settings::kDeviceSupportedHosts] = "127.0.0.1";
    return o;
}

// Keeps the delegate and the banner together, so the delegate the banner was given stays alive as
// long as the test holds the pair.
struct Tapped {
    std::shared_ptr<RecordingBannerDelegate> delegate = std::make_shared<RecordingBannerDelegate>();
    std::shared_ptr<BrezmontBannerView> banner;
};

// The tap area is the banner's topmost subview, which is the last one in subviews. When that view
// is not a button, the expectation fails but the helper still returns, so the caller's own checks
// still report what followed.
Tapped showAndTap(AdWorld& w, const std::string& reply) {
    Tapped t;
    w.reply(reply);
    t.banner = w.banner(t.delegate);
    auto* cover = dynamic_cast<platform::ui::Button*>(t.banner->subviews().back().get());
    EXPECT_NE(cover, nullptr);
    if (cover) {
        EXPECT_TRUE(cover->tap());
    }
    w.settle();
    return t;
}

BrezmontAdBrowserViewController* browserOn(AdWorld& w) {
    // The browser counts only while it is the top screen. A browser still waiting behind another
    // screen gives null.
    return dynamic_cast<BrezmontAdBrowserViewController*>(w.app.topScreen());
}

// ---- the rules ----

struct SupportedCase {
    const char* url;
    bool supported;
    bool mayOpen;
};

class DeviceSupported : public ::testing::TestWithParam<SupportedCase> {};

// isDeviceSupported decides whether an address goes straight to the system. mayOpenInSystem
// decides whether an ad may open it there at all.
TEST_P(DeviceSupported, OnlyTheSystemsOwnKindsAndPlainWebHostsOfTheSettings) {
    AdWorld w;
    auto url = Url::parse(GetParam().url);
    ASSERT_TRUE(url);
    EXPECT_EQ(ads::isDeviceSupported(*url), GetParam().supported);
    EXPECT_EQ(ads::mayOpenInSystem(*url), GetParam().mayOpen);
}

// Support is strict. The same maps host over https, the same host written in mixed case and the
// upper-case TEL scheme are all unsupported, yet each may still open in the system. Only the last
// five cases may not be opened: itms-apps, the app's own scheme, javascript, file and copytext.
INSTANTIATE_TEST_SUITE_P(
    Urls, DeviceSupported,
    ::testing::Values(SupportedCase{"tel:5550100", true, true}, SupportedCase{"sms:5550100", true, true},
                      SupportedCase{"mailto:a@b.test", true, true},
                      SupportedCase{"http://maps.google.com/?q=1", true, true},
                      SupportedCase{"https://maps.google.com/?q=1", false, true},
                      SupportedCase{"http://Maps.Google.com/", false, true},
                      SupportedCase{"http://itunes.apple.com/app/id1", true, true},
                      SupportedCase{"http://example.test/", false, true},
                      SupportedCase{"TEL:5550100", false, true}, SupportedCase{"itms-apps://x", false, false},
                      SupportedCase{"tovimar://open", false, false}, SupportedCase{"javascript:alert(1)", false, false},
                      SupportedCase{"file:///etc/passwd", false, false}, SupportedCase{"copytext:x", false, false}));

TEST(AdClick, BaseAddressIsTheFolderOfTheClickAddress) {
    // The last path segment and the query are dropped, while the scheme, host and port are kept. A
    // trailing slash ends a segment, so ".../a/b/" gives ".../a/". A bare host gets "/".
    auto base = [](const char* u) { return ads::baseAddressOf(*Url::parse(u))->absoluteString(); };
    EXPECT_EQ(base("http://ads.test/campaign/7/click.php?id=1"), "http://ads.test/campaign/7/");
    EXPECT_EQ(base("http://127.0.0.1:8080/click"), "http://127.0.0.1:8080/");
    EXPECT_EQ(base("http://ads.test"), "http://ads.test/");
    EXPECT_EQ(base("https://ads.test/a/b/"), "https://ads.test/a/");
}

// ---- taps ----

TEST(ClickThrough, TheHostMayForbidIt) {
    AdWorld w(loopbackHosts());
    Tapped t;
    // A false answer from the host vetoes the tap. beginAsked records true because the clicktype
    // is "external".
    t.delegate->shouldBegin = false;
    w.reply(clickReply("http://example.test/", true));
    t.banner = w.banner(t.delegate);
    EXPECT_TRUE(dynamic_cast<platform::ui::Button*>(t.banner->subviews().back().get())->tap());
    w.settle();
    EXPECT_EQ(t.delegate->beginAsked, std::vector<bool>{true});
    EXPECT_TRUE(w.app.openedURLs().empty());
}

TEST(ClickThrough, AnAdThatLeavesTheAppOpensItsAddressInTheSystem) {
    AdWorld w(loopbackHosts());
    auto t = showAndTap(w, clickReply("http://example.test/offer", true));
    EXPECT_EQ(t.delegate->beginAsked, std::vector<bool>{true});
    EXPECT_EQ(w.app.openedURLs(), std::vector<std::string>{"http://example.test/offer"});
    // Opening in the system leaves the refresh timer running, unlike the browser paths.
    EXPECT_TRUE(t.banner->refreshTimerActive()) << "leaving the app does not touch the timer";
    EXPECT_FALSE(browserOn(w));
}

struct RefusedCase {
    const char* address;
    bool leaves;
};

class RefusedAddresses : public ::testing::TestWithParam<RefusedCase> {};

// Each address is refused on whichever path its leaves flag picks, whether it leaves the app or
// stays in it.
TEST_P(RefusedAddresses, AreNeitherOpenedNorFetched) {
    AdWorld w(loopbackHosts());
    // Even schemes the system would open stay closed to ads.
    for (const char* scheme : {"tovimar", "javascript", "file", "copytext"})
        w.app.application().addOpenableScheme(scheme);
    auto t = showAndTap(w, clickReply(GetParam().address, GetParam().leaves));
    EXPECT_TRUE(w.app.openedURLs().empty());
    EXPECT_FALSE(browserOn(w));
    // The two requests are the public-IP page and the ad itself. A fetch for the click would make
    // a third.
    EXPECT_EQ(w.server.requestCount(), 2u) << "the address page and the ad, nothing for the click";
}

// The app scheme and file addresses are refused on both paths, and ftp is refused in the app.
INSTANTIATE_TEST_SUITE_P(Addresses, RefusedAddresses,
                         ::testing::Values(RefusedCase{"tovimar://page", true}, RefusedCase{"javascript:alert(1)", true},
                                           RefusedCase{"file:///etc/passwd", true}, RefusedCase{"copytext:x", true},
                                           RefusedCase{"tovimar://page", false}, RefusedCase{"file:///etc/passwd", false},
                                           RefusedCase{"ftp://ftp.test/x", false}));

TEST(ClickThrough, AddressesTheSystemHandlesGoThereFromInsideTheApp) {
    AdWorld w(loopbackHosts());
    // An in-app click to a tel address is handed to the system, and no browser opens.
    auto t = showAndTap(w, clickReply("tel:5550100"));
    EXPECT_EQ(w.app.openedURLs(), std::vector<std::string>{"tel:5550100"});
    EXPECT_FALSE(browserOn(w));
}

TEST(ClickThrough, AnHttpsAddressOfASupportedHostGoesThroughTheCheck) {
    AdWorld w(loopbackHosts());
    // The loopback server speaks no TLS, so the check fails: nothing opens and
    // the refresh timer stays off.
    auto t = showAndTap(w, clickReply("https://127.0.0.1:" + std::to_string(w.server.port()) + "/maps"));
    // The failed check also clears the action-in-progress flag, so the banner is not left waiting.
    EXPECT_TRUE(w.app.openedURLs().empty());
    EXPECT_FALSE(browserOn(w));
    EXPECT_FALSE(t.banner->refreshTimerActive());
    EXPECT_FALSE(t.banner->isBannerViewActionInProgress());
}

TEST(ClickThrough, ARedirectOpensTheBrowserAtItsTargetWhichFollowsFurtherRedirects) {
    AdWorld w;
    // /click answers 302 to /landing, whose 301 leads on to /final/page.html. The check reads only
    // the first Location, and the browser follows the rest.
    w.server.reply("/click", {302, "", "text/plain", {{"Location", "/landing"}}});
    w.server.reply("/landing", {301, "", "text/plain", {{"Location", w.server.url("/final/page.html")}}});
    w.server.reply("/final/page.html", {200, "<p>final</p>", "text/html; charset=ISO-8859-1", {}});
    auto t = showAndTap(w, clickReply(w.server.url("/click")));
    auto* browser = browserOn(w);
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(t.banner->isBannerViewActionInProgress());
    EXPECT_FALSE(t.banner->refreshTimerActive());
    // The browser hides the status bar while it is shown.
    EXPECT_TRUE(w.app.application().isStatusBarHidden());
    ASSERT_TRUE(browser->url());
    EXPECT_EQ(browser->url()->absoluteString(), w.server.url("/final/page.html"));
    EXPECT_EQ(browser->webView()->content(), "<p>final</p>");
    EXPECT_EQ(browser->webView()->dataMimeType(), "text/html");
    // "text/html; charset=ISO-8859-1" is split into the mime type and a lower-cased encoding name.
    EXPECT_EQ(browser->webView()->dataTextEncodingName(), "iso-8859-1");
    // The base address is the folder of /final/page.html, which follows the baseAddressOf rule.
    EXPECT_EQ(browser->webView()->currentUrl(), w.server.url("/final/"));
    ASSERT_EQ(w.server.requestsTo("/landing").size(), 1u);
    // The browser's request carries the app singleton's user agent.
    EXPECT_EQ(w.server.requestsTo("/landing")[0].header("User-Agent"), SingletonClass::singleton().userAgent());
    EXPECT_EQ(w.server.requestsTo("/click").size(), 1u) << "the check fetches once and does not follow";
}

// The check's answer comes while a screen the user did not ask for (a
// notice's detail screen) is over the banner's screen: the browser comes once
// the user has closed it, and that screen is not closed in its place.
TEST(ClickThrough, ACheckAnsweredUnderACoverOpensTheBrowserOnceTheCoverHasGone) {
    AdWorld w;
    w.server.reply("/ads/click", {200, "<p>offer</p>", "text/html", {}});
    w.reply(clickReply(w.server.url("/ads/click")));
    auto delegate = std::make_shared<RecordingBannerDelegate>();
    auto banner = w.banner(delegate);
    auto* tapArea = dynamic_cast<platform::ui::Button*>(banner->subviews().back().get());
    ASSERT_NE(tapArea, nullptr);
    ASSERT_TRUE(tapArea->tap());
    // The cover goes onto whatever screen is on top straight after the tap, before anything
    // settles, so the check's answer arrives while it is up.
    auto cover = std::make_shared<platform::ui::ViewController>();
    w.app.topScreen()->presentViewController(cover, false);
    w.settle();
    EXPECT_EQ(w.app.topScreen(), cover.get());
    // An empty "refused" list means the browser waited and was not turned away.
    EXPECT_TRUE(w.app.events("refused").empty());
    EXPECT_TRUE(banner->isBannerViewActionInProgress());

    // Once the cover is gone, the waiting browser is presented. It shows the page fetched by the
    // check.
    cover->dismissViewController(false);
    w.settle();
    auto* browser = browserOn(w);
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->webView()->content(), "<p>offer</p>");
}

TEST(ClickThrough, ADirectAnswerIsShownFromTheCheckedData) {
    AdWorld w;
    // A plain 200 answer with no redirect is shown from the check's own data.
    w.server.reply("/ads/click", {200, "<a href='next.html'>next</a>", "text/html; charset=utf-8", {}});
    auto t = showAndTap(w, clickReply(w.server.url("/ads/click")));
    auto* browser = browserOn(w);
    ASSERT_NE(browser, nullptr);
    EXPECT_FALSE(browser->url()) << "made for the data, without an address";
    EXPECT_EQ(browser->webView()->content(), "<a href='next.html'>next</a>");
    // The folder of /ads/click is /ads/, so the relative link next.html would load /ads/next.html.
    EXPECT_EQ(browser->webView()->currentUrl(), w.server.url("/ads/")) << "relative links resolve in its folder";
    EXPECT_EQ(w.server.requestsTo("/ads/click").size(), 1u) << "not fetched a second time";
}

TEST(ClickThrough, SkippingTheCheckOpensTheBrowserAtOnce) {
    AdWorld w;
    w.server.reply("/direct", {200, "<p>direct</p>", "text/html", {}});
    // skippreflight opens the browser with no check at all. scale turns on scalesPageToFit.
    auto t = showAndTap(w, clickReply(w.server.url("/direct"), false, "<skippreflight>yes</skippreflight>"
                                                                    "<scale>yes</scale>"));
    auto* browser = browserOn(w);
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->webView()->scalesPageToFit);
    EXPECT_EQ(browser->webView()->content(), "<p>direct</p>");
    // The single request to /direct is the browser's own load, because no check ran.
    EXPECT_EQ(w.server.requestsTo("/direct").size(), 1u);
}

TEST(ClickThrough, AFailedCheckShowsNothingAndLeavesTheTimerOff) {
    AdWorld w;
    // refusedUrl gives an address where the connection is refused, so the check fails at once.
    auto t = showAndTap(w, clickReply(LoopbackServer::refusedUrl("/x")));
    EXPECT_FALSE(browserOn(w));
    EXPECT_FALSE(t.banner->isBannerViewActionInProgress());
    EXPECT_FALSE(t.banner->refreshTimerActive());
    // The next activation brings it back.
    w.app.application().enterBackground();
    // Going back to the foreground restarts the timer that the failed check left off.
    w.app.application().enterForeground();
    EXPECT_TRUE(t.banner->refreshTimerActive());
}

TEST(ClickThrough, ClosingTheBrowserGivesBackTheStatusBarTheTimerAndTheHostsReport) {
    AdWorld w;
    // The status bar is made visible first, so that closing the browser can be seen to give it
    // back.
    w.app.application().setStatusBarHidden(false);
    w.server.reply("/direct", {200, "<p>direct</p>", "text/html", {}});
    auto t = showAndTap(w, clickReply(w.server.url("/direct"), false, "<skippreflight>yes</skippreflight>"));
    auto* browser = browserOn(w);
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(w.app.application().isStatusBarHidden()) << "the browser takes the whole screen";
    ASSERT_TRUE(browser->closeButton());
    EXPECT_TRUE(browser->closeButton()->tap());
    w.settle();
    EXPECT_FALSE(browserOn(w));
    EXPECT_FALSE(t.banner->isBannerViewActionInProgress());
    EXPECT_FALSE(w.app.application().isStatusBarHidden());
    EXPECT_TRUE(t.banner->refreshTimerActive());
    // The host hears exactly one report that the action finished.
    EXPECT_EQ(t.delegate->actionsFinished, 1);
}

TEST(ClickThrough, TheBrowsersOwnLinksToTheSystemAreNotAlsoLoaded) {
    TestAppOptions o;
    // maps.example is the only supported host, so a plain http address on it goes to the system
    // and not to the browser.
    o.settings[ads::settings::kDeviceSupportedHosts] = "maps.example";
    AdWorld w(o);
    w.server.reply("/direct", {200, "<p>direct</p>", "text/html", {}});
    auto t = showAndTap(w, clickReply(w.server.url("/direct"), false, "<skippreflight>yes</skippreflight>"));
    auto* browser = browserOn(w);
    ASSERT_NE(browser, nullptr);
    auto& web = *browser->webView();
    // A false result means the browser did not load the address. tel and the supported host are
    // handed to the system in that order.
    EXPECT_FALSE(web.navigate("tel:5550100"));
    EXPECT_FALSE(web.navigate("http://maps.example/map"));
    EXPECT_EQ(w.app.openedURLs(), (std::vector<std::string>{"tel:5550100", "http://maps.example/map"}));
    // copytext and file addresses are neither loaded nor opened, so the opened list stays at 2.
    EXPECT_FALSE(web.navigate("copytext:x"));
    EXPECT_FALSE(web.navigate("file:///etc/passwd"));
    // An ordinary http address on an unsupported host loads inside the browser.
    EXPECT_TRUE(web.navigate("http://example.test/next"));
    EXPECT_EQ(w.app.openedURLs().size(), 2u);
}

TEST(ClickThrough, ABannerNoScreenOwnsOpensNoBrowser) {
    AdWorld w;
    w.reply(clickReply(w.server.url("/x")));
    auto delegate = std::make_shared<RecordingBannerDelegate>();
    // The banner is never added to any view, so no screen holds it when it is tapped.
    auto banner = BrezmontBannerView::initWithFrame(platform::ui::Rect(0, 0, 320, 50));
    banner->setDelegate(delegate);
    w.settle();
    // With no screen above the banner, the tap fetches nothing from the click address and the
    // timer keeps running.
    banner->tapThrough(nullptr);
    w.settle();
    EXPECT_FALSE(browserOn(w));
    EXPECT_TRUE(w.server.requestsTo("/x").empty());
    EXPECT_TRUE(banner->refreshTimerActive()) << "nothing was started";
}

}  // namespace
}  // namespace tovimar::test
