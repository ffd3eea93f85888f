// What a page running in the live engine can make the app hold or wait for is
// bounded: its texts are cut before the app keeps them, a flood of its
// messages is dropped past a rate with one line saying how many, what the app
// keeps of a view's texts stops at a budget, a script that never ends is
// stopped after a stated limit, and no scenario line waits for good on a page
// that never settles. What must answer has room to, and a hang is one no speed
// can mistake; the time a stopped script takes is the benchmark's
// (bench/web_engine.cpp).

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "LiveEngineTest.h"
#include "VirtualDisplay.h"
#include "platform/core/Recorder.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/net/Url.h"
#include "platform/ui/LiveWebEngine.h"
#include "platform/ui/PageMessages.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WebViewMessageBridge.h"
#include "support/HostRun.h"
#include "support/ScratchEnvironment.h"
#include "support/TempFiles.h"

namespace tovimar::test {
namespace {

namespace fs = std::filesystem;
using namespace platform::ui;
using Texts = std::vector<std::string>;
using Messages = std::vector<std::optional<std::string>>;
using ::testing::AnyOf;
using ::testing::ElementsAre;

// A live web view showing a page of the bundle, with the settings a test gives.
class LiveBounds : public LiveEngineTest {
protected:
    // The page shown, once the settings are given (a view takes them up when made).
    void showPage(const std::string& html) {
        const std::string url = writePage("www/index.html", html);
        web = std::make_shared<WebView>(Rect(0, 0, 320, 480));
        ASSERT_TRUE(load(*web, url));
        ASSERT_TRUE(waitFor([] { return !webEnginesBusy(); }));
    }
    void set(const char* key, const char* value) { scratch.env().settings().set(key, value); }
    // What the page sends through its message bridge from now on goes to `bridged`.
    void collectBridgeMessages() {
        bridge = WebViewMessageBridge::bridgeForWebView(
            web, {},
            [this](const std::optional<std::string>& m, const WebViewMessageBridge::Reply&) { bridged.push_back(m); });
    }

    std::shared_ptr<WebView> web;
    std::shared_ptr<WebViewMessageBridge> bridge;
    Messages bridged;
};

TEST_F(LiveBounds, APagesTextsAreCutBeforeTheAppKeepsThemAndTheRecordSaysSo) {
    set(kPageTextBytesKey, "32");
    showPage("<p>page</p>");
    Messages called;
    collectBridgeMessages();
    web->setScriptObject("PayU",
                         {{"onPayuSuccess", [&](const std::optional<std::string>& a) { called.push_back(a); }}});
    web->runPageScript(
        "var big = 'x'.repeat(4 * 1024 * 1024);"
        "console.log(big); console.log('\\u00e9'.repeat(100)); alert(big);"
        "tovimarMessageBridge.send(big); PayU.onPayuSuccess(big);"
        "setTimeout(function () { throw new Error(big); }, 0);");
    ASSERT_TRUE(waitFor([&] { return !events("script-error").empty() && !bridged.empty() && !webEnginesBusy(); }));

    const std::string x32(32, 'x');
    std::string e16;
    for (int i = 0; i < 16; ++i) e16 += "\xC3\xA9";
    EXPECT_EQ(events("console"),
              (Texts{"WebView: " + x32 + " [cut at 32 bytes]", "WebView: " + e16 + " [cut at 32 bytes]",
                     "WebView: alert: " + x32 + " [cut at 32 bytes]"}));
    EXPECT_EQ(bridged, Messages{x32});
    EXPECT_EQ(called, Messages{x32});
    EXPECT_EQ(events("cut"), (Texts{"WebView: the argument of PayU.onPayuSuccess [cut at 32 bytes]",
                                    "WebView: a bridge message [cut at 32 bytes]"}));
    Texts errors = events("script-error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(" [cut at 32 bytes] (file://"), std::string::npos) << errors[0];
    EXPECT_LT(errors[0].size(), 200u + scratch.bundle().string().size()) << errors[0];

    // The app's own script that fails on the page's text: the error is cut too.
    ScriptOutcome outcome = web->runPageScript("throw new Error(big)");
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(*outcome.error, "Error: " + std::string(25, 'x') + " [cut at 32 bytes]");
}

// The mark goes on the text that was cut: an error's long source, its short
// message whole.
TEST_F(LiveBounds, AnErrorsCutSourceIsMarkedItsWholeMessageIsNot) {
    set(kPageTextBytesKey, "32");
    showPage("<script>setTimeout(function () { throw new Error('short'); }, 0);</script>");
    ASSERT_TRUE(waitFor([&] { return !events("script-error").empty(); }));
    const std::string error = events("script-error")[0];
    EXPECT_NE(error.find("short (file://"), std::string::npos) << error;
    EXPECT_NE(error.find(" [cut at 32 bytes]:1)"), std::string::npos) << error;
    EXPECT_EQ(error.find("short [cut"), std::string::npos) << error;
}

// A page that gets round its side of the bounds (here its own toJSON makes every
// message huge) is held to them by the engine: the messages go, counted.
TEST_F(LiveBounds, AMessageLongerThanThePageScriptSendsIsDroppedAndCounted) {
    set(kPageTextBytesKey, "32");
    showPage("<p>page</p>");
    web->runPageScript(
        "Object.prototype.toJSON = function () { return 'y'.repeat(1000000); };"
        "console.log('a'); console.log('b');");
    ASSERT_TRUE(waitFor([&] { return !events("dropped").empty(); }));
    EXPECT_EQ(events("console"), Texts{});
    EXPECT_EQ(events("dropped"),
              Texts{"WebView: 2 messages of the page past 100 a second (web.pageMessagesPerSecond)"});
}

// The line names the rate as the settings write it: the largest one in full.
TEST_F(LiveBounds, TheLineOfDroppedMessagesNamesALargeRateInFull) {
    set(kPageTextBytesKey, "32");
    set(kPageMessagesPerSecondKey, "1000000");
    showPage("<p>page</p>");
    web->runPageScript(
        "Object.prototype.toJSON = function () { return 'y'.repeat(1000000); };"
        "console.log('a'); console.log('b');");
    ASSERT_TRUE(waitFor([&] { return !events("dropped").empty(); }));
    EXPECT_EQ(events("dropped"),
              Texts{"WebView: 2 messages of the page past 1000000 a second (web.pageMessagesPerSecond)"});
}

TEST_F(LiveBounds, AFloodOfMessagesIsDroppedPastTheRateWithOneLineSayingHowMany) {
    set(kPageMessagesPerSecondKey, "5");
    showPage("<p>page</p>");
    collectBridgeMessages();
    web->runPageScript(
        "for (var i = 0; i < 1000; ++i) console.log(i);"
        "for (var j = 0; j < 1000; ++j) tovimarMessageBridge.send('m' + j);");
    ASSERT_TRUE(waitFor([&] { return !events("dropped").empty(); }));
    EXPECT_EQ(events("console"), (Texts{"WebView: 0", "WebView: 1", "WebView: 2", "WebView: 3", "WebView: 4"}));
    EXPECT_EQ(bridged, Messages{});
    EXPECT_EQ(events("dropped"),
              Texts{"WebView: 1995 messages of the page past 5 a second (web.pageMessagesPerSecond)"});
}

// What the app keeps of a view's texts (console lines, alerts, errors) stops at
// the view's budget, whichever page the view shows: the rest is dropped and
// counted once a second; what else the page sends still comes.
TEST_F(LiveBounds, WhatTheAppKeepsOfAViewsTextsStopsAtItsBudget) {
    // Each line reaches the app as {"kind":"console","text":"line N"}: 34 bytes, so five fit.
    set(kPageTextBudgetBytesKey, "200");
    showPage("<p>page</p>");
    collectBridgeMessages();
    web->runPageScript(
        "for (var i = 1; i <= 8; ++i) console.log('line ' + i); alert('past');"
        "tovimarMessageBridge.send('still');");
    ASSERT_TRUE(waitFor([&] { return !events("dropped").empty() && !bridged.empty(); }));
    EXPECT_EQ(events("console"), (Texts{"WebView: line 1", "WebView: line 2", "WebView: line 3", "WebView: line 4",
                                        "WebView: line 5"}));
    EXPECT_EQ(events("dropped"), Texts{"WebView: 4 texts of the page past the 200 bytes of its texts the app keeps "
                                       "(web.pageTextBudgetBytes)"});
    EXPECT_EQ(bridged, Messages{"still"});

    // The view's next page has nothing left of it either.
    ASSERT_TRUE(load(*web, writePage("www/next.html", "<script>console.log('next');</script>")));
    ASSERT_TRUE(waitFor([&] { return events("dropped").size() == 2; }));
    EXPECT_EQ(events("console").size(), 5u);
    EXPECT_EQ(events("dropped").back(), "WebView: 1 texts of the page past the 200 bytes of its texts the app keeps "
                                        "(web.pageTextBudgetBytes)");
}

// A page that gets round its script and writes the kind of a kept text
// anywhere but first (its own toJSON) is not taken: the budget, which counts
// such texts by how they start, would not have counted it. The engine's own
// text of an alert that comes after it is.
TEST_F(LiveBounds, AKeptTextWrittenOtherwiseThanThePageScriptWritesItIsNotTaken) {
    showPage("<p>page</p>");
    web->runPageScript(
        "Object.prototype.toJSON = function () { return {first: 1, kind: this.kind, text: this.text}; };"
        "console.log('a'); alert('b');");
    ASSERT_TRUE(waitFor([&] { return !events("console").empty(); }));
    EXPECT_EQ(events("console"), Texts{"WebView: alert: b"});
}

// What the page logs while the app's own script runs is recorded with that
// script, before what other threads handed over meanwhile (an upload's answer),
// so the transcript's order does not depend on how fast the page answered.
TEST_F(LiveBounds, ALineLoggedWhileTheAppsScriptRunsComesBeforeLaterHandOvers) {
    showPage("<script>function sent() { console.log('sent()'); }</script>");
    platform::Recorder& recorder = scratch.env().recorder();
    recorder.clear();
    scratch.loop().dispatchMain([] { platform::record("alert", "Network Error"); });
    web->stringByEvaluatingJavaScriptFromString("sent()");
    ASSERT_TRUE(waitFor([] { return !webEnginesBusy(); }));
    scratch.loop().runUntilIdle();
    Texts order;
    for (const auto& e : recorder.events()) order.push_back(e.kind + " " + e.text);
    EXPECT_EQ(order, (Texts{"script WebView: sent()", "console WebView: sent()", "alert Network Error"}));
}

// A scenario whose page runs a script that never ends, or floods the app
// with navigations, still ends. Three runs, each with the settings its part
// needs on a busy machine. The script limit counts the time the page's
// script runs on the processor, while the app waits for its answer in real
// time: a short limit is stopped within the app's wait even when the page's
// process gets a small share of a busy machine. The flood's script limit
// (host.settleSeconds less a second: 3 s) gives the page calls it holds back
// room to answer.
TEST(LiveBoundsHost, NoScenarioLineWaitsForGood) {
    std::string why;
    ASSERT_TRUE(haveDisplay(&why)) << why;
    const std::string live = std::string("--engine ") + kLiveWebEngine;

    // A script that never ends is stopped after its limit, the line says so,
    // and the page goes on.
    {
        TempDir dir("tovimar-live-bounds");
        writeFile(dir / "home/Library/settings.json", R"({"web.scriptTimeoutSeconds": "0.2"})");
        HostRun r = runHostScenario(sampleBundle(), dir / "home", "wait 1\njs while (true) {}\njs 1 + 1\nquit\n",
                                    live, 120);
        ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
        EXPECT_EQ(outputOfLine(r.out, "js while (true) {}"),
                  Texts{"  script error: the script ran past 0.2 s (web.scriptTimeoutSeconds) and was stopped\n"})
            << r.out;
        EXPECT_EQ(outputOfLine(r.out, "js 1 + 1"), Texts{"  answer \"2\"\n"}) << r.out;
    }

    // A page that navigates in a loop (a command the app takes, then again)
    // holds no line for good: a line that waits on it gives up after the
    // settle limit and says so, and every line runs to the end of the run.
    // The app's call to that page gets an answer of one kind or the other:
    // the page's, or, where the page's process gets a small share of a busy
    // machine and its loop keeps it from answering, the end of a page that did
    // not answer within the limit. (How soon the page answers on a machine
    // that is not starved is the benchmark's: bench/web_engine.cpp.)
    {
        TempDir dir("tovimar-live-bounds");
        fs::copy(sampleBundle(), dir / "bundle", fs::copy_options::recursive);
        writeFile(dir / "bundle/www/loop.html",
                  "<script>window.onmessage = function () { location.href = 'removesplashscreen:'; "
                  "postMessage('again', '*'); }; window.onload = function () { postMessage('again', '*'); };</script>");
        writeFile(dir / "home/Library/settings.json", R"({"host.settleSeconds": "4"})");
        HostRun r = runHostScenario(dir / "bundle", dir / "home",
                                    "wait 1\nnavigate file://<bundle>/www/loop.html\nwait 1\njs 2 + 2\nquit\n", live,
                                    120);
        ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
        // (Whether the loop holds a line, and which, depends on when it holds the app.)
        std::istringstream warnings(r.err);
        for (std::string warning; std::getline(warnings, warning);)
            EXPECT_TRUE(contains(warning, ": warning: gave up waiting after 4 s (host.settleSeconds) for ")) << warning;
        EXPECT_EQ(outputOfLine(r.out, "navigate file://<bundle>/www/loop.html"), Texts{"  navigation allowed\n"})
            << r.out;
        EXPECT_EQ(outputOfLine(r.out, "wait 1"), (Texts{"", ""})) << r.out;
        EXPECT_THAT(outputOfLine(r.out, "js 2 + 2"),
                    ElementsAre(AnyOf("  answer \"4\"\n", "  script error: the page did not answer within 3 s "
                                                              "(web.scriptTimeoutSeconds); its process was ended\n")))
            << r.out;
        EXPECT_EQ(outputOfLine(r.out, "quit"), Texts{""}) << r.out;
    }

    // No script limit holds a line past the settle limit: one of 1e10 s counts
    // as the settle limit's 2 s less the moment the page then gets to answer,
    // and the line ends, its script stopped or, on a busy machine, its page
    // ended.
    {
        TempDir dir("tovimar-live-bounds");
        const fs::path settings = dir / "home/Library/settings.json";
        writeFile(settings, R"({"host.settleSeconds": "2", "web.scriptTimeoutSeconds": "1e10"})");
        HostRun r = runHostScenario(sampleBundle(), dir / "home", "wait 1\njs while (true) {}\nquit\n", live, 120);
        ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
        EXPECT_TRUE(r.err.starts_with("tovimar: warning: web.scriptTimeoutSeconds is '1e10' (in " + settings.string() +
                                      "): outside 0.1 s to host.settleSeconds less 1 s, or half of it below 2 s, "
                                      "now 1 s; 1 is used\n"))
            << r.err;
        EXPECT_THAT(outputOfLine(r.out, "js while (true) {}"),
                    ElementsAre(AnyOf("  script error: the script ran past 1 s (web.scriptTimeoutSeconds) and was "
                                      "stopped\n",
                                      "  script error: the page did not answer within 1 s (web.scriptTimeoutSeconds); "
                                      "its process was ended\n")))
            << r.out;
        EXPECT_EQ(outputOfLine(r.out, "quit"), Texts{""}) << r.out;
    }
}

}  // namespace
}  // namespace tovimar::test
