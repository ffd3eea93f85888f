// A page that hangs does not take its view with it on the live engine: a
// script that runs too long (a frame's that never ends, which shares the
// page's process) is stopped and the page goes on answering; a page that
// waits outside any script is ended and loaded again as it was, once, and
// left ended with a line saying so when it hangs again.
//
// Each hang here is one no speed can mistake: the page's process waits for an
// answer the server never gives, and the test asks the page only once the
// server has the request. What must answer (the page loaded again, the app's
// calls) has a limit of seconds to do so. The script limit counts the time a
// script runs on the processor while the app waits in real time, so the tests
// of a stopped script give it a short limit, which a page's process reaches
// within the app's wait even on a small share of a busy machine. How long a
// stopped script takes is the benchmark's (bench/web_engine.cpp).

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineProcesses.h"
#include "LiveEngineTest.h"
#include "VirtualDisplay.h"
#include "platform/net/Url.h"
#include "platform/ui/LiveWebEngine.h"
#include "platform/ui/WebView.h"
#include "support/HostRun.h"
#include "support/LoopbackServer.h"
#include "support/TempFiles.h"

namespace tovimar::test {
namespace {

namespace fs = std::filesystem;
using namespace platform::ui;
using Texts = std::vector<std::string>;

// Seconds `run` takes (real time).
double secondsOf(const std::function<void()>& run) {
    auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A script whose page's process then waits for a synchronous request that
// `server` holds (the engine gives up on it after 10 s), outside any script
// the limit can stop.
std::string hangingRequest(const LoopbackServer& server) { return synchronousRequest(server, "/held"); }

// A live web view whose scripts may run for `limit` seconds.
class LiveHang : public LiveEngineTest {
protected:
    // A page has kRoomyScriptLimit to answer each call (and a moment more): a
    // page that hangs is taken for one after that long.
    explicit LiveHang(const char* limit = kRoomyScriptLimit) : limit_(limit) {}
    void SetUp() override {
        LiveEngineTest::SetUp();
        scratch.env().settings().set(kScriptTimeoutKey, limit_);
        web = std::make_shared<WebView>(Rect(0, 0, 320, 480));
    }
    // Runs `script` in the page and waits for the engine and the run loop (a
    // page that starts to hang is left to the script after: the wait would wait for it).
    ScriptOutcome run(const std::string& script) {
        ScriptOutcome outcome = web->runPageScript(script);
        settle();
        return outcome;
    }
    // A page's function `hang()`: hangingRequest on the fixture's server.
    std::string hangingFunction() { return "<script>" + hangDefinition() + "</script>"; }
    // The definition of `hang()` alone, for the app's script to give a page.
    std::string hangDefinition() { return "function hang() { " + hangingRequest(outside) + " }"; }
    // The page's own timer calls `hang()`; returns once its process waits (the
    // server holds the request), so the app's next call cannot come before it.
    // (The wait is the server's: the run loop would wait for the page's events.)
    void hangOnItsOwn() {
        const std::size_t held = outside.heldCount("/held");
        web->runPageScript("setTimeout(hang, 0)");
        ASSERT_TRUE(outside.waitForHeld("/held", held + 1, kLiveWaitSeconds));
    }

    // What the app hears of a page that did not answer within the fixture's
    // limit (`again`: it had hung before since the app's last load).
    std::string noAnswer(bool again = false) const {
        return std::string("the page did not answer within ") + limit_ + " s (web.scriptTimeoutSeconds)" +
               (again ? " again" : "");
    }
    // The error of the app's script that met the hang.
    std::string hungScript() const { return noAnswer() + "; its process was ended"; }
    // The view's page-end line for a hang, and what became of the page.
    std::string pageEnd(bool again, const std::string& then) const {
        return "WebView: " + noAnswer(again) + "; its process was ended" + then;
    }

    LoopbackServer outside;
    std::shared_ptr<WebView> web;

private:
    const char* limit_;
};

// A live web view whose scripts are stopped after kStoppingScriptLimit.
class LiveStop : public LiveHang {
protected:
    LiveStop() : LiveHang(kStoppingScriptLimit) {}
};

// An outside frame in the page whose script never ends holds the page's
// process; the app's own page call still gets its answer, once the frame's
// script is stopped, from the page it loaded.
TEST_F(LiveStop, AFrameWhoseScriptNeverEndsLeavesThePageAnswering) {
    // The frame asks the server once it listens, and again just before its endless loop.
    outside.reply("/frame",
                  htmlReply("<script>function ask(path) { var x = new XMLHttpRequest(); "
                            "x.open('GET', path, false); x.send(); }"
                            "window.addEventListener('message', function () { ask('/looping'); for (;;) {} });"
                            "ask('/listening');</script>"));
    const std::string url = writePage("www/index.html", "<iframe src='" + outside.url("/frame") + "'></iframe>");
    ASSERT_TRUE(load(*web, url));
    settle();
    // (The page's load ended after its frame's.)
    ASSERT_EQ(outside.requestsTo("/listening").size(), 1u);
    const std::size_t loads = events("load").size();

    const std::size_t asked = outside.requestCount();
    web->runPageScript("frames[0].postMessage('go', '*')");
    // From here the page's process runs the frame's loop until the limit stops it.
    // (The wait is the server's: the run loop would wait for the page's events.)
    ASSERT_TRUE(outside.waitForRequests(asked + 1, kLiveWaitSeconds));
    ASSERT_EQ(outside.requestsTo("/looping").size(), 1u);
    std::string answer;
    const double took = secondsOf([&] { answer = web->stringByEvaluatingJavaScriptFromString("6 * 7"); });
    EXPECT_EQ(answer, "42");
    // The frame held the call: its loop ran for its limit first (it counts the
    // time the loop had the processor, never more than the time that passed).
    EXPECT_GT(took, std::stod(kStoppingScriptLimit) / 2);
    settle();
    EXPECT_EQ(web->runPageScript("6 * 7").value, "42");
    EXPECT_EQ(web->currentUrl(), url);
    EXPECT_FALSE(web->pageEnded());
    EXPECT_EQ(events("load").size(), loads);
    EXPECT_EQ(events("page-end"), Texts{});
    EXPECT_EQ(events("script-error"), Texts{});
}

// The app's own script that never ends is stopped with an error saying so;
// the page is not loaded again and goes on.
TEST_F(LiveStop, AScriptOfTheAppThatNeverEndsIsStoppedAndThePageGoesOn) {
    ASSERT_TRUE(load(*web, writePage("www/index.html", "<script>var kept = 'page';</script>")));
    settle();
    const std::size_t loads = events("load").size();
    EXPECT_EQ(run("while (true) {}").error, std::string("the script ran past ") + kStoppingScriptLimit +
                                                " s (web.scriptTimeoutSeconds) and was stopped");
    EXPECT_EQ(run("kept").value, "page");
    EXPECT_EQ(events("load").size(), loads);
    EXPECT_EQ(events("page-end"), Texts{});
}

// A page that waits outside any script is ended and loaded again as it was
// loaded, in the storage group it was in: the same page, its stored values
// there; one given as text comes back as that text.
TEST_F(LiveHang, APageThatHangsIsLoadedAgainAsItWasLoaded) {
    struct Case {
        const char* what;
        std::function<void()> show;
        std::string address;  // the view's address, before and after
        bool storage;         // the page keeps web storage
    };
    const std::string page = hangingFunction() + "<p id='what'>shown</p>";
    const std::string bundlePage = writePage("www/index.html", page);
    writeFile(scratch.home() / "Documents/saved/page.html", page);
    const std::string documentsPage =
        platform::Url::fileUrl((scratch.home() / "Documents/saved/page.html").string()).absoluteString();
    outside.hold("/held");
    const std::vector<Case> cases = {
        {"a page of the bundle", [&] { web->loadRequest(URLRequest::withString(bundlePage)); }, bundlePage, true},
        {"a page the user keeps in Documents (a storage group of its own)",
         [&] { web->loadRequest(URLRequest::withString(documentsPage)); }, documentsPage, true},
        // (at a site's address: the server answers that address with a page of its own)
        {"a page given as text", [&] { web->loadHTMLString(page, platform::Url::parse(outside.url("/"))); },
         outside.url("/"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.show();
        ASSERT_TRUE(waitFor([&] { return !web->isLoading(); }));
        settle();
        if (c.storage) run("localStorage.setItem('kept', location.href)");
        scratch.env().recorder().clear();

        ASSERT_NO_FATAL_FAILURE(hangOnItsOwn());
        EXPECT_EQ(run("1 + 1").error, hungScript());
        ASSERT_TRUE(waitFor([&] { return !web->isLoading() && !webEnginesBusy(); }));
        EXPECT_EQ(events("page-end"), Texts{pageEnd(false, " and the page is loaded again")});
        EXPECT_EQ(web->currentUrl(), c.address);
        EXPECT_FALSE(web->pageEnded());
        EXPECT_EQ(run("document.getElementById('what').textContent").value, "shown");
        if (c.storage) EXPECT_EQ(run("localStorage.getItem('kept')").value, c.address);
    }
}

// The answer to a form the app sent (a checkout's payment, say) is not sent
// again unasked when it hangs: its process is ended and the line says why.
TEST_F(LiveHang, ThePageThatAnsweredAFormIsNotSentAgain) {
    outside.hold("/held");
    outside.reply("/pay", htmlReply(hangingFunction() + "<p id='what'>paid</p>"));
    ASSERT_TRUE(postPayment(*web, outside.url("/pay")));
    ASSERT_EQ(run("document.getElementById('what').textContent").value, "paid");
    scratch.env().recorder().clear();

    ASSERT_NO_FATAL_FAILURE(hangOnItsOwn());
    EXPECT_EQ(run("1 + 1").error, hungScript());
    EXPECT_EQ(events("page-end"),
              Texts{pageEnd(false,
                            " and the page, the answer to a form, is not loaded again (the form is not sent "
                            "again unasked)")});
    EXPECT_TRUE(web->pageEnded());
    EXPECT_EQ(outside.requestsTo("/pay").size(), 1u);
}

// A page that hangs again before any other load is loaded again without its
// scripts (LiveRunawayFrameTest); one that hangs once more is not loaded
// again: the view has no page (a script gets an error at once) until the app
// loads one.
TEST_F(LiveHang, APageThatHangsAgainIsLeftEndedUntilTheNextLoad) {
    outside.hold("/held");
    const std::string url = writePage("www/index.html", hangingFunction());
    ASSERT_TRUE(load(*web, url));
    settle();
    for (int hangs = 0; hangs < 2; ++hangs) {
        ASSERT_NO_FATAL_FAILURE(hangOnItsOwn());
        run("1 + 1");
        ASSERT_TRUE(waitFor([&] { return !web->isLoading() && !webEnginesBusy(); }));
        ASSERT_EQ(run("1 + 1").value, "2");
    }
    // Loaded again without its scripts, the page has no `hang` of its own: the app's script gives it one.
    ASSERT_FALSE(web->runPageScript(hangDefinition()).error);

    scratch.env().recorder().clear();
    ASSERT_NO_FATAL_FAILURE(hangOnItsOwn());
    EXPECT_EQ(run("1 + 1").error, hungScript());
    EXPECT_EQ(events("page-end"), Texts{pageEnd(true, " and the page is not loaded again")});
    EXPECT_EQ(events("load"), Texts{});
    EXPECT_TRUE(web->pageEnded());
    // The script fails without waiting for a page (which would take the limit).
    ScriptOutcome outcome;
    EXPECT_LT(secondsOf([&] { outcome = run("1 + 1"); }), 3);
    EXPECT_EQ(outcome.error, "the view has no page: its process was ended");

    ASSERT_TRUE(load(*web, url));
    settle();
    EXPECT_FALSE(web->pageEnded());
    EXPECT_EQ(run("1 + 1").value, "2");
}

// A page loaded again after a hang that hangs again before its load ends (a
// script of its own awaiting in an endless loop as it loads) holds the app's
// calls for that load: the call the app makes then asks the page within its
// wait whether it answers at all, and one that does not is ended as hung, so
// the hang rules go on: it is loaded again without its scripts, where the
// app's calls held for it are made, in order.
TEST_F(LiveHang, APageLoadedAgainThatHangsBeforeItsLoadEndsIsEndedAsHung) {
    // The page loaded again hangs for good: the waits go by what the page did.
    scratch.loop().setWaitLimit([] { return 0.0; });
    // The page hangs for good as it loads once the app's script marked it
    // (its stored values stay when it is loaded again; the mark is its own address).
    const std::string url =
        writePage("www/index.html", "<script>" + hangForGoodDefinition(outside) +
                                        "if (localStorage.getItem(location.href)) { try { " +
                                        synchronousRequest(outside, "/hanging") +
                                        " } catch (e) {} (async function f() { for (;;) await 0; })(); }"
                                        "</script><p id='what'>shown</p>");
    ASSERT_TRUE(load(*web, url));
    settle();
    ASSERT_FALSE(run("localStorage.setItem(location.href, 'hang')").error);
    scratch.env().recorder().clear();
    // Each call of the app leaves its mark in the page that runs it.
    auto call = [&](int n) {
        return web->stringByEvaluatingJavaScriptFromString("window.calls = (window.calls || []).concat(" +
                                                           std::to_string(n) + "); 'answer " + std::to_string(n) + "'");
    };

    ASSERT_NO_FATAL_FAILURE(hangForGood(*web, outside));
    const std::size_t hung = outside.requestsTo("/hanging").size();
    EXPECT_EQ(call(1), "");
    // The page is loaded again and hangs before its load ends.
    ASSERT_TRUE(waitFor([&] { return outside.requestsTo("/hanging").size() > hung; }))
        << "the page loaded again began to hang";
    EXPECT_TRUE(web->isLoading());
    EXPECT_EQ(call(2), "");
    ASSERT_TRUE(waitFor([&] { return !web->isLoading() && !webEnginesBusy(); }))
        << "the page that hung as it loaded again was ended";
    settle();
    EXPECT_EQ(events("page-end"), (Texts{pageEnd(false, " and the page is loaded again"),
                                         pageEnd(true, " and the page is loaded again without its scripts")}));
    // Both calls were made, in order, in the page loaded again without its scripts.
    EXPECT_EQ(run("window.calls.join()").value, "1,2");
    EXPECT_EQ(run("document.getElementById('what').textContent").value, "shown");
    EXPECT_EQ(run("typeof hang").value, "undefined");
    EXPECT_EQ(events("script-error"), Texts{});
    EXPECT_EQ(events("load"), Texts{"WebView: " + url});
    EXPECT_EQ(web->currentUrl(), url);
    EXPECT_FALSE(web->pageEnded());
    EXPECT_EQ(outside.requestsTo("/hanging").size(), hung + 1);
    // The app's calls are made there at once.
    EXPECT_EQ(call(3), "answer 3");
}

// The app's call made before its first page's load has committed is held for
// that load, and asks the page for nothing yet (no script of the page runs
// before the commit). A page that then hangs as it loads (its own script
// waits for an answer the server holds, then awaits in an endless loop; its
// first time only) would hold the call for good, with no call of the app's to
// come: the engine, which watches every load under way, finds it not
// answering, ends it as hung and loads it again, and the call is made there.
// (The call comes before the engine can have reported the commit: no engine
// event runs between the load asked for and the call.)
TEST_F(LiveHang, AFirstPageThatHangsAsItLoadsIsEndedThoughTheAppsCallCameBeforeItsCommit) {
    // The page hangs for good: the waits go by what the page did.
    scratch.loop().setWaitLimit([] { return 0.0; });
    // The page hangs for good as it loads the first time only (its stored
    // values stay when it is loaded again; the mark is its own address).
    outside.hold("/hanging");
    const std::string url =
        writePage("www/index.html", "<script>var calls = [];"
                                    "if (!localStorage.getItem(location.href)) { localStorage.setItem(location.href, 1);"
                                    " try { " + synchronousRequest(outside, "/hanging") +
                                    " } catch (e) {} (async function f() { for (;;) await 0; })(); }"
                                    "</script><p id='what'>shown</p>");
    web->loadRequest(URLRequest::withString(url));
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("calls.push('early'); 'answer'"), "");
    ASSERT_TRUE(waitFor([&] { return outside.requestsTo("/hanging").size() == 1; })) << "the page hangs";
    ASSERT_TRUE(waitFor([&] { return !events("page-end").empty() && !web->isLoading() && !webEnginesBusy(); }))
        << "the page that hung as it loaded was ended";
    settle();
    EXPECT_EQ(events("page-end"),
              Texts{"WebView: " + noAnswer() + " as it loaded; its process was ended and the page is loaded again"});
    EXPECT_EQ(run("calls.join()").value, "early");
    EXPECT_EQ(run("document.getElementById('what').textContent").value, "shown");
    EXPECT_EQ(outside.requestsTo("/hanging").size(), 1u);
    EXPECT_EQ(web->currentUrl(), url);
}

// A page loaded again after a hang runs no script of its own until its load
// commits: its new process may be slow to start (on a busy machine), its
// document slow to come. The app's calls made meanwhile wait for that load,
// however short the script limit, and the page is not taken for hung; they
// are made, in order, in the page once it has loaded. Here the site holds the
// document, and the new process is held too (it gets no processor time, as
// one that starts slowly): no wait of any length would see it answer.
TEST_F(LiveStop, APageLoadedAgainWhoseProcessIsSlowToStartIsNotTakenForHung) {
    // The page's load again is held for a while: the waits go by what the page did.
    scratch.loop().setWaitLimit([] { return 0.0; });
    outside.reply("/page", htmlReply("<script>" + hangForGoodDefinition(outside) + "</script><p id='what'>shown</p>"));
    const std::string url = outside.url("/page");
    ASSERT_TRUE(load(*web, url));
    settle();
    scratch.env().recorder().clear();
    auto call = [&](int n) {
        return web->stringByEvaluatingJavaScriptFromString("window.calls = (window.calls || []).concat(" +
                                                           std::to_string(n) + "); 'answer " + std::to_string(n) + "'");
    };

    outside.hold("/page");
    const std::set<int> before = pageProcesses();
    ASSERT_NO_FATAL_FAILURE(hangForGood(*web, outside));
    EXPECT_EQ(call(1), "");
    ASSERT_TRUE(waitFor([&] { return outside.heldCount("/page") > 0; })) << "the page is loaded again";
    std::set<int> fresh;
    for (int pid : pageProcesses())
        if (!before.contains(pid)) fresh.insert(pid);
    ASSERT_FALSE(fresh.empty()) << "the page loaded again has a process of its own";
    for (int pid : fresh) ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    struct GoOn {
        std::set<int> pids;
        ~GoOn() {
            for (int pid : pids) ::kill(pid, SIGCONT);
        }
    } goOn{fresh};
    EXPECT_TRUE(web->isLoading());
    // The app calls the page before it runs: the calls wait.
    EXPECT_EQ(call(2), "");
    EXPECT_EQ(call(3), "");
    EXPECT_EQ(events("page-end"), Texts{pageEnd(false, " and the page is loaded again")});
    EXPECT_TRUE(web->isLoading());

    for (int pid : fresh) ::kill(pid, SIGCONT);
    outside.release("/page");
    ASSERT_TRUE(waitFor([&] { return !web->isLoading() && !webEnginesBusy(); })) << "the page loaded again";
    settle();
    EXPECT_EQ(events("page-end"), Texts{pageEnd(false, " and the page is loaded again")});
    EXPECT_FALSE(web->pageEnded());
    EXPECT_EQ(run("window.calls.join()").value, "1,2,3");
    EXPECT_EQ(run("document.getElementById('what').textContent").value, "shown");
    EXPECT_EQ(web->currentUrl(), url);
    EXPECT_EQ(call(4), "answer 4");
}

// A scenario's `js` line on a view whose page was left ended says so, as the
// host refuses any line it cannot run, rather than answering "".
TEST(LiveHangHost, AJsLineOnAViewWithNoPageSaysSo) {
    std::string why;
    ASSERT_TRUE(haveDisplay(&why)) << why;
    TempDir dir("tovimar-live-hang");
    LoopbackServer outside;
    outside.hold("/held");
    fs::copy(sampleBundle(), dir / "bundle", fs::copy_options::recursive);
    const std::string hang = hangingRequest(outside);
    writeFile(dir / "bundle/www/hang.html", "<script>function hang() { " + hang + " }</script>");
    // Page calls that must answer (the app's own, on each load) have room; the
    // page that calls hang() waits for good.
    writeFile(dir / "home/Library/settings.json", R"({"web.scriptTimeoutSeconds": "3"})");
    // The second time, the page is loaded again without its scripts: the third hang is the line's own.
    HostRun r = runHostScenario(dir / "bundle", dir / "home",
                                "wait 1\nnavigate file://<bundle>/www/hang.html\nwait 1\njs hang()\nwait 1\njs hang()\n"
                                "wait 1\njs " +
                                    hang + "\nwait 1\njs 1 + 1\nquit\n",
                                std::string("--engine ") + kLiveWebEngine, 120);
    EXPECT_EQ(r.exitCode, 1) << r.err << r.out;
    const std::string noAnswer =
        "  script error: the page did not answer within 3 s (web.scriptTimeoutSeconds); its process was ended\n";
    EXPECT_EQ(outputOfLine(r.out, "js hang()"), (std::vector<std::string>{noAnswer, noAnswer})) << r.out;
    EXPECT_TRUE(contains(r.out,
                         "page-end page: the page did not answer within 3 s (web.scriptTimeoutSeconds); its "
                         "process was ended and the page is loaded again\n"))
        << r.out;
    EXPECT_TRUE(contains(r.out,
                         "page-end page: the page did not answer within 3 s (web.scriptTimeoutSeconds) again; "
                         "its process was ended and the page is not loaded again\n"))
        << r.out;
    // The last line ran, printed nothing of its own and ended the run with the error.
    EXPECT_EQ(outputOfLine(r.out, "js 1 + 1"), std::vector<std::string>{""}) << r.out;
    EXPECT_EQ(outputOfLine(r.out, "quit"), std::vector<std::string>{}) << r.out;
    EXPECT_EQ(
        r.err,
        "tovimar: line 10: the web view in front has no page to run the script in: its page's process was ended\n");
}

}  // namespace
}  // namespace tovimar::test
