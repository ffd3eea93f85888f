// The app on the live engine, tried as an attacker would: an outside page in
// a frame of one of the app's pages must not reach native code by any route
// (a command URL, the page's script objects, the message bridge), nor may the
// page a checkout moves to report a payment while it loads.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VirtualDisplay.h"
#include "app/MainViewController.h"
#include "payments/PayUResultWebViewController.h"
#include "platform/net/Url.h"
#include "platform/ui/LiveWebEngine.h"
#include "platform/ui/WebView.h"
#include "support/LoopbackServer.h"
#include "support/TestApp.h"

namespace tovimar::test {
namespace {

namespace ui = platform::ui;

// Tells the app's page that the frame has tried what it tries (once its
// navigation, if the engine let it go, has been asked about).
constexpr const char* kDone = "setTimeout(function () { top.postMessage('done', '*'); }, 100);";

// The app on the live engine, its start page a page of the bundle that embeds
// what a test asks for and counts the frames that say they are done.
class LiveApp : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(haveDisplay(&why)) << why;
    }

    void launch(TestAppOptions options) {
        options.settings[ui::kWebEngineSetting] = ui::kLiveWebEngine;
        app = std::make_unique<TestApp>(options);
    }
    // Launches the app on a bundle of its own, whose start page www/index.html
    // is `index` (`files` beside it) and whose pages may load frames of any
    // site, and waits until the start page is shown.
    void launchWithStartPage(const std::string& index, const std::map<std::string, std::string>& files = {}) {
        TestAppOptions options;
        options.sampleBundle = false;
        options.bundleFiles = files;
        options.bundleFiles["config.xml"] = "<widget><access origin=\"*\" /></widget>";
        options.bundleFiles["www/index.html"] = index;
        launch(options);
        ui::WebView& page = app->pageWebView();
        ASSERT_TRUE(waitFor([&] { return !page.isLoading() && page.currentUrl().ends_with("/www/index.html"); }));
    }
    bool waitFor(const std::function<bool()>& done) { return app->env().runLoop().runUntil(done, kLiveWaitSeconds); }
    // Runs the page's script in `view` and waits until `condition` (script) holds there.
    bool waitInPage(ui::WebView& view, const std::string& condition) {
        return waitFor([&] { return view.runPageScript(condition).value == "true"; });
    }

    LoopbackServer outside;
    std::unique_ptr<TestApp> app;
};

// A command can reach the router from the app's page only: from an outside
// page in a frame of it, by any route, it never does.
TEST_F(LiveApp, NoRouteLetsAFrameOfAnAppPageRunACommand) {
    ASSERT_NO_FATAL_FAILURE(
        launchWithStartPage("<html><body><script>var done = 0;"
                            "window.addEventListener('message', function (e) { if (e.data === 'done') ++done; });"
                            "function embed(url) { var f = document.createElement('iframe'); f.src = url; "
                            "document.body.appendChild(f); }</script></body></html>"));
    ui::WebView& page = app->pageWebView();
    app->runUntilIdle();

    ServerReply moved;
    moved.status = 302;
    moved.headers = {{"Location", "torchstatus:redirect"}};
    outside.reply("/moved", moved);
    outside.reply("/script", htmlReply(std::string("<script>location.href = 'torchstatus:script';") + kDone + "</script>"));
    struct Route {
        const char* what;
        std::string path;  // embedded by the app's page
        std::string body;  // what the outside server answers there (none: set above)
    };
    const std::vector<Route> routes = {
        {"the frame sets its location", "/script", ""},
        {"the frame posts a form", "/form",
         std::string("<form method='post' action='torchstatus:form'><input name='a' value='b'></form>"
                     "<script>document.forms[0].submit();") +
             kDone + "</script>"},
        {"the frame refreshes to a command", "/refresh",
         std::string("<meta http-equiv='refresh' content='0;url=torchstatus:refresh'>"
                     "<script>window.onload = function () { setTimeout(function () { top.postMessage('done', '*'); "
                     "}, 300); };</script>")},
        {"a frame inside the frame sets its location", "/nested", "<iframe src='/script'></iframe>"},
        {"a frame inside the frame is a command", "/nested-command",
         std::string("<iframe src='torchstatus:nested'></iframe><script>") + kDone + "</script>"},
        {"a srcdoc frame inside the frame sets its location", "/srcdoc",
         std::string("<iframe srcdoc=\"<script>location.href = 'torchstatus:srcdoc';") + kDone +
             "</script>\"></iframe>"},
        {"the frame's address redirects to a command", "/redirecting",
         "<iframe src='/moved'></iframe><script>window.onload = function () { top.postMessage('done', '*'); };"
         "</script>"},
    };
    int expectedDone = 0;
    for (const Route& r : routes) {
        SCOPED_TRACE(r.what);
        if (!r.body.empty()) outside.reply(r.path, htmlReply(r.body));
        app->clearEvents();
        page.runPageScript("embed('" + outside.url(r.path) + "')");
        ++expectedDone;
        ASSERT_TRUE(waitInPage(page, "done >= " + std::to_string(expectedDone)));
        app->runUntilIdle();
        EXPECT_TRUE(callsStartingWith(*app, "torchstatus(").empty()) << r.path;
        EXPECT_TRUE(page.currentUrl().ends_with("/www/index.html")) << page.currentUrl();
    }

    // The app's own page still runs it.
    app->clearEvents();
    page.runPageScript("location.href = 'torchstatus:'");
    ASSERT_TRUE(waitFor([&] { return !callsStartingWith(*app, "torchstatus(").empty(); }));
}

// A link of an outside frame that asks for a new window never replaces the
// app's page: a web address goes to the system browser, as the page's own
// new-window links do (rewritten to "newtab:"), anything else nowhere.
TEST_F(LiveApp, ANewWindowAFrameAsksForNeverReplacesTheAppsPage) {
    LoopbackServer site;
    const std::string lookAlike = site.url("/login");
    const std::string index = "<html><body><a id='own' target='_blank' href='" + site.url("/own") +
                              "'>own</a><script>var done = 0, ready = false;"
                              "window.addEventListener('message', function (e) { if (e.data === 'done') ++done; "
                              "if (e.data === 'ready') ready = true; });"
                              "var f = document.createElement('iframe'); f.src = '" +
                              outside.url("/ad") + "'; document.body.appendChild(f);</script></body></html>";
    // The frame's links: one to a look-alike login page, one to mail. A tap of
    // the user's reaches the frame with the page's message (which carries it).
    outside.reply("/ad", htmlReply("<a id='login' target='_blank' href='" + lookAlike +
                              "'>login</a><a id='mail' target='_blank' href='mailto:a@b.c'>mail</a><script>"
                              "window.addEventListener('message', function () {"
                              "document.getElementById('mail').click(); document.getElementById('login').click();" +
                              std::string(kDone) + "}); top.postMessage('ready', '*');</script>"));
    ASSERT_NO_FATAL_FAILURE(launchWithStartPage(index));
    ui::WebView& page = app->pageWebView();
    ASSERT_TRUE(waitInPage(page, "ready"));
    page.runPageScript("frames[0].postMessage('tap', '*')");
    ASSERT_TRUE(waitInPage(page, "done >= 1"));
    ASSERT_TRUE(waitFor([&] { return !app->openedURLs().empty(); }));
    app->runUntilIdle();
    EXPECT_TRUE(page.currentUrl().ends_with("/www/index.html")) << page.currentUrl();
    EXPECT_EQ(app->openedURLs(), std::vector<std::string>{lookAlike});
    EXPECT_EQ(site.requestsTo("/login").size(), 0u);
    // Nor did the app hear of either link as a navigation of its page (the mail link would open the composer).
    for (const auto& n : page.pageNavigations()) {
        EXPECT_NE(n.url, lookAlike);
        EXPECT_FALSE(n.url.starts_with("mailto:")) << n.url;
    }

    // The page's own new-window link, rewritten once the page loaded, still goes to the system browser.
    EXPECT_TRUE(page.clickElement("#own"));
    ASSERT_TRUE(waitFor([&] { return app->openedURLs().size() == 2; }));
    EXPECT_EQ(app->openedURLs().back(), site.url("/own"));
    EXPECT_TRUE(page.currentUrl().ends_with("/www/index.html")) << page.currentUrl();
}

// The app's code page (HTML the page gives, shown in the website view) sends
// the app's commands on the live engine as on the recording one; an outside
// frame inside it still cannot, and the code page reads none of the app's files.
TEST_F(LiveApp, ACodePageSendsCommandsAndAFrameInItCannot) {
    ASSERT_NO_FATAL_FAILURE(
        launchWithStartPage("<html><body><p>app</p></body></html>", {{"www/data.txt", "app data"}}));
    app->runUntilIdle();

    // A site shown first makes the main screen the website view's delegate.
    outside.reply("/site", htmlReply("<p>site</p>"));
    EXPECT_FALSE(app->navigate("websites:" + outside.url("/site")));
    ui::WebView& site = *app->mainScreen().aWebView();
    ASSERT_TRUE(waitFor([&] { return !site.isLoading() && site.currentUrl() == outside.url("/site"); }));
    app->runUntilIdle();

    outside.reply("/script", htmlReply(std::string("<script>location.href = 'torchstatus:frame';") + kDone + "</script>"));
    const std::string code =
        "<p>isfromService Grüße</p><script>var done = 0;"
        "window.addEventListener('message', function (e) { if (e.data === 'done') ++done; });"
        "var f = document.createElement('iframe'); f.src = '" +
        outside.url("/script") + "'; document.body.appendChild(f);</script>";
    app->clearEvents();
    EXPECT_FALSE(app->navigate("codepage:" + platform::percentEscapeComponent(code)));
    ASSERT_TRUE(waitFor([&] { return !site.isLoading() && site.currentUrl() == "about:blank"; }));
    ASSERT_TRUE(waitInPage(site, "done >= 1"));
    app->runUntilIdle();
    EXPECT_TRUE(callsStartingWith(*app, "torchstatus(").empty());
    EXPECT_EQ(site.runPageScript("document.querySelector('p').textContent").value, "isfromService Grüße");
    EXPECT_EQ(site.runPageScript("var x = new XMLHttpRequest(); try { x.open('GET', '" +
                                 platform::Url::fileUrl((app->bundle() / "www/data.txt").string()).absoluteString() +
                                 "', false); x.send(); } catch (e) {} x.responseText || 'refused'")
                  .value,
              "refused");

    // The code page's own command reaches the router.
    site.runPageScript("location.href = 'torchstatus:'");
    ASSERT_TRUE(waitFor([&] { return !callsStartingWith(*app, "torchstatus(").empty(); }));
    EXPECT_EQ(site.currentUrl(), "about:blank");
}

// A PayU checkout on the live engine: the gateway's page runs on a loopback
// server (host 127.0.0.1), the outside pages on another host (localhost).
class LiveCheckout : public LiveApp {
protected:
    static constexpr const char* kResult = R"({"status":"success"})";

    void SetUp() override {
        LiveApp::SetUp();
        gateway.reply("/_payment", htmlReply("<html><body><p>checkout</p><script>var done = 0;"
                                        "window.addEventListener('message', function (e) { if (e.data === 'done') "
                                        "++done; });</script></body></html>"));
        TestAppOptions options;
        options.sampleBundle = false;
        options.settings = {{"payu.checkoutUrl", "http://127.0.0.1:" + std::to_string(gateway.port())},
                            {"payu.merchantKey", "Kq7Zp2"},
                            {"payu.salt", "s4LtS4lt"},
                            {"builder.serviceHost", "svc.example"}};
        launch(options);
        app->navigate("callpayumoney:12.50$o77$app1$Ann$x$x$9876543210$x$x$x$a@b.c$foodorder");
        screen = dynamic_cast<PayUResultWebViewController*>(app->topScreen());
        ASSERT_NE(screen, nullptr);
        keep = screen->shared_from_this();
        ASSERT_TRUE(waitFor([&] { return !view().isLoading() && view().currentUrl() == gateway.url("/_payment"); }));
        app->runUntilIdle();
        app->clearEvents();
    }

    ui::WebView& view() { return *screen->checkoutWebView(); }
    std::string outsideUrl(const std::string& path) {
        return "http://localhost:" + std::to_string(outside.port()) + path;
    }
    // Every way a page of the outside host might report the result.
    static std::string everyChannel() {
        return std::string("var result = '") + kResult +
               "';"
               "try { PayU.onPayuSuccess(result); } catch (e) {}"
               "try { tovimarObjectCall('PayU', 'onPayuSuccess', [result]); } catch (e) {}"
               "try { tovimarMessageBridge.send(result); } catch (e) {}"
               "try { window.webkit.messageHandlers.tovimar.postMessage(JSON.stringify({kind: 'object', name: "
               "'PayU', method: 'onPayuSuccess', argument: result})); } catch (e) {}"
               "try { window.webkit.messageHandlers.tovimar.postMessage(JSON.stringify({kind: 'bridge', id: 1, "
               "message: result})); } catch (e) {}";
    }
    bool reported() { return !callsStartingWith(*app, "successView(").empty() || app->topScreen() != screen; }

    LoopbackServer gateway;
    PayUResultWebViewController* screen = nullptr;
    std::shared_ptr<platform::ui::ViewController> keep;
};

// An outside frame inside the checkout page reports nothing, by the page's
// script object or by the message bridge; the checkout page itself does.
TEST_F(LiveCheckout, AnOutsideFrameInTheCheckoutPageReportsNothing) {
    for (const char* channel : {"PayU.onPayuSuccess(result)", "tovimarMessageBridge.send(result)"}) {
        SCOPED_TRACE(channel);
        TearDown();
        SetUp();
        outside.reply("/frame", htmlReply("<script>" + everyChannel() + kDone + "</script>"));
        view().runPageScript("var f = document.createElement('iframe'); f.src = '" + outsideUrl("/frame") +
                             "'; document.body.appendChild(f);");
        ASSERT_TRUE(waitInPage(view(), "done >= 1"));
        app->runUntilIdle();
        EXPECT_FALSE(reported());

        view().runPageScript(std::string("var result = '") + kResult + "'; " + channel + ";");
        ASSERT_TRUE(waitFor([&] { return reported(); }));
        app->runUntilIdle();
        EXPECT_EQ(callsStartingWith(*app, "successView("), std::vector<std::string>{"successView('Success,payu');"});
    }
}

// The page the checkout moves to reports nothing while it loads (what it
// sends then reaches the app before its load ends): the binding went as its
// load started, and the bridge takes nothing while a page loads.
TEST_F(LiveCheckout, ThePageTheCheckoutMovesToReportsNothingWhileItLoads) {
    outside.reply("/next", htmlReply("<html><head><script>" + everyChannel() + "</script></head><body>" +
                                std::string(4096, ' ') + "<img src='/picture'></body></html>"));
    // The gateway's page binds the object and leaves for the next page.
    view().runPageScript("location.href = '" + outsideUrl("/next") + "'");
    ASSERT_TRUE(waitFor([&] { return !view().isLoading() && view().currentUrl() == outsideUrl("/next"); }));
    app->runUntilIdle();
    EXPECT_FALSE(reported());
    EXPECT_FALSE(view().hasScriptObject("PayU"));
}

}  // namespace
}  // namespace tovimar::test
