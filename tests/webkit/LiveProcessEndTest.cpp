// A page's process that ends for any reason leaves no view without a page on
// the live engine: one that crashed or was killed, and one ended past the
// memory limit of page processes (web.pageProcessMemoryBytes), is
// taken as a page that hung: loaded again as the hang rules say, the app's
// call made there, a line saying so. And a view that closes takes everything
// its page started with it: a worker looping in WebAssembly does not go on
// spending the processor.
//
// The processes are the engine's page processes, children of the test
// program: each test tells its own from those before by their ids. What is
// checked are outcomes (a process gone, a page back, what the page answers),
// never how fast they came; what must answer has room (a script limit of 3 s).

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "EngineProcesses.h"
#include "LiveEngineTest.h"
#include "platform/ui/LiveWebEngine.h"
#include "platform/ui/PageMessages.h"
#include "platform/ui/WebView.h"
#include "support/LoopbackServer.h"

namespace tovimar::test {
namespace {

namespace fs = std::filesystem;
using namespace platform::ui;
using Texts = std::vector<std::string>;

std::set<int> without(const std::set<int>& all, const std::set<int>& before) {
    std::set<int> out;
    std::set_difference(all.begin(), all.end(), before.begin(), before.end(), std::inserter(out, out.end()));
    return out;
}

// The resident memory of process `pid` in bytes (0 once it is gone).
std::uint64_t residentBytes(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("VmRSS:")) return std::stoull(line.substr(6)) * 1024;
    return 0;
}

// Whether page process `pid` has ended.
bool gone(int pid) { return !pageProcesses().contains(pid); }

// The line of a page process ended past a memory limit of `limit` bytes, the first time.
std::string endedPastLimit(std::uint64_t limit) {
    return "WebView: the page's process went past its memory limit of " + std::to_string(limit) +
           " bytes (web.pageProcessMemoryBytes) and was ended; the page is loaded again";
}

// The app's page: its own function the app calls (each call kept), what the
// user sees, and `more` (an outside frame, say).
std::string appPage(const std::string& more = "") {
    return "<p id='what'>shown</p><script>var calls = [];"
           "function called(what) { calls.push(what); return calls.length; }</script>" +
           more;
}

// On the real clock: the page processes run in their own time.
class LiveProcessEnd : public LiveEngineTest {
protected:
    LiveProcessEnd() : LiveEngineTest(platform::RunLoop::ClockKind::Real) {}
    void SetUp() override {
        LiveEngineTest::SetUp();
        scratch.env().settings().set(kScriptTimeoutKey, kRoomyScriptLimit);
    }
    // Shows `html` as the app's page in a new view; the page processes it started.
    std::set<int> show(const std::string& html) {
        const std::set<int> before = pageProcesses();
        web = std::make_shared<WebView>(Rect(0, 0, 320, 480));
        EXPECT_TRUE(load(*web, writePage("www/index.html", html)));
        settle();
        return without(pageProcesses(), before);
    }
    // Shows the app's page with an outside frame of `outside` that shows
    // `frame`, page processes limited to `limit` bytes; the page processes it started.
    std::set<int> showWithFrame(LoopbackServer& outside, std::uint64_t limit, const std::string& frame) {
        scratch.env().settings().set(kPageProcessMemoryBytesKey, std::to_string(limit));
        outside.reply("/frame", htmlReply(frame));
        return show(appPage("<iframe src='" + outside.url("/frame") + "'></iframe>"));
    }
    // Waits until the page is back (or given up on) and the engine settled;
    // every address the view showed meanwhile is added to `shown`.
    bool waitForThePageAgain() {
        const bool back = waitFor([&] {
            shown.insert(web->currentUrl());
            return !events("page-end").empty() && !web->isLoading() && !webEnginesBusy();
        });
        settle();
        shown.insert(web->currentUrl());
        return back;
    }

    std::shared_ptr<WebView> web;
    std::set<std::string> shown;
};

// A page process killed from outside while the page is at work (its load
// under way, or within ten seconds of its end: the page's own work as it
// starts) counts as the page's: it is loaded again, and the app's call made
// while it was gone is made there; a second end loads it again without its
// scripts, a third leaves it ended, as the hangs do.
TEST_F(LiveProcessEnd, APageWhoseProcessEndsByItselfAtWorkIsLoadedAgainAsAfterAHang) {
    const std::string url = bundleUrl("www/index.html");
    std::set<int> processes = show(appPage());
    ASSERT_EQ(processes.size(), 1u);
    scratch.env().recorder().clear();

    ASSERT_EQ(::kill(*processes.begin(), SIGKILL), 0);
    // The app's call, whether the engine has heard of the end yet or not, is made in the page loaded again.
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("called('during')"), "");
    ASSERT_TRUE(waitForThePageAgain());
    const std::string ended = "WebView: the page's process ended by itself (it crashed or was killed); ";
    EXPECT_EQ(events("page-end"), Texts{ended + "the page is loaded again"});
    EXPECT_EQ(events("script-error"), Texts{});
    EXPECT_EQ(web->currentUrl(), url);
    EXPECT_FALSE(web->pageEnded());
    EXPECT_EQ(web->runPageScript("document.getElementById('what').textContent").value, "shown");
    EXPECT_EQ(web->runPageScript("calls.join(' ')").value, "during");

    // Ended again: loaded again without its scripts; then left ended.
    for (const char* then : {"the page is loaded again without its scripts", "the page is not loaded again"}) {
        const std::set<int> now = pageProcesses();
        ASSERT_FALSE(now.empty());
        scratch.env().recorder().clear();
        for (int pid : now) ::kill(pid, SIGKILL);
        ASSERT_TRUE(waitForThePageAgain());
        EXPECT_EQ(events("page-end"), Texts{ended + then});
    }
    // The view showed the page's address all along: while its process was
    // gone, loaded again, and left ended (no page, but the one the user saw).
    EXPECT_EQ(shown, std::set<std::string>{url});
    EXPECT_TRUE(web->pageEnded());
    EXPECT_EQ(web->runPageScript("1 + 1").error, "the view has no page: its process was ended");
    // The app's next load shows a page whole again.
    ASSERT_TRUE(load(*web, url));
    settle();
    EXPECT_EQ(web->runPageScript("typeof called").value, "function");
}

// The app's first load, whose page's process is killed while it loads (a
// picture of the page that never comes), is loaded again as a load after it
// is: the main screen has its page, and the app's calls answer.
TEST_F(LiveProcessEnd, TheAppsFirstLoadWhoseProcessEndsIsLoadedAgain) {
    LoopbackServer outside;
    outside.hold("/picture");
    const std::string url =
        writePage("www/index.html", appPage("<img src='" + outside.url("/picture") + "'>"));
    const std::set<int> before = pageProcesses();
    web = std::make_shared<WebView>(Rect(0, 0, 320, 480));
    web->loadRequest(URLRequest::withString(url));
    ASSERT_TRUE(waitFor([&] { return outside.heldCount("/picture") == 1; })) << "the page loads";
    const std::set<int> loading = without(pageProcesses(), before);
    ASSERT_EQ(loading.size(), 1u);
    outside.release("/picture");
    ASSERT_EQ(::kill(*loading.begin(), SIGKILL), 0);
    ASSERT_TRUE(waitForThePageAgain());
    EXPECT_EQ(events("page-end"),
              Texts{"WebView: the page's process ended by itself (it crashed or was killed); the page is loaded again"});
    EXPECT_EQ(web->currentUrl(), url);
    EXPECT_FALSE(web->pageEnded());
    EXPECT_EQ(web->runPageScript("document.getElementById('what').textContent").value, "shown");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("called('after')"), "1");
}

// An outside frame in the app's page fills memory as fast as it can: the
// page's process is ended once it passes the memory limit, the page is
// loaded again without the frame, and the machine's memory is not eaten (the
// process held no more than the limit and what it could take before the
// program's watch of its memory looked again).
TEST_F(LiveProcessEnd, AFrameThatFillsMemoryEndsItsProcessAndThePageComesBack) {
    constexpr std::uint64_t kLimit = 512ull << 20;
    LoopbackServer outside;
    // (It stops at 4 GiB, which it never reaches past the limit: a bound of the test's on a machine without one.)
    std::set<int> processes = showWithFrame(outside, kLimit,
                                            "<script>var kept = [];"
                                            "function fill() { for (var i = 0; i < 4; ++i) {"
                                            " var a = new Uint8Array(16 << 20); a.fill(7); kept.push(a); }"
                                            " if (kept.length < 256) setTimeout(fill, 0); }"
                                            "fill();</script>");
    ASSERT_EQ(processes.size(), 1u);
    const int filling = *processes.begin();
    std::uint64_t most = 0;
    ASSERT_TRUE(waitFor([&] {
        most = std::max(most, residentBytes(filling));
        return !events("page-end").empty();
    }));
    ASSERT_TRUE(waitForThePageAgain());
    EXPECT_EQ(events("page-end"), Texts{endedPastLimit(kLimit)});
    EXPECT_TRUE(gone(filling));
    EXPECT_FALSE(web->pageEnded());
    EXPECT_EQ(web->runPageScript("document.getElementById('what').textContent").value, "shown");
    EXPECT_EQ(web->runPageScript("document.querySelectorAll('iframe').length").value, "0");
    EXPECT_EQ(outside.requestsTo("/frame").size(), 1u);
    // What the filling process held at most: the limit and what a few measures' time let it take.
    EXPECT_LT(most, kLimit + (2ull << 30)) << most;
    for (int pid : pageProcesses()) EXPECT_LT(residentBytes(pid), kLimit) << pid;
}

// The same through an outside frame that fills memory in one script that
// does not yield before it holds 2 GiB: the page's process cannot measure
// itself while the script runs, and is ended past the limit all the same,
// from outside it, having taken no more than the limit and what it can take
// between two looks of the program's watch (a few tens of MB, here given
// three times the limit on a busy machine).
TEST_F(LiveProcessEnd, AFrameThatFillsMemoryWithoutYieldingIsEndedAtTheLimit) {
    constexpr std::uint64_t kLimit = 256ull << 20;
    LoopbackServer outside;
    MemoryWatch watch(4096);
    showWithFrame(outside, kLimit,
                  "<script>var kept = [];"
                  "while (kept.length < 128) { var a = new Uint8Array(16 << 20); a.fill(7); kept.push(a); }</script>");
    ASSERT_TRUE(waitFor([&] { return !events("page-end").empty(); }));
    ASSERT_TRUE(waitForThePageAgain());
    EXPECT_EQ(events("page-end"), Texts{endedPastLimit(kLimit)});
    EXPECT_FALSE(web->pageEnded());
    EXPECT_EQ(web->runPageScript("document.querySelectorAll('iframe').length").value, "0");
    // (The filling process ended as the page loaded, perhaps before the load was done: every one's peak.)
    for (const auto& [pid, p] : watch.peaks().engine)
        EXPECT_LT(p.residentMB, 4 * (kLimit >> 20)) << p.name << " " << pid << " held that many MB";
}

// The same through an outside frame that keeps the start page from ending
// its load (a picture of the frame's that never comes) while it fills
// memory past the limit: the app's first load is loaded again, without the frame.
TEST_F(LiveProcessEnd, TheAppsFirstLoadWhoseFrameFillsMemoryIsLoadedAgainWithoutIt) {
    scratch.env().settings().set(kPageProcessMemoryBytesKey, std::to_string(512ull << 20));
    LoopbackServer outside;
    outside.hold("/picture");
    outside.reply("/frame", htmlReply("<img src='/picture'><script>var kept = [];"
                                      "function fill() { for (var i = 0; i < 4; ++i) {"
                                      " var a = new Uint8Array(16 << 20); a.fill(7); kept.push(a); }"
                                      " if (kept.length < 256) setTimeout(fill, 0); }"
                                      "fill();</script>"));
    const std::string url = writePage("www/index.html", appPage("<iframe src='" + outside.url("/frame") + "'></iframe>"));
    web = std::make_shared<WebView>(Rect(0, 0, 320, 480));
    web->loadRequest(URLRequest::withString(url));
    ASSERT_TRUE(waitFor([&] { return !events("page-end").empty(); }));
    ASSERT_TRUE(waitForThePageAgain());
    EXPECT_EQ(events("page-end"), Texts{endedPastLimit(512ull << 20)});
    EXPECT_EQ(web->currentUrl(), url);
    EXPECT_FALSE(web->pageEnded());
    EXPECT_EQ(web->runPageScript("document.querySelectorAll('iframe').length").value, "0");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("called('after')"), "1");
    outside.release("/picture");
}

// On the virtual clock: the page rests as long as the test says.
class LiveProcessEndAtRest : public LiveEngineTest {
protected:
    void SetUp() override {
        LiveEngineTest::SetUp();
        scratch.env().settings().set(kScriptTimeoutKey, kRoomyScriptLimit);
    }
};

// Ends of the page's process that the page did not cause (killed from
// outside while it rests: its load long over, no call of the app's under
// way) do not count as its hangs: the page is loaded again whole each time,
// its scripts and its outside frame with it.
TEST_F(LiveProcessEndAtRest, EndsFromOutsideWhileThePageRestsLoadItAgainWhole) {
    LoopbackServer outside;
    outside.reply("/frame", htmlReply("<p>frame</p>"));
    const std::string url =
        writePage("www/index.html", appPage("<iframe src='" + outside.url("/frame") + "'></iframe>"));
    auto web = std::make_shared<WebView>(Rect(0, 0, 320, 480));
    ASSERT_TRUE(load(*web, url));
    settle();
    const std::string ended = "WebView: the page's process ended by itself (it crashed or was killed); ";
    for (int end = 1; end <= 3; ++end) {
        SCOPED_TRACE(end);
        scratch.loop().advance(25);  // the page rests
        scratch.env().recorder().clear();
        const std::set<int> now = pageProcesses();
        ASSERT_FALSE(now.empty());
        for (int pid : now) ::kill(pid, SIGKILL);
        ASSERT_TRUE(waitFor([&] { return !events("page-end").empty() && !web->isLoading() && !webEnginesBusy(); }));
        settle();
        EXPECT_EQ(events("page-end"), Texts{ended + "the page is loaded again"});
        EXPECT_FALSE(web->pageEnded());
        EXPECT_EQ(web->runPageScript("typeof called").value, "function");
        EXPECT_EQ(web->runPageScript("document.querySelectorAll('iframe').length").value, "1");
    }
}

// A site whose workers loop in WebAssembly for good, in a view of its own.
class LiveClosedView : public LiveProcessEnd {
protected:
    // Shows the site; the page processes it started, once both workers loop.
    std::set<int> showLoopingSite() {
        // (func (export "loop") (loop (br 0)))
        const std::string wasm =
            "0,97,115,109,1,0,0,0,1,4,1,96,0,0,3,2,1,0,7,8,1,4,108,111,111,112,0,0,10,9,1,7,0,3,64,12,0,11,11";
        ServerReply worker;
        worker.contentType = "text/javascript";
        worker.body = "var module = new WebAssembly.Module(new Uint8Array([" + wasm +
                      "])); var instance = new WebAssembly.Instance(module);"
                      "fetch('/looping').then(function () { instance.exports.loop(); });";
        site.reply("/worker.js", worker);
        site.reply("/", htmlReply("<p>site</p><script>new Worker('/worker.js'); new Worker('/worker.js');</script>"));
        const std::set<int> before = pageProcesses();
        web = std::make_shared<WebView>(Rect(0, 0, 320, 480));
        EXPECT_TRUE(load(*web, site.url("/")));
        EXPECT_TRUE(waitFor([&] { return site.requestsTo("/looping").size() == 2; }));
        return without(pageProcesses(), before);
    }
    // Shows the site's page whose go() does `first`, then waits in a request to
    // the site (held) before it asks for more; returns the page's processes.
    std::set<int> showBusyPage(const std::string& first) {
        site.hold("/held");
        site.reply("/", htmlReply("<p>site</p><script>function go() { setTimeout(function () { " + first +
                                  synchronousRequest(site, "/held") + synchronousRequest(site, "/after") +
                                  " }, 0); }</script>"));
        const std::set<int> before = pageProcesses();
        web = std::make_shared<WebView>(Rect(0, 0, 320, 480));
        EXPECT_TRUE(load(*web, site.url("/")));
        return without(pageProcesses(), before);
    }
    // Lets the busy page's request answer: its processes end, and it asks nothing more.
    void expectTheBusyPageEnded(const std::set<int>& started, const char* after) {
        site.release("/held");
        for (int pid : started) EXPECT_TRUE(waitFor([pid] { return gone(pid); })) << pid;
        EXPECT_EQ(site.requestsTo("/after").size(), 0u) << "the page ran on after " << after;
    }

    // Whether process `pid` takes no more of the processor: it is gone, or
    // its processor time grew by less than a tenth of a second over a second.
    bool quiet(int pid) {
        const auto before = cpuSecondsOf(pid);
        scratch.loop().runUntil([] { return false; }, 1);
        const auto after = cpuSecondsOf(pid);
        if (!before || !after || gone(pid)) return true;
        return *after - *before < 0.1;
    }

    LoopbackServer site;
};

// The app closes a website view as it does (the view leaves the screen and
// shows the empty page): the site's workers and their page's process are gone.
TEST_F(LiveClosedView, ClosingAViewEndsTheWorkersItsPageStarted) {
    const std::set<int> started = showLoopingSite();
    ASSERT_FALSE(started.empty());

    web->removeFromSuperview();
    web->loadRequest(URLRequest::empty());
    ASSERT_TRUE(waitFor([&] { return !web->isLoading(); }));
    settle();
    EXPECT_EQ(web->currentUrl(), "about:blank");
    EXPECT_EQ(events("page-end"), Texts{});
    for (int pid : started) {
        EXPECT_TRUE(waitFor([pid] { return gone(pid); })) << pid;
        EXPECT_TRUE(quiet(pid)) << pid;
    }
    // The view shows pages again.
    ASSERT_TRUE(load(*web, site.url("/")));
    EXPECT_TRUE(waitFor([&] { return site.requestsTo("/looping").size() == 4; }));
}

// A view that goes takes its page's process, and the workers in it, with it.
TEST_F(LiveClosedView, AViewThatGoesTakesItsWorkersWithIt) {
    const std::set<int> started = showLoopingSite();
    ASSERT_FALSE(started.empty());
    web.reset();
    settle();
    for (int pid : started) EXPECT_TRUE(waitFor([pid] { return gone(pid); })) << pid;
}

// A view that goes ends its page there and then, though the page is busy in a
// script of its own: the page, held in a request to its site while its view
// goes, asks nothing more of the site once the request answers. (Asked only to
// close the page, the engine's process closes it when it gets round to it,
// and until then the page runs on: here it would ask at once.)
TEST_F(LiveClosedView, AViewThatGoesEndsItsPageThoughThePageIsBusy) {
    const std::set<int> started = showBusyPage("");
    ASSERT_FALSE(started.empty());
    web->runPageScript("go()");
    ASSERT_TRUE(site.waitForHeld("/held", 1, kLiveWaitSeconds)) << "the page waits for its site";

    web.reset();
    expectTheBusyPageEnded(started, "its view had gone");
}

// The same for a page that the app's load goes on without (the page's own
// navigation would have ended the load before its commit, so the load goes
// on in a new engine view): the page, busy in a request to its site as its
// navigation comes, asks nothing more of the site once the request answers,
// and the app's load ends where it was going. The page navigates, then asks
// its site; the engine hands the request to its network process while the
// app hears of the navigation, so on a busy machine the app may end the page
// before the request reaches the site: ended there and then all the same.
TEST_F(LiveClosedView, APageTheAppsLoadGoesOnWithoutEndsThereAndThen) {
    site.hold("/next");
    site.reply("/next", htmlReply("<p>next</p>"));
    const std::set<int> started = showBusyPage("location.hash = '#on'; ");
    ASSERT_FALSE(started.empty());
    // The app's load is under way, its page held by the site, when the page navigates.
    web->loadRequest(URLRequest::withString(site.url("/next")));
    ASSERT_TRUE(waitFor([&] { return site.heldCount("/next") == 1; })) << "the app's load is under way";
    web->runPageScript("go()");
    auto pageGone = [&] { return std::ranges::all_of(started, gone); };
    ASSERT_TRUE(waitFor([&] { return site.heldCount("/held") == 1 || pageGone(); }))
        << "the page waits for its site, or is gone";
    ASSERT_TRUE(waitFor([&] { return site.requestsTo("/next").size() == 2; })) << "the load goes on without the page";

    expectTheBusyPageEnded(started, "the app's load went on without it");
    site.release("/next");
    EXPECT_TRUE(waitFor([&] { return !web->isLoading() && web->currentUrl() == site.url("/next"); }))
        << web->currentUrl();
}

}  // namespace
}  // namespace tovimar::test
