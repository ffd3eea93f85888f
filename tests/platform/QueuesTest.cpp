/*
 * Tests of the dispatch queues. A SerialQueue runs its tasks one at a time, in order, on a worker
 * thread, while dispatchGlobal runs tasks side by side. dispatchMain hands work back to the main
 * loop, which runs it only when that loop is turned. Each test owns a ScratchEnvironment and
 * drives its loop with runUntil. Work handed back after that environment has ended is refused and
 * never reaches a later environment. Destroying a serial queue drains it, and an exception
 * escaping queued work is reported on the main thread.
 */
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Queues.h"
#include "support/ScratchEnvironment.h"

using platform::dispatchGlobal;
using platform::dispatchMain;
using platform::SerialQueue;
using tovimar::test::ScratchEnvironment;

namespace {

// A one-shot signal between threads, with a real-time limit so a broken queue
// fails the test instead of hanging it.
class Signal {
public:
    // The flag is set under the lock so a waiter cannot miss it between checking and sleeping; the
    // notify comes after the lock is released.
    void raise() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            raised_ = true;
        }
        cv_.notify_all();
    }
    // Returns true if the signal was raised within the limit, even when it was raised before the
    // wait began, and false on timeout. The predicate also guards against spurious wakeups.
    bool wait(double seconds = 5) {
        std::unique_lock<std::mutex> lock(mutex_);
        return cv_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return raised_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool raised_ = false;
};

}  // namespace

TEST(Queues, SerialQueueRunsTasksOneAtATimeInTheOrderGiven) {
    ScratchEnvironment scratch;
    SerialQueue queue("order");
    std::vector<int> seen;  // touched only by the queue's worker
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    bool done = false;
    for (int i = 0; i < 200; ++i) {
        queue.async([&, i] {
            // fetch_add returns the count from before this task, so anything but 0 means another
            // task of the queue was running at the same moment.
            if (running.fetch_add(1) != 0) overlapped = true;
            seen.push_back(i);
            // Yielding in the middle of a task widens the window in which an overlap would show.
            std::this_thread::yield();
            running.fetch_sub(1);
            // The last task hands a flag back to the main loop instead of setting done itself, so
            // done is only ever touched on the main thread.
            if (i == 199) dispatchMain([&] { done = true; });
        });
    }
    ASSERT_TRUE(scratch.loop().runUntil([&] { return done; }, 5));
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(seen.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(seen[i], i);
}

TEST(Queues, WorkHandedBackRunsOnTheMainThreadEvenFromNestedWork) {
    ScratchEnvironment scratch;
    std::thread::id mainRanOn, workerRanOn;
    SerialQueue queue("nested");
    dispatchGlobal([&] {
        workerRanOn = std::this_thread::get_id();
        // Work queued from a worker reports to the same main loop.
        queue.async([&] { dispatchMain([&] { mainRanOn = std::this_thread::get_id(); }); });
    });
    // An unset thread id equals std::thread::id(), so the loop turns until the handed-back work
    // has recorded where it ran.
    ASSERT_TRUE(scratch.loop().runUntil([&] { return mainRanOn != std::thread::id(); }, 5));
    EXPECT_EQ(mainRanOn, std::this_thread::get_id());
    EXPECT_NE(workerRanOn, std::this_thread::get_id());
}

TEST(Queues, HandOverWaitsForTheMainLoopToTurn) {
    ScratchEnvironment scratch;
    Signal handedOver;
    bool ran = false;
    dispatchGlobal([&] {
        dispatchMain([&] { ran = true; });
        handedOver.raise();
    });
    ASSERT_TRUE(handedOver.wait());
    EXPECT_FALSE(ran);  // nothing runs behind the main thread's back
    // Only turning the loop runs the handed-over work.
    scratch.loop().runUntil([&] { return ran; }, 5);
    EXPECT_TRUE(ran);
}

TEST(Queues, GlobalQueueRunsTasksSideBySide) {
    ScratchEnvironment scratch;
    Signal first, second;
    std::atomic<bool> firstSawSecond{false}, secondSawFirst{false};
    std::atomic<int> finished{0};
    // Each task waits for the other: they only both succeed when run at the same time.
    dispatchGlobal([&] {
        first.raise();
        // Run one after the other, this wait would time out after 5 seconds and leave the flag
        // false.
        firstSawSecond = second.wait();
        ++finished;
    });
    dispatchGlobal([&] {
        second.raise();
        secondSawFirst = first.wait();
        ++finished;
    });
    ASSERT_TRUE(scratch.loop().runUntil([&] { return finished == 2; }, 10));
    EXPECT_TRUE(firstSawSecond);
    EXPECT_TRUE(secondSawFirst);
}

TEST(Queues, ResultsForAnEnvironmentThatEndedAreDropped) {
    auto scratch = std::make_unique<ScratchEnvironment>();
    Signal environmentGone, attempted;
    std::atomic<bool> accepted{true};
    std::atomic<bool> ran{false};
    dispatchGlobal([&] {
        // The worker tries to hand back only after the environment has ended.
        environmentGone.wait();
        // dispatch reports whether the work was accepted; for an ended environment it returns
        // false and the work never runs.
        accepted = platform::MainThreadLink::current().dispatch([&] { ran = true; });
        attempted.raise();
    });
    scratch->end();
    environmentGone.raise();
    ASSERT_TRUE(attempted.wait());
    EXPECT_FALSE(accepted);
    EXPECT_FALSE(ran);
    // A later environment does not receive the old work's results either.
    ScratchEnvironment next;
    // Turning a fresh environment's loop must not run the refused work either.
    next.loop().runUntilIdle();
    EXPECT_FALSE(ran);
}

TEST(Queues, DestroyingASerialQueueFinishesWhatWasQueued) {
    ScratchEnvironment scratch;
    std::atomic<int> count{0};
    {
        SerialQueue queue("drain");
        // The queue goes out of scope right after the work is queued. count is checked immediately
        // afterwards, so the destructor has to finish all 50 tasks before it returns.
        for (int i = 0; i < 50; ++i) queue.async([&] { ++count; });
    }
    EXPECT_EQ(count, 50);
}

TEST(Queues, ExceptionEscapingQueuedWorkIsReportedOnTheMainLoop) {
    ScratchEnvironment scratch;
    std::string caught;
    std::thread::id reportedOn;
    platform::setUncaughtExceptionHandler([&](std::exception_ptr e) {
        reportedOn = std::this_thread::get_id();
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            caught = ex.what();
        }
    });
    platform::setTerminationAction([] {});
    dispatchGlobal([] { throw std::runtime_error("worker failed"); });
    bool reported = scratch.loop().runUntil([&] { return !caught.empty(); }, 5);
    // The hooks are reset before the ASSERT, because a failing ASSERT returns from the test and
    // would leave them installed.
    platform::setUncaughtExceptionHandler(nullptr);
    platform::setTerminationAction(nullptr);
    ASSERT_TRUE(reported);
    EXPECT_EQ(caught, "worker failed");
    // The handler ran on the main thread, not on the worker that threw.
    EXPECT_EQ(reportedOn, std::this_thread::get_id());
}
