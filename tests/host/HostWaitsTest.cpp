// Every wait of a scenario line has a limit that the line states when it gives
// up: calls that keep falling due at one moment (a page that floods the app)
// hold the settling after a line, and a `wait`, no longer than
// host.settleSeconds, work off the main thread holds a line no longer than
// that in all, and the line warns and the run goes on.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "ScreenScenario.h"
#include "host/Host.h"
#include "platform/core/Settings.h"
#include "platform/net/Http.h"
#include "support/HostRun.h"
#include "support/LoopbackServer.h"
#include "support/ScratchEnvironment.h"

namespace tovimar::test {
namespace {

// Scenario lines run in process on the virtual clock, with host.settleSeconds
// at 0.2 and the host's limits on the run loop.
struct HostWaits : ::testing::Test, HostScenario {
    HostWaits() {
        scratch.env().settings().set(host::kSettleLimitKey, "0.2");
        host::setRunLoopLimits(scratch.loop());
    }

    ScratchEnvironment scratch;
};

TEST_F(HostWaits, AFloodHoldsALineOnlyForTheSettleLimitAndTheLineSaysSo) {
    bool flooding = true;
    std::function<void()> again = [&] {
        if (flooding) scratch.loop().post(again);
    };
    scenario.addCommand("flood", "flood", [&](host::Scenario&, const host::Arguments&) {
        scratch.loop().post(again);
        host::settle();
        return true;
    });

    EXPECT_TRUE(scenario.runLine("flood"));
    EXPECT_TRUE(scenario.runLine("wait 1"));
    flooding = false;
    EXPECT_TRUE(scenario.runLine("wait 1"));
    const std::string gaveUp =
        "warning: gave up waiting after 0.2 s (host.settleSeconds) for calls that kept falling due at one moment; "
        "the run goes on\n";
    EXPECT_EQ(err.str(), "tovimar: line 1: " + gaveUp + "tovimar: line 2: " + gaveUp);
    EXPECT_DOUBLE_EQ(scratch.loop().now(), 2);
}

// On the virtual clock a `wait` first lets the exchanges under way end; one
// held past the limit is left under way and the line says so.
TEST_F(HostWaits, AWaitThatGivesUpOnAnExchangeSaysSo) {
    LoopbackServer server;
    server.hold("/held");
    platform::HttpRequest request;
    request.url = server.url("/held");
    auto exchange = platform::HttpClient::sendAsync(request, [](const platform::HttpResponse&) {});

    EXPECT_TRUE(scenario.runLine("wait 1"));
    EXPECT_EQ(err.str(),
              "tovimar: line 1: warning: gave up waiting after 0.2 s (host.settleSeconds) for network exchanges; "
              "the run goes on\n");
    EXPECT_DOUBLE_EQ(scratch.loop().now(), 1);
    exchange.cancel();
    server.release("/held");
}

// A line waits host.settleSeconds in all for the exchanges under way: on the
// virtual clock, one held past it stays under way while the line's timers run
// (each step of the clock does not wait for it again), and the line says so.
TEST_F(HostWaits, AHeldExchangeHoldsALineOnlyForTheSettleLimitInAll) {
    scenario.addCommand("settle", "settle", [](host::Scenario&, const host::Arguments&) {
        host::settle();
        return true;
    });
    LoopbackServer server;
    int beats = 0;
    auto timer = scratch.loop().every(0.1, [&] { ++beats; });
    int line = 0;
    for (const char* text : {"wait 5", "settle"}) {
        SCOPED_TRACE(text);
        err.str("");
        server.hold("/held");
        platform::HttpRequest request;
        request.url = server.url("/held");
        request.timeout = 10;  // ends a wait that the line's limit does not cut short
        auto exchange = platform::HttpClient::sendAsync(request, [](const platform::HttpResponse&) {});

        EXPECT_TRUE(scenario.runLine(text));
        EXPECT_EQ(platform::HttpClient::inFlight(), 1u) << "the line waited for the exchange to end";
        EXPECT_DOUBLE_EQ(scratch.loop().now(), 5);
        EXPECT_EQ(beats, 50);
        EXPECT_EQ(err.str(), "tovimar: line " + std::to_string(++line) +
                                 ": warning: gave up waiting after 0.2 s (host.settleSeconds) for network exchanges; "
                                 "the run goes on\n");
        exchange.cancel();
        server.release("/held");
        EXPECT_TRUE(platform::HttpClient::waitForAll(10));
    }
}

// On the real clock a line's wait for the exchanges under way leaves the app
// going: its timers run meanwhile (here the one after which the server
// answers), so the exchange gets its answer, long before its time-out.
TEST(HostSettle, OnTheRealClockTheAppGoesOnWhileALineWaitsForAnExchange) {
    ScratchEnvironment scratch(platform::RunLoop::ClockKind::Real);
    scratch.env().settings().set(host::kSettleLimitKey, "60");
    host::setRunLoopLimits(scratch.loop());
    HostScenario s;
    s.scenario.addCommand("ask", "ask", [](host::Scenario&, const host::Arguments&) {
        host::settle();
        return true;
    });
    LoopbackServer server;
    server.hold("/held");
    platform::HttpRequest request;
    request.url = server.url("/held");
    request.timeout = 20;
    std::optional<platform::HttpResponse> answer;
    bool timerRan = false;
    auto exchange = platform::HttpClient::sendAsync(request, [&](const platform::HttpResponse& r) { answer = r; });
    ASSERT_TRUE(server.waitForHeld("/held", 1));
    auto timer = scratch.loop().after(0.05, [&] {
        timerRan = true;
        server.release("/held");
    });

    EXPECT_TRUE(s.scenario.runLine("ask"));
    EXPECT_TRUE(timerRan) << "the app's timer ran while the line waited";
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200) << "answered after the timer, not timed out while the app stood still";
    EXPECT_EQ(s.err.str(), "") << "the line ended with the exchange";
}

// On the virtual clock a `wait` runs the timers due meanwhile as fast as it
// can: a day of a timer that ticks every millisecond (86 million calls) runs
// for the settle limit of real time, then the line warns and the clock stays
// where the timers got to; the next line runs from there.
TEST_F(HostWaits, ADaysWaitOverABusyTimerEndsAtTheLimitAndTheClockStaysWhereItGotTo) {
    long ticks = 0;
    auto timer = scratch.loop().every(0.001, [&] { ++ticks; });

    EXPECT_TRUE(scenario.runLine("wait 86400"));
    const double reached = scratch.loop().now();
    EXPECT_GT(reached, 0);
    EXPECT_LT(reached, 86400);
    EXPECT_NEAR(static_cast<double>(ticks), reached * 1000, 2);
    const std::string warning = err.str();
    const std::string start =
        "tovimar: line 1: warning: gave up waiting after 0.2 s (host.settleSeconds) for the app's timers, which moved "
        "the virtual clock ";
    EXPECT_EQ(warning.substr(0, start.size()), start) << warning;
    EXPECT_TRUE(warning.ends_with(" s of the 86400 s asked (it stays there); the run goes on\n")) << warning;

    timer.cancel();
    EXPECT_TRUE(scenario.runLine("wait 1"));
    EXPECT_DOUBLE_EQ(scratch.loop().now(), reached + 1);
    EXPECT_EQ(err.str(), warning) << "a wait within the limit says nothing";
}

// The run loop's waits for work on other threads take what is left of the
// line's time too: a line that settles twice over work that stays busy (and an
// exchange held past the limit) takes one limit, not one a wait, and says
// what it gave up on once.
TEST_F(HostWaits, ALineThatWaitsSeveralTimesForBusyWorkTakesOneLimitAndWarnsOnce) {
    scratch.env().settings().set(host::kSettleLimitKey, "0.5");
    host::setRunLoopLimits(scratch.loop());
    auto busy = scratch.loop().addBackgroundWork([] { return true; });
    LoopbackServer server;
    server.hold("/held");
    platform::HttpRequest request;
    request.url = server.url("/held");
    request.timeout = 10;
    auto exchange = platform::HttpClient::sendAsync(request, [](const platform::HttpResponse&) {});
    scenario.addCommand("settle-twice", "settle-twice", [](host::Scenario&, const host::Arguments&) {
        host::settle();
        host::settle();
        return true;
    });

    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(scenario.runLine("settle-twice"));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(took, 1.0) << "two waits of the limit each";
    EXPECT_EQ(err.str(),
              "tovimar: line 1: warning: gave up waiting after 0.5 s (host.settleSeconds) for network exchanges; "
              "the run goes on\n");
    busy.reset();
    exchange.cancel();
    server.release("/held");
    EXPECT_TRUE(platform::HttpClient::waitForAll(10));
}

// Work off the main thread that keeps starting more (each answer sends the
// next request) holds a settle for its 20 rounds, long before the limit: the
// line says so, and not that the limit passed.
TEST(HostSettle, WorkThatKeepsStartingMoreHoldsASettleForItsRoundsAndTheLineSaysSo) {
    ScratchEnvironment scratch(platform::RunLoop::ClockKind::Real);
    host::setRunLoopLimits(scratch.loop());
    HostScenario s;
    LoopbackServer server;
    bool chaining = true;
    std::function<void()> send = [&] {
        platform::HttpRequest request;
        request.url = server.url("/next");
        platform::HttpClient::sendAsync(request, [&](const platform::HttpResponse&) {
            if (chaining) send();
        });
    };
    s.scenario.addCommand("chain", "chain", [&](host::Scenario&, const host::Arguments&) {
        send();
        host::settle();
        return true;
    });

    EXPECT_TRUE(s.run("chain"));
    EXPECT_EQ(s.err.str(),
              "tovimar: line 1: warning: gave up waiting after 20 rounds (each started more work) for network "
              "exchanges; the run goes on\n");
    chaining = false;
    EXPECT_TRUE(platform::HttpClient::waitForAll(10));
}

// The wait after the last line (the picture's) gives up as a line's does, and
// says so on the run's own error stream, a run made within this program too.
TEST(HostSettle, TheWaitAfterTheLastLineWarnsOnTheRunsErrorStream) {
    LoopbackServer server;
    server.hold("/held");
    TempDir dir("tovimar-host-settle");
    writeFile(dir / "home/Library/settings.json", R"({"host.settleSeconds": "0.2"})");
    HostRun r = runScenarioInProcess(sampleBundle(), dir / "home",
                                     "wait 1\nnavigate rssfeed:" + server.url("/held") + "%23%23%23News\n",
                                     {"--picture", (dir / "end.png").string()});
    server.release("/held");
    EXPECT_TRUE(platform::HttpClient::waitForAll(10));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string gaveUp =
        "warning: gave up waiting after 0.2 s (host.settleSeconds) for network exchanges; the run goes on\n";
    EXPECT_EQ(r.err, "tovimar: line 2: " + gaveUp + "tovimar: " + gaveUp) << r.out;
    EXPECT_TRUE(fs::is_regular_file(dir / "end.png"));
}

}  // namespace
}  // namespace tovimar::test
