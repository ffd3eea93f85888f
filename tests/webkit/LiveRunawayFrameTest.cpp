// An outside frame in one of the app's pages cannot take the page from the
// app on the live engine. A frame whose work never ends in a form the script
// limit cannot stop (a function that awaits in an endless loop, timers queued
// that each run to the limit) holds the page's process: the app's call that
// meets it is made in the page loaded again, the page comes back without its
// outside frames (the frame cannot come back and do it again), and a page
// that then hangs by itself is loaded again without its scripts, its text and
// links still there: the app's page is never left without a page.
//
// The hangs here are ones no speed can mistake (the frame's work never ends).
// Where the page is loaded again, everything that must answer has a script
// limit of 3 s, as the hang tests give it. Where the limit must stop a
// frame's script before the app's wait for its own call ends, the limit is
// short (kStoppingScriptLimit), as the tests of a stopped script have it: the limit counts
// the time a script has the processor, which a busy machine gives slowly,
// and the app waits a second past the limit in real time.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LiveEngineTest.h"
#include "platform/ui/LiveWebEngine.h"
#include "platform/ui/WebView.h"
#include "support/LoopbackServer.h"

namespace tovimar::test {
namespace {

using namespace platform::ui;
using Texts = std::vector<std::string>;

// On the real clock: the frame's page comes from a server in its own time.
class LiveRunawayFrame : public LiveEngineTest {
protected:
    LiveRunawayFrame() : LiveEngineTest(platform::RunLoop::ClockKind::Real) { setLimit(kRoomyScriptLimit); }
    // The script limit of the views made from now on.
    void setLimit(const char* seconds) { scratch.env().settings().set(kScriptTimeoutKey, seconds); }

    // The app's page: a text the user typed, its own function the app calls
    // (each call kept in `calls`), a function that keeps its process busy for
    // good (awaiting in an endless loop), and an outside frame that, when the
    // page passes it the word, starts `runaway` from a timer of its own, once
    // it has told the server (the test hears it there, not from the page).
    // `pageScript` runs in the page first.
    std::string showPageWithFrame(const std::string& runaway, const std::string& pageScript = "") {
        outside.reply("/frame", htmlReply("<script>function started() { var x = new XMLHttpRequest(); x.open('GET', '" +
                                          outside.url("/started") +
                                          "', false); x.send(); }"
                                          "function runaway() { " +
                                          runaway +
                                          " }"
                                          "window.addEventListener('message', function () { setTimeout(runaway, 0); });"
                                          "top.postMessage('ready', '*');</script>"));
        const std::string url = writePage(
            "www/index.html",
            "<p id='text'>the app's page</p><a id='on' href='next.html'>on</a><input id='typed'>"
            "<script>" +
                pageScript +
                "var calls = [], ready = false;"
                "function called(what) { calls.push(what); return calls.length; }" +
                hangForGoodDefinition(outside) +
                "window.addEventListener('message', function (e) { ready = e.data === 'ready'; });</script>"
                "<iframe src='" +
                outside.url("/frame") + "'></iframe>");
        web = std::make_shared<WebView>(Rect(0, 0, 320, 480));
        EXPECT_TRUE(load(*web, url));
        EXPECT_TRUE(waitFor([&] { return web->runPageScript("ready").value == "true"; }));
        settle();
        return url;
    }
    // The page passes the frame the word, and the frame has started.
    void startTheFrame() {
        const std::size_t before = outside.requestsTo("/started").size();
        web->runPageScript("frames[0].postMessage('go', '*')");
        ASSERT_TRUE(waitFor([&] { return outside.requestsTo("/started").size() > before; }));
    }
    // Waits until the view has loaded the page again (or given up on it).
    void waitForThePageAgain() {
        ASSERT_TRUE(waitFor([&] { return !web->isLoading() && !webEnginesBusy(); }));
        settle();
    }

    LoopbackServer outside;
    std::shared_ptr<WebView> web;
};

// Whatever form the frame's work takes, it is stopped, the app's call reaches
// the page, and the frame is gone from it: taken out at once when the script
// limit stopped a script of its (the page and what the user typed stay), or,
// when the limit cannot stop it, left out of the page loaded again. Each form
// in an app of its own, with its own limit.
struct RunawayForm {
    const char* name;
    const char* runaway;
    bool loadedAgain;  // the limit cannot stop it: the page is loaded again
    const char* limit;
};

class ARunawayFrame : public LiveRunawayFrame, public ::testing::WithParamInterface<RunawayForm> {};

TEST_P(ARunawayFrame, IsStoppedAndTheAppsCallReachesThePage) {
    const RunawayForm& c = GetParam();
    setLimit(c.limit);
    const std::string limit = std::string(c.limit) + " s (web.scriptTimeoutSeconds)";
    const std::string url = showPageWithFrame(c.runaway);
    const std::size_t fetched = outside.requestsTo("/frame").size();
    scratch.env().recorder().clear();
    ASSERT_EQ(web->stringByEvaluatingJavaScriptFromString("called('before')"), "1");
    web->runPageScript("document.getElementById('typed').value = 'typed'");
    startTheFrame();

    web->stringByEvaluatingJavaScriptFromString("called('during')");
    waitForThePageAgain();
    EXPECT_EQ(events("script-error"), Texts{});
    EXPECT_EQ(web->currentUrl(), url);
    EXPECT_FALSE(web->pageEnded());
    // Without the frame: it was not fetched again, and the page answers the app.
    EXPECT_EQ(web->runPageScript("document.querySelectorAll('iframe').length").value, "0");
    EXPECT_EQ(outside.requestsTo("/frame").size(), fetched);
    EXPECT_EQ(web->runPageScript("document.getElementById('text').textContent").value, "the app's page");
    // A script the limit stops is stopped once it has had the processor for the
    // limit, which a busy machine gives it late, while the app's call waits in
    // real time: the call that met it may have found the page not answering in
    // time, which is then loaded again without the frame, the call made there.
    if (!c.loadedAgain && !events("page-end").empty()) {
        EXPECT_EQ(events("page-end"), Texts{"WebView: the page did not answer within " + limit +
                                            "; its process was ended and the page is loaded again"});
        EXPECT_EQ(web->runPageScript("calls.join(' ')").value, "during");
    } else if (c.loadedAgain) {
        // The app's call was made in the page loaded again.
        EXPECT_EQ(events("page-end"), Texts{"WebView: the page did not answer within " + limit +
                                            "; its process was ended and the page is loaded again"});
        EXPECT_EQ(web->runPageScript("calls.join(' ')").value, "during");
    } else {
        // The frame was taken out: the page stayed as it was, with what the user typed.
        EXPECT_EQ(events("frame-end"), Texts{"WebView: " + outside.url("/frame") + " ran a script past " + limit +
                                             " and was taken out of the page"});
        EXPECT_EQ(events("page-end"), Texts{});
        EXPECT_EQ(web->runPageScript("calls.join(' ')").value, "before during");
        EXPECT_EQ(web->runPageScript("document.getElementById('typed').value").value, "typed");
    }
    EXPECT_NE(web->stringByEvaluatingJavaScriptFromString("called('after')"), "");
}

INSTANTIATE_TEST_SUITE_P(
    EveryForm, ARunawayFrame,
    ::testing::Values(RunawayForm{"AFunctionThatAwaitsInAnEndlessLoop",
                                  "started(); (async function f() { for (;;) await 0; })();", true,
                                  kRoomyScriptLimit},
                      RunawayForm{"EightTimersThatEachRunToTheLimit",
                                  "for (var k = 0; k < 8; ++k) setTimeout(function () { if (k) started(); for (;;) {} "
                                  "}, 0);",
                                  false, kStoppingScriptLimit}),
    [](const ::testing::TestParamInfo<RunawayForm>& info) { return std::string(info.param.name); });

// The page's own scripts cannot keep a runaway frame in it: a page that has
// replaced the functions a script would find the frame's element with and
// take it out by still has the frame taken out.
TEST_F(LiveRunawayFrame, APageThatReplacesTheDomsFunctionsStillHasItsRunawayFrameTakenOut) {
    setLimit(kStoppingScriptLimit);
    showPageWithFrame(
        "for (var k = 0; k < 8; ++k) setTimeout(function () { if (k) started(); for (;;) {} }, 0);",
        "Document.prototype.querySelectorAll = Element.prototype.querySelectorAll = function () { return []; };"
        "Document.prototype.querySelector = Element.prototype.querySelector = function () { return null; };"
        "Element.prototype.remove = function () {};"
        "Node.prototype.removeChild = function (child) { return child; };");
    scratch.env().recorder().clear();
    web->runPageScript("document.getElementById('typed').value = 'typed'");
    startTheFrame();

    // No call of the app's waits on the frame meanwhile: however busy the machine,
    // the limit stops the frame's script, and the frame is taken out.
    ASSERT_TRUE(waitFor([&] { return !events("frame-end").empty(); }));
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("called('after')"), "1");
    waitForThePageAgain();
    EXPECT_EQ(events("frame-end"), Texts{"WebView: " + outside.url("/frame") + " ran a script past " +
                                         kStoppingScriptLimit +
                                         " s (web.scriptTimeoutSeconds) and was taken out of the page"});
    EXPECT_EQ(events("page-end"), Texts{});
    EXPECT_EQ(web->runPageScript("frames.length").value, "0");
    EXPECT_EQ(web->runPageScript("document.getElementById('typed').value").value, "typed");
}

// A runaway frame that holds the app's start page before its first load has
// ended (a picture of the page's that has not come yet): the page's process
// answers nothing, and the load cannot end.
class AFrameThatHoldsTheFirstLoad : public LiveRunawayFrame {
protected:
    // Starts the load of the page, whose outside frame holds its process for good
    // once `when` (a promise of the frame's) is settled, and returns its address.
    // (The frame tells the server it starts in a request that holds its process
    // until the answer, after which it loops at once: once the server has the
    // request, the page can answer nothing more.)
    std::string loadThePage(const std::string& when) {
        outside.reply("/frame", htmlReply("<script>" + when + ".then(function () { try { " +
                                          synchronousRequest(outside, "/started") +
                                          " } catch (e) {} (async function f() { for (;;) await 0; })(); });</script>"));
        const std::string url =
            writePage("www/index.html", "<p id='text'>the app's page</p><script>var calls = [];"
                                        "function called(what) { calls.push(what); return calls.length; }"
                                        "</script><img src='" +
                                            outside.url("/picture") + "'><iframe src='" + outside.url("/frame") +
                                            "'></iframe>");
        web = std::make_shared<WebView>(Rect(0, 0, 320, 480));
        web->loadRequest(URLRequest::withString(url));
        return url;
    }
    // Starts the load of the page, its picture held, and returns its address once the frame holds its process.
    std::string startThePage() {
        outside.hold("/picture");
        const std::string url = loadThePage("Promise.resolve()");
        EXPECT_TRUE(waitFor([&] { return outside.requestsTo("/started").size() == 1; })) << "the frame runs";
        EXPECT_TRUE(web->isLoading());
        scratch.env().recorder().clear();
        return url;
    }
    // The page loaded again without the frame, as after its load (the record's
    // page-end line `ended`), and answers: the main screen is never left without a page.
    void expectThePageLoadedAgainWithoutTheFrame(const std::string& url, const char* ended = kHungPageLoadedAgain) {
        EXPECT_EQ(events("page-end"), Texts{ended});
        EXPECT_EQ(web->currentUrl(), url);
        EXPECT_FALSE(web->pageEnded());
        EXPECT_EQ(web->runPageScript("document.getElementById('text').textContent").value, "the app's page");
        EXPECT_EQ(web->runPageScript("document.querySelectorAll('iframe').length").value, "0");
    }
};

// Met by the app's call that waits for the page's answer.
TEST_F(AFrameThatHoldsTheFirstLoad, LeavesThePageLoadedAgainAtTheAppsCall) {
    const std::string url = startThePage();
    EXPECT_NE(web->runPageScript("called('during')").error, std::nullopt);
    outside.release("/picture");
    waitForThePageAgain();
    expectThePageLoadedAgainWithoutTheFrame(url);
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("called('after')"), "1");
}

// Met by the app's calls made as the app makes them before its first page
// exists: held for the first load's end, which the frame's hold would keep
// from coming for good. The page is asked for nothing within the first call's
// wait, found not answering, and loaded again without the frame; the calls
// are made there.
TEST_F(AFrameThatHoldsTheFirstLoad, LeavesThePageLoadedAgainAtTheAppsCallsHeldForIt) {
    const std::string url = startThePage();
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("called('during')"), "");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("called('then')"), "");
    outside.release("/picture");
    waitForThePageAgain();
    expectThePageLoadedAgainWithoutTheFrame(url);
    EXPECT_EQ(web->runPageScript("calls.join(' ')").value, "during then");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("called('after')"), "3");
}

// Met by no call of the app's: the frame holds the process only after the
// app's call held for the load asked the page and had its answer, and the app
// calls no more. The engine, which watches the load under way, finds the page
// not answering and loads it again without the frame; the call is made there.
TEST_F(AFrameThatHoldsTheFirstLoad, LeavesThePageLoadedAgainThoughItHoldsItOnlyAfterTheAppsCallAsked) {
    outside.holdFirst("/picture", 1);
    outside.hold("/wait");
    // (The frame starts once the server answers `/wait`.)
    const std::string url = loadThePage("fetch('/wait')");
    ASSERT_TRUE(waitFor([&] { return outside.heldCount("/wait") == 1; })) << "the frame waits";
    // The page answers, its load still under way (the picture held): the call is held and asks it.
    ASSERT_EQ(web->runPageScript("calls.length").value, "0");
    ASSERT_TRUE(web->isLoading());
    scratch.env().recorder().clear();
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("called('during')"), "");
    EXPECT_EQ(events("page-end"), Texts{});

    outside.release("/wait");
    waitForThePageAgain();
    expectThePageLoadedAgainWithoutTheFrame(url, kHeldLoadLoadedAgain);
    EXPECT_EQ(outside.requestsTo("/started").size(), 1u);
    EXPECT_EQ(web->runPageScript("calls.join(' ')").value, "during");
}

// Met by no call of the app's at all: the page would never show as loaded. The
// engine ends the process once it has not answered within the script limit and
// five seconds while the load is under way, and the page is loaded again
// without the frame, as after a hang the app's call met.
TEST_F(AFrameThatHoldsTheFirstLoad, LeavesThePageLoadedAgainWithNoCallOfTheApps) {
    const std::string url = startThePage();
    if (HasFailure()) return;
    outside.release("/picture");
    waitForThePageAgain();
    expectThePageLoadedAgainWithoutTheFrame(url, kHeldLoadLoadedAgain);
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("called('after')"), "1");
}

// A page that hangs again by itself before the app's next load is loaded again
// without its scripts: the user still has its text and its links, and the
// app's calls answer at once (its functions are gone with its scripts). The
// app's next load of its own shows the page whole again.
TEST_F(LiveRunawayFrame, APageThatHangsAgainIsLoadedAgainWithoutItsScriptsAndTheAppsNextLoadIsWhole) {
    const std::string url = showPageWithFrame("started(); (async function f() { for (;;) await 0; })();");
    startTheFrame();
    web->stringByEvaluatingJavaScriptFromString("called('during')");
    waitForThePageAgain();
    ASSERT_EQ(web->runPageScript("calls.join(' ')").value, "during");

    // Now the page itself hangs, once more.
    scratch.env().recorder().clear();
    hangForGood(*web, outside);
    web->stringByEvaluatingJavaScriptFromString("called('again')");
    waitForThePageAgain();
    EXPECT_EQ(events("page-end"),
              Texts{"WebView: the page did not answer within 3 s (web.scriptTimeoutSeconds) again; its process was "
                    "ended and the page is loaded again without its scripts"});
    EXPECT_EQ(web->currentUrl(), url);
    EXPECT_FALSE(web->pageEnded());
    EXPECT_EQ(web->runPageScript("document.getElementById('text').textContent").value, "the app's page");
    EXPECT_EQ(web->runPageScript("typeof called").value, "undefined");
    // The app's call reached the page, which has no such function any more: an error at once, no wait.
    const Texts errors = events("script-error");
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                            [](const std::string& e) { return e.starts_with("WebView: called('again'): "); }),
              1)
        << ::testing::PrintToString(errors);
    // Its links still lead on.
    EXPECT_TRUE(web->clickElement("#on"));

    // The app's own load of the page: whole again, its scripts and its frame.
    ASSERT_TRUE(load(*web, url));
    ASSERT_TRUE(waitFor([&] { return web->runPageScript("ready").value == "true"; }));
    EXPECT_EQ(web->runPageScript("typeof called").value, "function");
}

}  // namespace
}  // namespace tovimar::test
