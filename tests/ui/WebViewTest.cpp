/*
 * Tests WebView running on the recording engine against simulated network conditions. The tests
 * cover the delegate's question, start and finish arriving on later loop turns, failure codes, the
 * order in which overlapping loads are cut short, and history. They also cover lists kept at a
 * fixed length, script objects tied to a page, cutting page texts at configured limits, and
 * choosing the engine by a setting. LoggingWebDelegate turns each delegate callback into a log
 * line, and RecordingEndpoint keeps bridge messages. Each test starts loads on the fixture's view,
 * drains loop() and compares the log or the recorded events.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/core/Settings.h"
#include "platform/services/Device.h"
#include "platform/ui/PageMessages.h"
#include "platform/ui/RecordingWebEngine.h"
#include "platform/ui/WebView.h"

using namespace platform::ui;
using uitest::UiTest;

namespace {

using Log = std::vector<std::string>;

// Log lines have the forms "should <type> <url>", "start <url>", "finish <url>" and "fail <code>
// <url>", so tests can compare whole sequences. Without decide, every navigation is allowed.
// onStart runs inside the start callback, which lets a test begin another load while one is
// starting.
struct LoggingWebDelegate : WebViewDelegate {
    Log log;
    std::function<bool(const URLRequest&, NavigationType)> decide;
    std::function<void(WebView&)> onStart;
    bool shouldStartLoadWithRequest(WebView&, const URLRequest& r, NavigationType t) override {
        log.push_back(std::string("should ") + navigationTypeName(t) + " " + r.urlString);
        return decide ? decide(r, t) : true;
    }
    void webViewDidStartLoad(WebView& w) override {
        log.push_back("start " + w.currentUrl());
        if (onStart) onStart(w);
    }
    void webViewDidFinishLoad(WebView& w) override { log.push_back("finish " + w.currentUrl()); }
    void webViewDidFailLoadWithError(WebView&, const Error& e) override {
        log.push_back("fail " + std::to_string(e.code) + " " + e.failingUrl);
    }
};

// The native end of a page's message bridge: what it receives.
struct RecordingEndpoint : MessageBridgeEndpoint {
    // Messages are optional so that a message sent with no text is recorded as nullopt rather than
    // as an empty string. The reply function is ignored.
    std::vector<std::optional<std::string>> messages;
    void receive(WebView&, const std::optional<std::string>& message,
                 std::function<void(const std::string&)>) override {
        messages.push_back(message);
    }
};

}  // namespace

class Web : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Every test gets a fresh 320 by 400 view with the logging delegate already set.
        web = std::make_shared<WebView>(Rect(0, 0, 320, 400));
        delegate = std::make_shared<LoggingWebDelegate>();
        web->setDelegate(delegate);
    }
    // Turns a path relative to the test bundle into the absolute file URL string that the view
    // reports.
    std::string fileUrl(const std::string& relative) {
        return platform::Url::fileUrl((bundle_ / relative).string()).absoluteString();
    }
    std::shared_ptr<WebView> web;
    std::shared_ptr<LoggingWebDelegate> delegate;
};

// The delegate is asked with type Other inside loadRequest itself, and nothing more is reported
// until the loop runs. After finishing, the view's content is the file's text and history holds
// only this URL. The load event is tagged WebView because no identifier was set.
TEST_F(Web, LoadAsksTheDelegateThenReportsStartAndFinishOnLaterTurns) {
    writeBundleFile("www/index.html", "<html><title>Home</title></html>");
    std::string url = fileUrl("www/index.html");
    web->loadRequest(URLRequest::withString(url));
    EXPECT_EQ(delegate->log, Log{"should Other " + url});
    EXPECT_TRUE(web->isLoading());
    EXPECT_EQ(loop().runUntilIdle(), 2u);  // one turn for the start, one for the end
    EXPECT_EQ(delegate->log, (Log{"should Other " + url, "start " + url, "finish " + url}));
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(web->content(), "<html><title>Home</title></html>");
    EXPECT_EQ(Log(web->loadHistory().begin(), web->loadHistory().end()), Log{url});
    EXPECT_EQ(events("load"), Log{"WebView: " + url});
}

// A page that navigates in a loop costs the view a fixed amount: it keeps the
// latest loads and navigations, and still tells which came after a moment.
TEST_F(Web, APageNavigatingInALoopIsKeptAtAFixedLength) {
    // With count = 3·kept + 7 navigations, pageNavigationCount still counts every one, but both
    // lists hold only the latest kept. For a kept length of 10, count is 37 and the lists run from
    // ?27 to ?36.
    NetworkConditions::current().pages["http://up.example.com/"] = "<p>up</p>";
    const std::size_t kept = WebView::kKeptHistory;
    const std::size_t count = kept * 3 + 7;
    for (std::size_t i = 0; i < count; ++i) {
        web->navigate("http://up.example.com/?" + std::to_string(i), NavigationType::LinkClicked);
        loop().runUntilIdle();
    }
    EXPECT_EQ(web->pageNavigationCount(), count);
    ASSERT_EQ(web->pageNavigations().size(), kept);
    EXPECT_EQ(web->pageNavigations().back().url, "http://up.example.com/?" + std::to_string(count - 1));
    ASSERT_EQ(web->loadHistory().size(), kept);
    EXPECT_EQ(web->loadHistory().front(), "http://up.example.com/?" + std::to_string(count - kept));
    EXPECT_TRUE(web->canGoBack());

    // Since a moment still kept: what came after it; since one dropped: all that is kept.
    auto since = web->pageNavigationsSince(count - 2);
    // pageNavigationsSince takes a position in the running count. count − 2 gives the last two. 0
    // lies before the kept window and gives everything kept. count itself gives nothing.
    ASSERT_EQ(since.size(), 2u);
    EXPECT_EQ(since[0].url, "http://up.example.com/?" + std::to_string(count - 2));
    EXPECT_EQ(web->pageNavigationsSince(0).size(), kept);
    EXPECT_TRUE(web->pageNavigationsSince(count).empty());
}

// A refused request never starts, never reaches history and records no load event. navigate
// returns the delegate's answer, which is false here.
TEST_F(Web, RefusedNavigationLoadsNothing) {
    delegate->decide = [](const URLRequest&, NavigationType) { return false; };
    web->loadRequest(URLRequest::withString("rssfeed:http%3A%2F%2Ffeed"));
    EXPECT_FALSE(web->navigate("http://example.com/", NavigationType::LinkClicked));
    loop().runUntilIdle();
    EXPECT_EQ(delegate->log, (Log{"should Other rssfeed:http%3A%2F%2Ffeed", "should LinkClicked http://example.com/"}));
    EXPECT_FALSE(web->isLoading());
    EXPECT_TRUE(web->loadHistory().empty());
    EXPECT_TRUE(events("load").empty());
}

// Each case expects exactly three log lines: the question, the start, then finish or fail with the
// engine's code and the requested URL. Failing-host keys match without regard to case. An https
// host with no registered page still loads. Offline mode fails network loads but not about:blank.
// Files outside the app's folders fail for permission, missing files fail as not existing, and ftp
// fails as unsupported.
TEST_F(Web, FailuresCarryTheEngineCode) {
    auto& net = NetworkConditions::current();
    net.failingHosts["Down.Example.com"] = url_error::CannotFindHost;
    net.pages["http://up.example.com/"] = "<p>up</p>";
    struct Case {
        std::string url;
        int code;  // 0: loads
        bool offline;
    };
    std::vector<Case> cases = {
        {"http://down.example.com/x", url_error::CannotFindHost, false},
        {"http://up.example.com/", 0, false},
        {"https://unknown.example.com/", 0, false},
        {"http://up.example.com/", url_error::NotConnectedToInternet, true},
        {fileUrl("www/missing.html"), url_error::FileDoesNotExist, false},
        {"ftp://example.com/file", url_error::UnsupportedURL, false},
        {"about:blank", 0, true},
        {"file:///etc/hostname", url_error::NoPermissionsToReadFile, false},  // outside the app's folders
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // offline is set for every case, so a case that needs to be online never inherits the
        // setting from the one before.
        net.offline = c.offline;
        delegate->log.clear();
        web->loadRequest(URLRequest::withString(c.url));
        loop().runUntilIdle();
        ASSERT_EQ(delegate->log.size(), 3u);
        if (c.code == 0)
            EXPECT_EQ(delegate->log[2], "finish " + c.url);
        else
            EXPECT_EQ(delegate->log[2], "fail " + std::to_string(c.code) + " " + c.url);
    }
    // The last case fails, and a failed load keeps the page shown, so the content is still that of
    // about:blank, which is empty.
    EXPECT_EQ(web->content(), "");  // about:blank
    auto failed = events("load-failed");
    // Five of the eight cases fail. Each load-failed event carries the URL and the numeric code,
    // which is -1003 for the first case, CannotFindHost.
    ASSERT_EQ(failed.size(), 5u);
    EXPECT_EQ(failed[0], "WebView: http://down.example.com/x (-1003)");
}

// A script object belongs to the page shown when it was bound: it is gone as
// soon as the next load starts, not only when that load has ended.
TEST_F(Web, AScriptObjectGoesAsTheNextLoadStarts) {
    // onStart samples hasScriptObject inside the start callback for b, so it sees the state before
    // b finishes. The optional tells "never called" apart from false.
    writeBundleFile("www/a.html", "<p>a</p>");
    writeBundleFile("www/b.html", "<p>b</p>");
    web->loadRequest(URLRequest::withString(fileUrl("www/a.html")));
    loop().runUntilIdle();
    web->setScriptObject("Pay", {{"done", [](const std::optional<std::string>&) {}}});
    std::optional<bool> boundAtStart;
    delegate->onStart = [&](WebView& w) { boundAtStart = w.hasScriptObject("Pay"); };
    web->loadRequest(URLRequest::withString(fileUrl("www/b.html")));
    loop().runUntilIdle();
    EXPECT_EQ(boundAtStart, false);
    EXPECT_FALSE(web->callScriptObject("Pay", "done", std::nullopt));
}

// What a page hands the app (a bridge message, the argument of a call to a
// script object) reaches it cut at the page's text limit, at the start of a
// character, and the record says so; a text within the limit passes whole.
TEST_F(Web, APagesTextsReachTheAppCutAtTheLimitAndTheRecordSaysSo) {
    // With an 8-byte limit, a 10-byte message arrives as its first 8 bytes, a message of exactly 8
    // bytes arrives whole, and nullopt passes as nullopt. A cut event is recorded only when text
    // was actually cut.
    env().settings().set("web.pageTextBytes", "8");
    std::vector<std::optional<std::string>> received;
    auto endpoint = std::make_shared<RecordingEndpoint>();
    web->attachMessageBridge(endpoint);
    web->setScriptObject("PayU",
                         {{"onPayuSuccess", [&](const std::optional<std::string>& a) { received.push_back(a); }}});

    EXPECT_TRUE(web->sendBridgeMessage(std::string("0123456789")));
    EXPECT_TRUE(web->sendBridgeMessage(std::string("01234567")));
    EXPECT_TRUE(web->sendBridgeMessage(std::nullopt));
    // "é" is two bytes: the cut falls before the character it would split.
    EXPECT_TRUE(web->callScriptObject("PayU", "onPayuSuccess", std::string("1234567\xC3\xA9")));
    EXPECT_TRUE(web->callScriptObject("PayU", "onPayuSuccess", std::string("short")));

    EXPECT_EQ(endpoint->messages, (std::vector<std::optional<std::string>>{"01234567", "01234567", std::nullopt}));
    // "1234567é" is nine bytes, and byte 8 is the first byte of é, so only seven bytes arrive.
    // "short" fits and arrives unchanged.
    EXPECT_EQ(received, (std::vector<std::optional<std::string>>{"1234567", "short"}));
    EXPECT_EQ(events("cut"), (Log{"WebView: a bridge message [cut at 8 bytes]",
                                  "WebView: the argument of PayU.onPayuSuccess [cut at 8 bytes]"}));
}

// The bounds' settings are taken within their range: a text limit below a
// byte is one byte, a rate below one message a second is one, and settings
// past any use count as the largest bounds.
TEST_F(Web, TheBoundsOfAPagesTextsKeepToTheirRange) {
    // The byte limit is floored and is at least 1. The rate is kept as given but is at least 1.
    // Values of 1e30 and 1e300 clamp to 2^30 bytes and a million messages a second. A byte setting
    // that is not a number gives 16384, and a negative rate gives 1.
    struct Case {
        const char *bytes, *rate;
        std::size_t limit;
        double perSecond;
    };
    for (const Case& c : {Case{"8.7", "2.5", 8, 2.5}, Case{"0.5", "0.25", 1, 1},
                          Case{"1e30", "1e300", std::size_t{1} << 30, 1e6}, Case{"none", "-3", 16384, 1}}) {
        SCOPED_TRACE(std::string(c.bytes) + " " + c.rate);
        env().settings().set(kPageTextBytesKey, c.bytes);
        env().settings().set(kPageMessagesPerSecondKey, c.rate);
        EXPECT_EQ(pageTextLimit(), c.limit);
        EXPECT_EQ(pageMessageRate(), c.perSecond);
    }
}

// A registered page is served as the body. When the title is read back, its surrounding spaces are
// trimmed and &amp; becomes &.
TEST_F(Web, PagesRegisteredForAnAddressAreServedNeverFetched) {
    NetworkConditions::current().pages["http://site.example/"] = "<title> Site &amp; Co </title>";
    web->loadRequest(URLRequest::withString("http://site.example/"));
    loop().runUntilIdle();
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title"), "Site & Co");
}

// A newer load cuts the older one short: silently while the older one has not
// started; once it has, the older one fails with the cancelled error just after
// the newer one starts (start, start, fail, finish).
TEST_F(Web, NewerLoadCutsTheOlderOneShort) {
    // slow.example is made to time out, so a finish line can only come from fast. In the first
    // part, both loadRequest calls come before any loop turn, so slow is dropped before starting
    // and gets no callback.
    NetworkConditions::current().failingHosts["slow.example"] = url_error::TimedOut;
    web->loadRequest(URLRequest::withString("http://slow.example/"));
    web->loadRequest(URLRequest::withString("http://fast.example/"));
    loop().runUntilIdle();
    EXPECT_EQ(delegate->log, (Log{"should Other http://slow.example/", "should Other http://fast.example/",
                                  "start http://fast.example/", "finish http://fast.example/"}));

    delegate->log.clear();
    // Starting b from inside slow's start callback cuts short a load that has already started. b
    // is asked and started first, then slow fails with -999, then b finishes.
    delegate->onStart = [](WebView& w) {
        if (w.currentUrl() == "http://slow.example/") w.loadRequest(URLRequest::withString("http://b.example/"));
    };
    web->loadRequest(URLRequest::withString("http://slow.example/"));
    loop().runUntilIdle();
    EXPECT_EQ(delegate->log,
              (Log{"should Other http://slow.example/", "start http://slow.example/", "should Other http://b.example/",
                   "start http://b.example/", "fail -999 http://slow.example/", "finish http://b.example/"}));
    // Only the cancelled load that had started counts as a load failure; the silent drop in the
    // first part records none.
    EXPECT_EQ(events("load-failed"), Log{"WebView: http://slow.example/ (-999)"});

    // Stopping silences the load under way.
    delegate->log.clear();
    // stopLoading before any turn removes the pending start and finish. currentUrl stays on the
    // last page that finished, which is b.
    web->loadRequest(URLRequest::withString("http://c.example/"));
    web->stopLoading();
    loop().runUntilIdle();
    EXPECT_EQ(delegate->log, Log{"should Other http://c.example/"});
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(web->currentUrl(), "http://b.example/");

    // Two loads cut short before the one that stays starts: the one that
    // started fails once; the one that never started ends silently.
    delegate->log.clear();
    delegate->onStart = nullptr;
    web->loadRequest(URLRequest::withString("http://d.example/"));
    // Posted after d's start turn is queued, so it runs once d has started. e is replaced by f
    // before e starts, so only d receives the cancellation failure.
    loop().post([this] {  // on the turn after d's start
        web->loadRequest(URLRequest::withString("http://e.example/"));
        web->loadRequest(URLRequest::withString("http://f.example/"));
    });
    loop().runUntilIdle();
    EXPECT_EQ(delegate->log, (Log{"should Other http://d.example/", "start http://d.example/",
                                  "should Other http://e.example/", "should Other http://f.example/",
                                  "start http://f.example/", "fail -999 http://d.example/",
                                  "finish http://f.example/"}));
}

// goBack and goForward ask the delegate with type BackForward and then go through the same start
// and finish turns as any load.
TEST_F(Web, HistoryGoesBackAndForwardAskingTheDelegate) {
    for (const char* u : {"http://a.example/", "http://b.example/", "http://c.example/"}) {
        web->loadRequest(URLRequest::withString(u));
        loop().runUntilIdle();
    }
    EXPECT_TRUE(web->canGoBack());
    EXPECT_FALSE(web->canGoForward());
    delegate->log.clear();
    web->goBack();
    loop().runUntilIdle();
    EXPECT_EQ(delegate->log,
              (Log{"should BackForward http://b.example/", "start http://b.example/", "finish http://b.example/"}));
    web->goBack();
    loop().runUntilIdle();
    EXPECT_EQ(web->currentUrl(), "http://a.example/");
    EXPECT_FALSE(web->canGoBack());
    EXPECT_TRUE(web->canGoForward());
    web->goForward();
    loop().runUntilIdle();
    EXPECT_EQ(web->currentUrl(), "http://b.example/");

    // A new page drops the forward list.
    web->navigate("http://d.example/", NavigationType::LinkClicked);
    loop().runUntilIdle();
    EXPECT_FALSE(web->canGoForward());

    // reload asks the delegate with type Reload about the current URL.
    delegate->log.clear();
    web->reload();
    loop().runUntilIdle();
    EXPECT_EQ(delegate->log.front(), "should Reload http://d.example/");
    EXPECT_EQ(web->currentUrl(), "http://d.example/");

    // A refused step back leaves everything as it was.
    delegate->decide = [](const URLRequest&, NavigationType t) { return t != NavigationType::BackForward; };
    web->goBack();
    loop().runUntilIdle();
    EXPECT_EQ(web->currentUrl(), "http://d.example/");
    EXPECT_TRUE(web->canGoBack());
}

// Going offline makes b fail. currentUrl stays at a, and the failed URL is not added to history,
// so there is nothing to go back to.
TEST_F(Web, FailedLoadKeepsThePageShown) {
    web->loadRequest(URLRequest::withString("http://a.example/"));
    loop().runUntilIdle();
    NetworkConditions::current().offline = true;
    web->loadRequest(URLRequest::withString("http://b.example/"));
    loop().runUntilIdle();
    EXPECT_EQ(web->currentUrl(), "http://a.example/");
    EXPECT_FALSE(web->canGoBack());
}

// An empty request and an empty URL string each draw a question. Only one start and one finish
// follow, because the second load replaced the first before it started. loadHTMLString reports its
// base URL as the page's URL.
TEST_F(Web, EmptyRequestAndHtmlStringsLoad) {
    web->loadRequest(URLRequest::empty());
    web->loadRequest(URLRequest::withString(""));
    loop().runUntilIdle();
    EXPECT_EQ(delegate->log, (Log{"should Other ", "should Other ", "start ", "finish "}));
    delegate->log.clear();
    web->loadHTMLString("<title>Inline</title>", platform::Url::parse("http://base.example/"));
    loop().runUntilIdle();
    EXPECT_EQ(delegate->log.back(), "finish http://base.example/");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title;"), "Inline");
}

// Releasing the view before the loop runs drops its queued start and finish, so only the question
// asked inside loadRequest is logged.
TEST_F(Web, DestroyedWebViewReportsNothing) {
    web->loadRequest(URLRequest::withString("http://a.example/"));
    web.reset();
    loop().runUntilIdle();
    EXPECT_EQ(delegate->log.size(), 1u);  // only the question
}

// ScriptResponder answers a registered script exactly and offers every other script to its
// handlers. A script nobody answers returns an empty string. Every script is recorded, and script
// events are tagged with the view's identifier, or with WebView when none is set. A script run in
// the view identified as page is also recorded as a call event.
TEST_F(Web, ScriptsAreRecordedAndAnswered) {
    web->setIdentifier("aWebView");
    auto& responder = ScriptResponder::current();
    responder.answer("window.answer()", "42");
    responder.addHandler([](WebView&, const std::string& s) -> std::optional<std::string> {
        if (s.rfind("echo:", 0) == 0) return s.substr(5);
        return std::nullopt;
    });
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("window.answer()"), "42");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("echo:hi"), "hi");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("snapperClose()"), "");
    EXPECT_EQ(web->evaluatedScripts(), (Log{"window.answer()", "echo:hi", "snapperClose()"}));
    EXPECT_EQ(events("script").front(), "aWebView: window.answer()");

    auto page = std::make_shared<WebView>();
    page->setIdentifier("page");
    page->stringByEvaluatingJavaScriptFromString("callOnOrientation()");
    EXPECT_EQ(events("call"), Log{"callOnOrientation()"});
    WebView plain;
    plain.stringByEvaluatingJavaScriptFromString("x()");
    EXPECT_EQ(events("script").back(), "WebView: x()");
}

// makeEnvironment rebuilds the environment for each device name, and a view created afterwards
// reports that device's user agent string.
TEST_F(Web, UserAgentFollowsTheDevice) {
    struct Case {
        const char* device;
        const char* agent;
    };
    for (const Case& c : {
             Case{"iphone6",
                  "Mozilla/5.0 (iPhone; CPU iPhone OS 8_4 like Mac OS X) AppleWebKit/600.1.4 "
                  "(KHTML, like Gecko) Mobile/12H143"},
             Case{"ipad",
                  "Mozilla/5.0 (iPad; CPU OS 8_4 like Mac OS X) AppleWebKit/600.1.4 "
                  "(KHTML, like Gecko) Mobile/12H143"},
             Case{"iphone4",
                  "Mozilla/5.0 (iPhone; CPU iPhone OS 7_1 like Mac OS X) AppleWebKit/537.51.2 "
                  "(KHTML, like Gecko) Mobile/11D167"},
         }) {
        SCOPED_TRACE(c.device);
        web.reset();
        makeEnvironment(c.device);
        WebView throwaway;
        EXPECT_EQ(throwaway.stringByEvaluatingJavaScriptFromString("navigator.userAgent"), c.agent);
    }
}

// The setting "web.engine" chooses the engine new web views run on by its
// name, the name the host's --engine takes; no setting, or a name no engine
// has, leaves the recording engine.
TEST_F(Web, TheSettingChoosesTheEngineByItsName) {
    // Without a setting, the recording engine is chosen, and it does not run pages. Names match
    // exactly, so a different case or a trailing space finds no engine, and the setting then falls
    // back to the recording engine. chooseWebEngine sets the choice in the given settings, which
    // chosenWebEngine reflects. webEngineNames joins the known names into one phrase.
    EXPECT_EQ(chosenWebEngine(), WebEngineKind::Recording);
    EXPECT_FALSE(web->engine()->runsPages());
    struct Case {
        const char* name;
        std::optional<WebEngineKind> engine;
    };
    for (const Case& c : {
             Case{"recording", WebEngineKind::Recording},
             Case{"webkit", WebEngineKind::Live},
             Case{"WebKit", std::nullopt},
             Case{"webkit ", std::nullopt},
             Case{"gecko", std::nullopt},
             Case{"", std::nullopt},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(webEngineNamed(c.name), c.engine);
        env().settings().set(kWebEngineSetting, c.name);
        EXPECT_EQ(chosenWebEngine(), c.engine.value_or(WebEngineKind::Recording));
    }
    for (WebEngineKind kind : {WebEngineKind::Live, WebEngineKind::Recording}) {
        chooseWebEngine(env().settings(), kind);
        EXPECT_EQ(chosenWebEngine(), kind);
    }
    EXPECT_EQ(webEngineNames(), "recording or webkit");
}
