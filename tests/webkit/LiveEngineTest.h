#pragma once
// A test of the live web engine in a scratch app environment: it needs a
// display (VirtualDisplay starts one when the session has none), chooses the
// live engine before any view is made, writes pages into the bundle and waits
// for the engine, in real time and 20 s at most, as its work ends off the
// run loop.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VirtualDisplay.h"
#include "platform/core/Recorder.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/net/Url.h"
#include "platform/ui/LiveWebEngine.h"
#include "platform/ui/WebView.h"
#include "support/LoopbackServer.h"
#include "support/ScratchEnvironment.h"
#include "support/TempFiles.h"

namespace tovimar::test {

// The script limits (web.scriptTimeoutSeconds) the live tests give so that
// they hold on a busy machine. Where a page must answer (the app's calls, a
// page loaded again), it has room: 3 s. Where the limit must stop a script
// before the app's wait for its own call ends (a moment past the limit, in
// real time), it is short: 0.1 s, the least the setting takes, which the
// script reaches on a small share of a busy machine (the limit counts the
// time it has the processor, the app's wait real time).
inline constexpr const char* kRoomyScriptLimit = "3";
inline constexpr const char* kStoppingScriptLimit = "0.1";
// The record's page-end line of the main web view whose page did not answer
// within the roomy limit, ended and loaded again.
inline constexpr const char* kHungPageLoadedAgain =
    "WebView: the page did not answer within 3 s (web.scriptTimeoutSeconds); its process was ended and the page is "
    "loaded again";

// The same of a page whose process answered nothing while its load was under
// way (no call of the app's met it), ended by the engine and loaded again.
inline constexpr const char* kHeldLoadLoadedAgain =
    "WebView: the page did not answer within 3 s (web.scriptTimeoutSeconds) as it loaded; its process was ended and "
    "the page is loaded again";

// A script that asks `server` for `path` synchronously: the page's process
// waits for the answer (a fresh address each time, so none is cached).
inline std::string synchronousRequest(const LoopbackServer& server, const std::string& path) {
    return "var x = new XMLHttpRequest(); x.open('GET', '" + server.url(path) + "?' + Math.random(), false); x.send();";
}

// Waits until what a page that should have stopped sent before it stopped has
// come: until `clock` (what a page that runs on has told) counts five more
// with no change of `work` (what the stopped page has told) in between, within
// `seconds` (a page still running, which tells more often, never lets it end).
inline void waitForTheLastOfAStoppedPage(platform::RunLoop& loop, const std::function<std::size_t()>& work,
                                         const std::function<std::size_t()>& clock, double seconds = 10) {
    std::size_t worked = work(), ticks = clock();
    loop.runUntil(
        [&] {
            if (work() != worked) worked = work(), ticks = clock();
            return clock() >= ticks + 5;
        },
        seconds);
}

class LiveEngineTest : public ::testing::Test {
protected:
    explicit LiveEngineTest(platform::RunLoop::ClockKind clock = platform::RunLoop::ClockKind::Virtual)
        : scratch(clock) {}

    void SetUp() override {
        std::string why;
        ASSERT_TRUE(haveDisplay(&why)) << why;
        platform::ui::chooseWebEngine(scratch.env().settings(), platform::ui::WebEngineKind::Live);
    }

    // Waits until `done` holds; false when it did not within the limit.
    bool waitFor(const std::function<bool()>& done) { return scratch.loop().runUntil(done, kLiveWaitSeconds); }
    // Waits until the engine has nothing under way and the run loop nothing due.
    void settle() {
        scratch.loop().runUntil([] { return !platform::ui::webEnginesBusy(); }, kLiveWaitSeconds);
        scratch.loop().runUntilIdle();
    }
    // Loads `url` into `view` and waits until the load has ended (shown or failed).
    bool load(platform::ui::WebView& view, const std::string& url) {
        view.loadRequest(platform::ui::URLRequest::withString(url));
        return waitFor([&] { return !view.isLoading(); });
    }
    // Sends a checkout's form (a payment of 12.50) to `url` in `view`, as the
    // app does, and waits until its answer has loaded and the engine settled.
    bool postPayment(platform::ui::WebView& view, const std::string& url) {
        platform::ui::URLRequest payment = platform::ui::URLRequest::withString(url);
        payment.method = "POST";
        payment.body = "amount=12.50";
        payment.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
        view.loadRequest(payment);
        const bool loaded = waitFor([&] { return !view.isLoading(); });
        settle();
        return loaded;
    }

    std::string bundleUrl(const std::string& relative) {
        return platform::Url::fileUrl((scratch.bundle() / relative).string()).absoluteString();
    }
    // Writes a page of the bundle and gives its address.
    std::string writePage(const std::string& relative, const std::string& html) {
        writeFile(scratch.bundle() / relative, html);
        return bundleUrl(relative);
    }
    std::vector<std::string> events(const std::string& kind) { return scratch.env().recorder().texts(kind); }

    // A page's function `hang()`: from the page's own timer, it tells
    // `server` that it hangs (a synchronous request to `/hanging`), then
    // holds the page's process in a way no script limit stops (awaiting in
    // an endless loop). The answer does not matter (a page of another origin
    // may not read it).
    static std::string hangForGoodDefinition(const LoopbackServer& server) {
        return "function hang() { setTimeout(function () { try { " + synchronousRequest(server, "/hanging") +
               " } catch (e) {} (async function f() { for (;;) await 0; })(); }, 0); }";
    }
    // Calls the page's `hang()` (hangForGoodDefinition) and returns once the
    // page hangs, so that the app's next call cannot come before the hang (on
    // a busy machine the page's timer may otherwise run after it). The wait is
    // the server's: the run loop's would wait for the busy page's events.
    void hangForGood(platform::ui::WebView& view, const LoopbackServer& server) {
        const std::size_t before = server.requestsTo("/hanging").size();
        view.runPageScript("hang()");
        ASSERT_TRUE(server.waitForRequestsTo("/hanging", before + 1, kLiveWaitSeconds)) << "the page's hang() began";
    }

    ScratchEnvironment scratch;
};

}  // namespace tovimar::test
