#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Environment.h"
#include "platform/core/RunLoop.h"

using platform::RunLoop;

TEST(RunLoop, CallsDueAtTheSameTimeRunInSchedulingOrder) {
    RunLoop loop(RunLoop::ClockKind::Virtual);
    std::vector<std::string> order;
    loop.after(2, [&] { order.push_back("a"); });
    loop.after(1, [&] { order.push_back("b"); });
    loop.after(2, [&] { order.push_back("c"); });
    loop.post([&] { order.push_back("post"); });
    loop.advance(2);
    EXPECT_EQ(order, (std::vector<std::string>{"post", "b", "a", "c"}));
    EXPECT_DOUBLE_EQ(loop.now(), 2);
}

TEST(RunLoop, CallScheduledFromInsideACallRunsAtItsOwnTime) {
    RunLoop loop(RunLoop::ClockKind::Virtual);
    std::vector<std::pair<std::string, double>> seen;
    loop.after(1, [&] {
        seen.emplace_back("outer", loop.now());
        loop.after(0, [&] { seen.emplace_back("inner0", loop.now()); });
        loop.after(1, [&] { seen.emplace_back("inner1", loop.now()); });
    });
    loop.after(1, [&] { seen.emplace_back("sibling", loop.now()); });
    loop.advance(1.5);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].first, "outer");
    EXPECT_EQ(seen[1].first, "sibling");  // scheduled earlier than inner0 for the same time
    EXPECT_EQ(seen[2].first, "inner0");
    loop.advance(1);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[3].first, "inner1");
    EXPECT_DOUBLE_EQ(seen[3].second, 2);
}

TEST(RunLoop, WhatOneCallDoesSeesOneTurnAndTheNextCallAnother) {
    RunLoop loop(RunLoop::ClockKind::Virtual);
    std::vector<std::uint64_t> turns;
    loop.post([&] {
        turns.push_back(loop.turn());
        turns.push_back(loop.turn());
    });
    loop.post([&] { turns.push_back(loop.turn()); });
    loop.advance(0);
    ASSERT_EQ(turns.size(), 3u);
    EXPECT_EQ(turns[0], turns[1]);
    EXPECT_NE(turns[1], turns[2]);
}

// The call watch hears each call the loop runs (a post, a delayed call, a
// timer's beat, a hand-over), once, with the real time it held the thread.
TEST(RunLoop, TheCallWatchHearsTheRealTimeOfEachCall) {
    RunLoop loop(RunLoop::ClockKind::Virtual);
    std::vector<double> held;
    loop.setCallWatch([&](double seconds) { held.push_back(seconds); });
    // A call that holds the thread for at least 20 ms of real time.
    loop.post([] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
        while (std::chrono::steady_clock::now() < until) {}
    });
    loop.after(1, [] {});
    auto beat = loop.every(0.5, [] {});
    std::thread([&] { loop.dispatchMain([] {}); }).join();
    loop.advance(1);
    beat.cancel();
    ASSERT_EQ(held.size(), 5u) << "the post, the hand-over, two beats and the delayed call";
    EXPECT_GE(held[0], 0.02);
    for (double s : held) EXPECT_GE(s, 0.0);
    loop.setCallWatch({});
    loop.post([] {});
    loop.advance(0);
    EXPECT_EQ(held.size(), 5u) << "no watch, no word";
}

TEST(RunLoop, RepeatingTimerFiresEachIntervalUntilCancelled) {
    RunLoop loop(RunLoop::ClockKind::Virtual);
    int count = 0;
    auto timer = loop.every(1, [&] { ++count; });
    loop.advance(3.5);
    EXPECT_EQ(count, 3);
    timer.cancel();
    loop.advance(5);
    EXPECT_EQ(count, 3);
    EXPECT_FALSE(timer.active());
}

TEST(RunLoop, TellsWhenTheNextCallThatRunsOnceIsDue) {
    RunLoop loop(RunLoop::ClockKind::Virtual);
    auto tick = loop.every(1, [] {});
    EXPECT_DOUBLE_EQ(loop.nextDueTime(), 1);
    EXPECT_LT(loop.nextDueOnceTime(), 0) << "a repeating timer alone runs nothing once";
    auto later = loop.after(40, [] {});
    auto sooner = loop.after(7, [] {});
    EXPECT_DOUBLE_EQ(loop.nextDueOnceTime(), 7);
    sooner.cancel();
    EXPECT_DOUBLE_EQ(loop.nextDueOnceTime(), 40);
    loop.advance(40);
    EXPECT_LT(loop.nextDueOnceTime(), 0);
}

// While the app is suspended its calls wait and the clock goes on; the
// system's calls run. On resumption the calls that fell due run in the order
// they were due, at the time of resumption; a repeating timer fires once and
// goes on at its next beat to come. The app's own time counts only what it ran.
TEST(RunLoop, ASuspendedAppsCallsWaitAndRunInOrderWhenItRunsAgain) {
    RunLoop loop(RunLoop::ClockKind::Virtual);
    std::vector<std::pair<std::string, double>> seen;
    auto note = [&](const std::string& what) { return [&, what] { seen.emplace_back(what, loop.now()); }; };
    loop.after(6, note("after 6"));
    loop.after(3, note("after 3"));
    auto timer = loop.every(2, note("tick"));
    loop.advance(1);
    loop.setSuspended(true);
    EXPECT_TRUE(loop.suspended());
    loop.post(note("post"));
    loop.dispatchMain(note("hand-over"));
    loop.systemAfter(4, note("system"));
    EXPECT_DOUBLE_EQ(loop.nextDueTime(), 5) << "only the system's call is due while suspended";
    EXPECT_EQ(loop.runUntilIdle(), 0u);
    loop.advance(29);
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, double>>{{"system", 5}}));
    EXPECT_DOUBLE_EQ(loop.awakeTime(), 1) << "the app's own time stands still while it is suspended";

    loop.setSuspended(false);
    loop.runUntilIdle();
    EXPECT_EQ(seen,
              (std::vector<std::pair<std::string, double>>{
                  {"system", 5}, {"post", 30}, {"hand-over", 30}, {"tick", 30}, {"after 3", 30}, {"after 6", 30}}));
    seen.clear();
    loop.advance(3);
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, double>>{{"tick", 32}}));
    timer.cancel();
    loop.setSuspended(true);
    loop.advance(10);
    loop.setSuspended(false);
    loop.advance(1);
    EXPECT_DOUBLE_EQ(loop.awakeTime(), 5) << "every suspension is left out";
}

TEST(RunLoop, ScopedTimerCancelsWhenItsOwnerGoes) {
    RunLoop loop(RunLoop::ClockKind::Virtual);
    bool fired = false;
    {
        platform::ScopedTimer t = loop.after(1, [&] { fired = true; });
    }
    loop.advance(2);
    EXPECT_FALSE(fired);
}

TEST(RunLoop, HandOverFromAnotherThreadRunsOnTheLoop) {
    RunLoop loop(RunLoop::ClockKind::Virtual);
    std::thread::id ranOn;
    std::thread worker([&] { loop.dispatchMain([&] { ranOn = std::this_thread::get_id(); }); });
    worker.join();
    EXPECT_TRUE(loop.runUntil([&] { return ranOn != std::thread::id(); }, 5));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// What another thread handed over before runUntilIdle is run by it, on either
// clock: the real clock moves on between the caller's reading of "now" and the
// hand-over's scheduling, and the hand-over still counts as due.
TEST(RunLoop, RunUntilIdleRunsWhatWasHandedOverBeforeIt) {
    for (auto kind : {RunLoop::ClockKind::Virtual, RunLoop::ClockKind::Real}) {
        RunLoop loop(kind);
        int ran = 0;
        for (int i = 0; i < 100; ++i) {
            std::thread worker([&] { loop.dispatchMain([&] { ++ran; }); });
            worker.join();
            loop.runUntilIdle();
            EXPECT_EQ(ran, i + 1) << (kind == RunLoop::ClockKind::Real ? "real" : "virtual") << " clock, hand-over "
                                  << i;
        }
    }
}

// Work on another thread holds the virtual clock while it is busy: its
// hand-overs land at the moment it was started, before a call due later,
// whether the loop asks it again on a short interval or waits to be woken.
TEST(RunLoop, BusyBackgroundWorkHoldsTheVirtualClockUntilItsHandOversAreIn) {
    for (auto signal : {RunLoop::WorkSignal::Polled, RunLoop::WorkSignal::Notified}) {
        SCOPED_TRACE(signal == RunLoop::WorkSignal::Polled ? "polled" : "notified");
        RunLoop loop(RunLoop::ClockKind::Virtual);
        std::atomic<bool> busy{true};
        std::vector<std::pair<std::string, double>> ran;
        auto token = loop.addBackgroundWork([&] { return busy.load(); }, signal);
        loop.after(0.5, [&] { ran.emplace_back("timer", loop.now()); });
        std::thread worker([&] {
            for (int i = 0; i < 3; ++i)
                loop.dispatchMain([&, i] { ran.emplace_back("part " + std::to_string(i), loop.now()); });
            busy = false;
            loop.wakeUp();
        });
        loop.advance(1);
        worker.join();
        std::vector<std::pair<std::string, double>> expected{
            {"part 0", 0}, {"part 1", 0}, {"part 2", 0}, {"timer", 0.5}};
        EXPECT_EQ(ran, expected);
    }
}

// Calls that keep falling due at one moment (each posts the next, as a page's
// navigations in a loop are handed over) hold a wait no longer than the moment
// limit: it gives up and says so, the virtual clock moves on as asked, and the
// calls due later still run in order.
TEST(RunLoop, CallsThatKeepFallingDueAtOneMomentHoldAWaitOnlyForTheMomentLimit) {
    for (auto kind : {RunLoop::ClockKind::Virtual, RunLoop::ClockKind::Real}) {
        SCOPED_TRACE(kind == RunLoop::ClockKind::Virtual ? "virtual" : "real");
        RunLoop loop(kind);
        loop.setMomentLimit(0.05);
        bool flooding = true;
        long posted = 0;
        std::function<void()> again = [&] {
            ++posted;
            if (flooding) loop.post(again);
        };
        loop.post(again);
        loop.advance(0.01);
        EXPECT_TRUE(loop.takeGaveUp());
        EXPECT_FALSE(loop.takeGaveUp()) << "asked once, cleared";
        EXPECT_GE(loop.now(), 0.01);
        loop.runUntilIdle();
        EXPECT_TRUE(loop.takeGaveUp());

        // A wait whose calls move the clock on is no flood: the limit holds for
        // each moment, not for the wait, so it runs to its end even with no
        // real time allowed at any one moment.
        flooding = false;
        loop.runUntilIdle();
        loop.takeGaveUp();
        if (kind == RunLoop::ClockKind::Virtual) {
            loop.setMomentLimit(0);
            int beats = 0;
            auto timer = loop.every(0.001, [&] { ++beats; });
            loop.advance(0.0105);
            EXPECT_FALSE(loop.takeGaveUp());
            EXPECT_EQ(beats, 10);
        }
        EXPECT_GT(posted, 1);
    }
}

// A virtual wait whose calls would take long in real time (many timers over a
// long time) stops once it has run them for its real-time limit: the clock
// stays at the last call it ran, and the calls due later run on the next wait.
TEST(RunLoop, AVirtualWaitStopsAtItsRealTimeLimitWhereItsCallsGotTo) {
    RunLoop loop(RunLoop::ClockKind::Virtual);
    long beats = 0;
    double lastBeat = 0;
    auto timer = loop.every(0.001, [&] {
        ++beats;
        lastBeat = loop.now();
    });
    EXPECT_FALSE(loop.advance(1e6, 0.05));
    EXPECT_GT(beats, 0);
    EXPECT_LT(loop.now(), 1e6);
    EXPECT_DOUBLE_EQ(loop.now(), lastBeat);
    const long before = beats;
    EXPECT_TRUE(loop.advance(0.0105, 10));
    EXPECT_EQ(beats, before + 10);
    // The timer's moments are sums of its interval, the wait's end one sum of
    // its length: they agree to rounding, whose size grows with how far the
    // first wait got (which the machine's speed decides).
    EXPECT_NEAR(loop.now(), lastBeat + 0.0005, 1e-9);
    // Without a limit, or on the real clock, a wait ends at its time.
    EXPECT_TRUE(loop.advance(0.1));
    RunLoop real(RunLoop::ClockKind::Real);
    EXPECT_TRUE(real.advance(0.01, 0));
}

// The wait limit bounds each wait for background work that stays busy: with
// nothing left, the loop runs what is due at once instead of waiting.
TEST(RunLoop, TheWaitLimitBoundsTheWaitForBackgroundWork) {
    RunLoop loop(RunLoop::ClockKind::Virtual);
    auto token = loop.addBackgroundWork([] { return true; });
    int asked = 0;
    loop.setWaitLimit([&] {
        ++asked;
        return 0.0;
    });
    bool ran = false;
    loop.after(1, [&] { ran = true; });
    const auto start = std::chrono::steady_clock::now();
    loop.advance(2);
    loop.runUntilIdle();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0)
        << "each wait took its own 10 seconds";
    EXPECT_TRUE(ran);
    EXPECT_GT(asked, 0);
}

TEST(RunLoop, ExceptionInATaskReachesTheUncaughtHandler) {
    RunLoop loop(RunLoop::ClockKind::Virtual);
    std::string caught;
    bool terminated = false;
    platform::setUncaughtExceptionHandler([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            caught = ex.what();
        }
    });
    platform::setTerminationAction([&] { terminated = true; });
    loop.post([] { throw std::runtime_error("boom"); });
    bool after = false;
    loop.post([&] { after = true; });
    loop.runUntilIdle();
    EXPECT_EQ(caught, "boom");
    EXPECT_TRUE(terminated);
    EXPECT_TRUE(after);
    platform::setUncaughtExceptionHandler(nullptr);
    platform::setTerminationAction(nullptr);
}
