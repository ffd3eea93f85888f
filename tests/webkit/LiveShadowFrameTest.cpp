// Every frame of a page is found where the live engine takes a frame out: a
// frame inside a shadow root (open or closed) or inside another frame is taken
// out when the script limit stops a script of its, and a page loaded again
// without its outside frames goes without those too. The engine knows each
// frame's element wherever the page put it; no walk of the page's documents,
// which a closed shadow root hides from, decides it.
//
// As in the runaway frame tests: a script the limit must stop gets a short
// limit (kStoppingScriptLimit); where the page is loaded again, what must answer has 3 s.

#include <memory>
#include <ostream>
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

// Where the page puts the outside frame.
struct Placement {
    const char* name;
    const char* mode;   // the shadow root's: "open", "closed"
    bool inAFrame;      // the frame that runs away sits inside another outside frame
};
void PrintTo(const Placement& where, std::ostream* out) { *out << where.name; }

class LiveShadowFrame : public LiveEngineTest, public ::testing::WithParamInterface<Placement> {
protected:
    LiveShadowFrame() : LiveEngineTest(platform::RunLoop::ClockKind::Real) {}

    // The app's page: a text the user typed, its own function the app calls,
    // and a shadow root of `mode` holding the outside frame (in another
    // outside frame when `inAFrame`), which runs `work` from a timer once the
    // page passes it the word; it tells the server when its script runs.
    std::string showPage(const Placement& where, const std::string& work) {
        outside.reply("/frame", htmlReply("<script>fetch('/ran');"
                                          "window.addEventListener('message', function (e) {"
                                          " if (e.data === 'go') setTimeout(function () { " +
                                          work +
                                          " }, 0); else for (var i = 0; i < frames.length; ++i)"
                                          " frames[i].postMessage(e.data, '*'); });</script>"));
        outside.reply("/outer", htmlReply("<script>window.addEventListener('message', function (e) {"
                                          " frames[0].postMessage(e.data, '*'); });</script>"
                                          "<iframe src='/frame'></iframe>"));
        const std::string frame = outside.url(where.inAFrame ? "/outer" : "/frame");
        const std::string url = writePage(
            "www/index.html",
            std::string("<p id='text'>the app's page</p><input id='typed'><div id='host'></div><script>"
                        "var calls = [];"
                        "function called(what) { calls.push(what); return calls.length; }"
                        "var root = document.getElementById('host').attachShadow({mode: '") +
                where.mode +
                "'});"
                "root.innerHTML = \"<span><iframe src='" +
                frame +
                "'></iframe></span>\";"
                "function pass(word) { var f = root.querySelector('iframe');"
                " if (f) f.contentWindow.postMessage(word, '*'); }</script>");
        web = std::make_shared<WebView>(Rect(0, 0, 320, 480));
        EXPECT_TRUE(load(*web, url));
        EXPECT_TRUE(waitFor([&] { return outside.requestsTo("/ran").size() == 1; }));
        settle();
        return url;
    }
    void setLimit(const char* seconds) { scratch.env().settings().set(kScriptTimeoutKey, seconds); }
    // The page passes the frame the word; the frame has started its work once the server hears `/working`.
    void startTheFrame() {
        const std::size_t before = outside.requestsTo("/working").size();
        web->runPageScript("pass('go')");
        ASSERT_TRUE(waitFor([&] { return outside.requestsTo("/working").size() > before; }));
    }

    LoopbackServer outside;
    std::shared_ptr<WebView> web;
};

// A frame whose script the limit stops is taken out at once, wherever the page
// put it: the page stays as it was, and answers. (No call of the app's waits on
// the frame meanwhile: however busy the machine, the limit stops the frame's
// script, which has the processor to itself.)
TEST_P(LiveShadowFrame, AFrameTheLimitStopsIsTakenOutWhereverItSits) {
    setLimit(kStoppingScriptLimit);
    const std::string url = showPage(GetParam(), "fetch('/working'); for (;;) {}");
    web->runPageScript("document.getElementById('typed').value = 'typed'");
    scratch.env().recorder().clear();
    ASSERT_EQ(web->stringByEvaluatingJavaScriptFromString("called('before')"), "1");
    startTheFrame();
    ASSERT_TRUE(waitFor([&] { return !events("frame-end").empty(); }));
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("called('after')"), "2");
    settle();
    EXPECT_EQ(events("frame-end"), Texts{"WebView: " + outside.url("/frame") +
                                         " ran a script past " + kStoppingScriptLimit +
                                         " s (web.scriptTimeoutSeconds) and was taken out of the page"});
    EXPECT_EQ(events("page-end"), Texts{});
    EXPECT_EQ(web->currentUrl(), url);
    EXPECT_EQ(web->runPageScript("document.getElementById('typed').value").value, "typed");
    EXPECT_EQ(web->runPageScript("calls.join(' ')").value, "before after");
}

// The app's call that meets such a frame, wherever it sits, reaches the page:
// the frame is taken out and the call made in the page as it was, or, where
// the limit stopped the frame's script later than the call's wait (a busy
// machine gives it the processor slowly), the page is loaded again without
// the frame and the call made there. Either way the frame is gone and the
// page answers.
TEST_P(LiveShadowFrame, TheAppsCallThatMeetsTheFrameReachesThePage) {
    setLimit(kStoppingScriptLimit);
    const std::string url = showPage(GetParam(), "fetch('/working'); for (;;) {}");
    scratch.env().recorder().clear();
    ASSERT_EQ(web->stringByEvaluatingJavaScriptFromString("called('before')"), "1");
    startTheFrame();
    web->stringByEvaluatingJavaScriptFromString("called('during')");
    ASSERT_TRUE(waitFor([&] {
        return (!events("frame-end").empty() || !events("page-end").empty()) && !web->isLoading() && !webEnginesBusy();
    }));
    settle();
    EXPECT_EQ(web->currentUrl(), url);
    EXPECT_FALSE(web->pageEnded());
    if (events("page-end").empty()) {
        EXPECT_EQ(events("frame-end"), Texts{"WebView: " + outside.url("/frame") + " ran a script past " +
                                             kStoppingScriptLimit +
                                             " s (web.scriptTimeoutSeconds) and was taken out of the page"});
        EXPECT_EQ(web->runPageScript("calls.join(' ')").value, "before during");
    } else {
        EXPECT_EQ(web->runPageScript("root.querySelector('iframe') === null").value, "true");
        EXPECT_EQ(events("page-end"), Texts{"WebView: the page did not answer within " +
                                            std::string(kStoppingScriptLimit) +
                                            " s (web.scriptTimeoutSeconds); its process was ended and the page is "
                                            "loaded again"});
        EXPECT_EQ(web->runPageScript("calls.join(' ')").value, "during");
    }
    EXPECT_NE(web->stringByEvaluatingJavaScriptFromString("called('after')"), "");
}

// A frame that holds the page's process in a way the limit cannot stop ends
// the page's process; the page loaded again goes without it, wherever the
// page puts it again: its script does not run again, and the page answers.
TEST_P(LiveShadowFrame, APageLoadedAgainGoesWithoutTheFrameWhereverItSits) {
    setLimit(kRoomyScriptLimit);
    const std::string url =
        showPage(GetParam(), "fetch('/working'); (async function f() { for (;;) await 0; })();");
    scratch.env().recorder().clear();
    startTheFrame();
    web->stringByEvaluatingJavaScriptFromString("called('during')");
    ASSERT_TRUE(waitFor([&] { return !events("page-end").empty() && !web->isLoading() && !webEnginesBusy(); }));
    settle();
    EXPECT_EQ(events("page-end"), Texts{kHungPageLoadedAgain});
    EXPECT_EQ(web->currentUrl(), url);
    EXPECT_FALSE(web->pageEnded());
    EXPECT_EQ(web->runPageScript("calls.join(' ')").value, "during");
    EXPECT_EQ(outside.requestsTo("/ran").size(), 1u);
    // The page goes on: the app's calls answer, and the frame cannot be started again.
    web->runPageScript("pass('go')");
    settle();
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("called('after')"), "2");
    EXPECT_EQ(events("page-end").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Placements, LiveShadowFrame,
                         ::testing::Values(Placement{"AnOpenShadowRoot", "open", false},
                                           Placement{"AClosedShadowRoot", "closed", false},
                                           Placement{"AFrameInAClosedShadowRoot", "closed", true}),
                         [](const ::testing::TestParamInfo<Placement>& info) { return info.param.name; });

}  // namespace
}  // namespace tovimar::test
