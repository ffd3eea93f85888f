#pragma once
// The main run loop: delayed calls, repeating timers, next-turn posts and a
// thread-safe hand-over to the main thread. It runs on a real clock (the host)
// or on a virtual clock that only moves when a test advances it.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

using Task = std::function<void()>;

// A handle on a scheduled call or timer. Cancelling is idempotent; a handle that
// is dropped leaves its call scheduled (use ScopedTimer for owner-bound calls).
class TimerHandle {
public:
    TimerHandle() = default;
    void cancel();
    bool active() const;

private:
    friend class RunLoop;
    struct State {
        bool cancelled = false;
        bool fired = false;
        bool repeating = false;
    };
    explicit TimerHandle(std::shared_ptr<State> s) : state_(std::move(s)) {}
    std::shared_ptr<State> state_;
};

// Cancels its call when it goes out of scope, so a closed screen's timers never fire.
class ScopedTimer {
public:
    ScopedTimer() = default;
    ScopedTimer(TimerHandle h) : handle_(std::move(h)) {}  // NOLINT: implicit on purpose
    ScopedTimer(ScopedTimer&& o) noexcept : handle_(std::move(o.handle_)) { o.handle_ = {}; }
    ScopedTimer& operator=(ScopedTimer&& o) noexcept;
    ScopedTimer(const ScopedTimer&) = delete;
    ScopedTimer& operator=(const ScopedTimer&) = delete;
    ~ScopedTimer() { handle_.cancel(); }
    void cancel() { handle_.cancel(); }
    bool active() const { return handle_.active(); }

private:
    TimerHandle handle_;
};

// Owns a set of timers and cancels all of them when it is destroyed.
class TimerGroup {
public:
    TimerGroup() = default;
    TimerGroup(const TimerGroup&) = delete;
    TimerGroup& operator=(const TimerGroup&) = delete;
    ~TimerGroup() { cancelAll(); }
    void add(TimerHandle h);
    void cancelAll();

private:
    std::vector<TimerHandle> handles_;
};

class RunLoop {
public:
    enum class ClockKind { Real, Virtual };

    explicit RunLoop(ClockKind kind);
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // The main run loop of the current environment.
    static RunLoop& main();

    ClockKind clockKind() const { return kind_; }
    // Seconds since the loop was created (virtual or real).
    double now() const;

    // Calls `task` after `seconds`. Calls due at the same time run in the order
    // they were scheduled.
    TimerHandle after(double seconds, Task task);
    // Calls `task` every `interval` seconds until cancelled.
    TimerHandle every(double interval, Task task);
    // Calls `task` on the next turn of the loop.
    TimerHandle post(Task task);
    // Calls `task` after `seconds` for the system rather than the app (a local
    // notification's fire date, a background task's time running out): it
    // runs while the app is suspended too.
    TimerHandle systemAfter(double seconds, Task task);

    // Suspension: while the app is suspended, what it scheduled (delayed calls,
    // timers, posts and hand-overs from other threads) waits, and the clock
    // goes on; only the system's calls run. When it runs again, the calls that
    // fell due meanwhile run in the order they were due; a repeating timer that
    // missed several beats fires once and goes on at its next beat to come.
    void setSuspended(bool suspended);
    bool suspended() const { return suspended_; }
    // Seconds the app has run since the loop was created: now() less every
    // stretch it spent suspended. What the app captures by the clock (a sound
    // take, a film) is paced by it, so nothing is captured while it is suspended.
    double awakeTime() const;
    // Thread-safe: hands `task` to the main thread; it runs on the next turn.
    void dispatchMain(Task task);

    // Virtual clock: runs everything due up to now + seconds, in order, moving the
    // clock to each call's due time. Real clock: runs the loop for that long.
    // On the virtual clock a run of calls may take long in real time (a day of
    // a playing player's timers): once it has run them for `realLimit` seconds
    // of real time, it gives up and leaves the clock at the due time of the last
    // call it ran; what is still due stays for later. Returns false when it gave
    // up so (the real clock always waits the whole time asked).
    bool advance(double seconds, double realLimit = std::numeric_limits<double>::infinity());
    // Work on other threads the virtual clock waits for (a decoder filling its
    // buffer, say): while `busy` answers true, the virtual clock does not move
    // on. Before each call that advance() and runUntilIdle() run, the loop takes
    // the hand-overs that arrive (real time, at most 10 seconds) until no
    // registered work is busy, so what those threads do lands at the same
    // virtual moment every run. `busy` is asked on the main thread and must be
    // cheap and thread-safe. The work is registered while the token lives. The
    // real clock ignores it.
    // `signal` says how the loop learns that the work may have stopped being
    // busy: it asks again every 2 ms (Polled), or after the work calls wakeUp()
    // (Notified: the work calls it after every change from busy to not busy
    // made off the main thread).
    enum class WorkSignal { Polled, Notified };
    [[nodiscard]] std::shared_ptr<void> addBackgroundWork(std::function<bool()> busy,
                                                          WorkSignal signal = WorkSignal::Polled);
    // Thread-safe: ends a wait of the loop early, so that it asks its
    // background work again.
    void wakeUp();
    // Runs everything that is due now (posts and hand-overs included), without
    // moving the clock. Returns the number of calls run.
    std::size_t runUntilIdle();
    // Waits (in real time, at most `realTimeout` seconds) for hand-overs from other
    // threads, running due calls, until `done` answers true. The virtual clock does
    // not move. Returns done().
    bool runUntil(const std::function<bool()>& done, double realTimeout = 10.0);
    // Work that keeps falling due at one moment (a page that navigates in a
    // loop, each navigation handed over at once) would hold advance() and
    // runUntilIdle() for good. From now on, advance() gives up once it has
    // run for `realSeconds` of real time without the virtual clock moving on
    // (on the real clock: past the end of its wait), and then moves the clock
    // on as asked; runUntilIdle() gives up after that long in all. What is
    // still due stays for later. Unlimited until set.
    void setMomentLimit(double realSeconds) { momentLimit_ = realSeconds; }
    // Whether advance() or runUntilIdle() gave up since this was last asked.
    bool takeGaveUp() { return std::exchange(gaveUp_, false); }
    // The real seconds the loop may still wait for its background work
    // (addBackgroundWork), asked at each such wait: whoever drives the loop
    // (the host, one window per scenario line) bounds all its waits in one
    // place. Unset: each wait takes at most its own 10 seconds.
    void setWaitLimit(std::function<double()> secondsLeft) { waitLimit_ = std::move(secondsLeft); }
    // A watch on what holds the main thread: told, after each call the loop
    // runs (a delayed call, a timer's beat, a post, a hand-over), the real
    // seconds it took. Null: none.
    void setCallWatch(std::function<void(double realSeconds)> watch) { callWatch_ = std::move(watch); }
    // Real clock: runs until stop() is called.
    void run();
    void stop();

    // Number of calls scheduled and not yet run or cancelled.
    std::size_t pendingCount() const;
    // Due time of the next scheduled call, or a negative number when none.
    double nextDueTime() const;
    // The same of the calls that run once (a delayed call, a post), repeating
    // timers left out: what the app will still do on its own, once.
    double nextDueOnceTime() const;

    // Virtual clock: work running on other threads whose results will come
    // back here (the host's network exchanges) finishes before the clock moves
    // past now and before a settle ends. `wait` blocks until that work has
    // ended; its hand-overs then run at the current time. Unset: the clock
    // does not wait for other threads.
    void setBackgroundWait(std::function<void()> wait) { backgroundWait_ = std::move(wait); }
    // The wait set now (empty when none), to be put back after a while with another.
    const std::function<void()>& backgroundWait() const { return backgroundWait_; }

    // Another event loop that runs on the main thread beside this one (a live
    // web engine's): while this loop waits for work, it runs that loop's
    // events instead of sleeping. `wait(seconds)` runs them for at most that
    // long and returns after the first; `wake`, called from any thread, ends
    // such a wait early, so that a hand-over is not kept waiting. Null: none.
    void setForeignLoop(void (*wait)(double seconds), void (*wake)());

    bool isMainThread() const;
    // Which turn of the loop runs now: the number of calls it has started, so
    // that what one call does sees one number (until it runs the loop itself,
    // waiting for something: the calls run meanwhile count).
    std::uint64_t turn() const { return turns_; }
    // Drops every scheduled call and hand-over without running it (the app ends).
    void discardPending();

    // A way back to this loop that other threads may keep for longer than the
    // loop lives: while the loop exists, `loop` points to it (read it under
    // `mutex`); when the loop is destroyed it becomes null, and hand-overs
    // through the gate are dropped. Queues (platform/Queues.h) use it.
    struct Gate {
        std::mutex mutex;
        RunLoop* loop = nullptr;
    };
    std::shared_ptr<Gate> gate() const { return gate_; }

private:
    struct Entry {
        Task task;
        std::shared_ptr<TimerHandle::State> state;
        double interval = 0;  // > 0 for repeating timers
        bool system = false;  // runs while the app is suspended
    };
    using Key = std::pair<double, std::uint64_t>;

    TimerHandle schedule(double due, Task task, double interval, bool system = false);
    void awaitBackgroundWork();
    bool runOneDue(double limit);
    // Whether calls held the loop for `heldSeconds` of real time past the
    // moment limit; if so, the loop gives up (takeGaveUp tells).
    bool pastMomentLimit(double heldSeconds);
    void drainInbox(double limit);
    // Waits at most `seconds` for a hand-over (running the foreign loop, if any).
    void waitForWork(double seconds);
    void invoke(Task& task);

    ClockKind kind_;
    double virtualNow_ = 0;
    double realStart_ = 0;
    std::uint64_t seq_ = 0;
    std::uint64_t turns_ = 0;
    std::map<Key, Entry> queue_;
    std::mutex inboxMutex_;
    std::condition_variable inboxCv_;
    std::vector<Task> inbox_;
    bool woken_ = false;  // wakeUp() was called since the last wait
    void (*foreignWait_)(double) = nullptr;
    std::atomic<void (*)()> foreignWake_{nullptr};
    bool stopRequested_ = false;
    bool suspended_ = false;
    double suspendedSince_ = 0;  // now() when the current suspension began
    double suspendedTotal_ = 0;  // seconds of the suspensions that ended
    std::function<void()> backgroundWait_;
    std::function<double()> waitLimit_;
    std::function<void(double)> callWatch_;
    std::thread::id mainThread_;
    std::shared_ptr<Gate> gate_;
    struct BackgroundWork {
        std::weak_ptr<void> alive;
        std::function<bool()> busy;
        WorkSignal signal = WorkSignal::Polled;
    };
    std::vector<BackgroundWork> work_;
    bool awaiting_ = false;
    double momentLimit_ = std::numeric_limits<double>::infinity();
    bool gaveUp_ = false;
};

// Uncaught exceptions: the run loop catches what a task throws and reports it
// here, as the platform reports an exception that reaches the top of the loop.
using UncaughtExceptionHandler = std::function<void(std::exception_ptr)>;
void setUncaughtExceptionHandler(UncaughtExceptionHandler handler);
UncaughtExceptionHandler uncaughtExceptionHandler();
// What happens after the handler ran: the host ends the process; tests record.
void setTerminationAction(std::function<void()> action);
// Reports an exception: calls the handler, then the termination action.
void reportUncaughtException(std::exception_ptr e);

}  // namespace platform
