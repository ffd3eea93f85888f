/*
 * Scheduled calls live in a map keyed by due time and a sequence number; other threads hand over
 * tasks through a mutex-guarded inbox, which drainInbox turns into ordinary entries. runOneDue
 * runs the earliest due, uncancelled call that may run now, one per call; advance, runUntilIdle,
 * runUntil and run drive it in loops bounded by real-time limits. On the virtual clock, time moves
 * only to the due time of each call run, and registered background work is waited for first. A
 * task's exception goes to a process-wide handler and termination action, kept in static slots
 * under one mutex.
 */
#include "platform/core/RunLoop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/core/Environment.h"

namespace platform {

namespace {

double realSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Function-local statics, made on first use.
std::mutex& handlerMutex() {
    static std::mutex m;
    return m;
}
UncaughtExceptionHandler& handlerSlot() {
    static UncaughtExceptionHandler h;
    return h;
}
std::function<void()>& terminationSlot() {
    static std::function<void()> t;
    return t;
}

}  // namespace

void TimerHandle::cancel() {
    // Only flags the call; runOneDue or discardPending removes its entry later. A default handle
    // has no state, so this does nothing.
    if (state_) state_->cancelled = true;
}

// A one-shot call is active until it fires; a repeating timer stays active until it is cancelled.
bool TimerHandle::active() const { return state_ && !state_->cancelled && (state_->repeating || !state_->fired); }

ScopedTimer& ScopedTimer::operator=(ScopedTimer&& o) noexcept {
    if (this != &o) {
        // This side's own call is cancelled before it takes over the other side's, and the source
        // is emptied so that its destructor cancels nothing.
        handle_.cancel();
        handle_ = std::move(o.handle_);
        o.handle_ = {};
    }
    return *this;
}

void TimerGroup::add(TimerHandle h) {
    // Forget handles whose calls are over, so a long-lived owner does not grow.
    std::erase_if(handles_, [](const TimerHandle& t) { return !t.active(); });
    handles_.push_back(std::move(h));
}

void TimerGroup::cancelAll() {
    for (auto& h : handles_) h.cancel();
    handles_.clear();
}

RunLoop::RunLoop(ClockKind kind)
    : kind_(kind), realStart_(realSeconds()), mainThread_(std::this_thread::get_id()), gate_(std::make_shared<Gate>()) {
    gate_->loop = this;
}

RunLoop::~RunLoop() {
    // Close the gate first: a worker finishing now drops its hand-over instead
    // of touching a loop that is going away.
    std::lock_guard<std::mutex> lock(gate_->mutex);
    gate_->loop = nullptr;
}

RunLoop& RunLoop::main() { return Environment::current().runLoop(); }

double RunLoop::now() const { return kind_ == ClockKind::Virtual ? virtualNow_ : realSeconds() - realStart_; }

TimerHandle RunLoop::schedule(double due, Task task, double interval, bool system) {
    auto state = std::make_shared<TimerHandle::State>();
    state->repeating = interval > 0;
    // The sequence number breaks ties, so two calls due at 5.0 get keys (5.0, 7) and (5.0, 8) and
    // run in that order.
    queue_.emplace(Key{due, seq_++}, Entry{std::move(task), state, interval, system});
    inboxCv_.notify_all();
    return TimerHandle(state);
}

TimerHandle RunLoop::after(double seconds, Task task) {
    // A negative delay is clamped, so the call is never due in the past.
    if (seconds < 0) seconds = 0;
    return schedule(now() + seconds, std::move(task), 0);
}

TimerHandle RunLoop::every(double interval, Task task) {
    // An interval of zero or less still repeats (interval > 0), so each reschedule moves forward.
    if (interval <= 0) interval = 0.0001;
    return schedule(now() + interval, std::move(task), interval);
}

TimerHandle RunLoop::post(Task task) { return schedule(now(), std::move(task), 0); }

TimerHandle RunLoop::systemAfter(double seconds, Task task) {
    // `system` lets runOneDue run this call while the app is suspended.
    return schedule(now() + std::max(0.0, seconds), std::move(task), 0, true);
}

void RunLoop::setSuspended(bool suspended) {
    // Only changes of state count, so calling this twice with true keeps the first start.
    // Suspended at 10 and resumed at 25 adds 15.
    if (suspended && !suspended_) suspendedSince_ = now();
    if (!suspended && suspended_) suspendedTotal_ += now() - suspendedSince_;
    suspended_ = suspended;
    inboxCv_.notify_all();
}

double RunLoop::awakeTime() const {
    double t = now();
    // At now 40, with 15 seconds of ended suspensions and one running since 35, this gives 40 - 15
    // - 5 = 20.
    return t - suspendedTotal_ - (suspended_ ? t - suspendedSince_ : 0);
}

void RunLoop::dispatchMain(Task task) {
    {
        std::lock_guard<std::mutex> lock(inboxMutex_);
        inbox_.push_back(std::move(task));
    }
    inboxCv_.notify_all();
    // The foreign wake is atomic because any thread may call this while the main thread sets it.
    if (auto wake = foreignWake_.load()) wake();
}

void RunLoop::wakeUp() {
    {
        std::lock_guard<std::mutex> lock(inboxMutex_);
        // The flag makes the next waitForWork return at once, even if that wait starts only after
        // this call.
        woken_ = true;
    }
    inboxCv_.notify_all();
    if (auto wake = foreignWake_.load()) wake();
}

void RunLoop::setForeignLoop(void (*wait)(double), void (*wake)()) {
    foreignWait_ = wait;
    foreignWake_.store(wake);
}

void RunLoop::waitForWork(double seconds) {
    if (foreignWait_) {
        {
            std::lock_guard<std::mutex> lock(inboxMutex_);
            bool woken = std::exchange(woken_, false);
            // With a foreign loop, a pending hand-over or wake skips its wait, and the wake is
            // consumed here.
            if (!inbox_.empty() || woken) return;
        }
        foreignWait_(seconds);
        return;
    }
    std::unique_lock<std::mutex> lock(inboxMutex_);
    // Returns early on a hand-over or wake, otherwise after `seconds`; the wake flag is reset
    // either way.
    inboxCv_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return !inbox_.empty() || woken_; });
    woken_ = false;
}

void RunLoop::drainInbox(double limit) {
    std::vector<Task> tasks;
    {
        std::lock_guard<std::mutex> lock(inboxMutex_);
        tasks.swap(inbox_);
    }
    // Due now, but no later than the limit of the run that takes them: on the
    // real clock "now" has moved on since the caller read it, and what was
    // handed over before the run is for that run.
    const double due = std::min(now(), limit);
    // Hand-overs become ordinary app calls, so they wait while the app is suspended. Their new
    // sequence numbers keep their arrival order and put them after calls already due at that time.
    for (auto& t : tasks) schedule(due, std::move(t), 0);
}

void RunLoop::invoke(Task& task) {
    // Counts started calls, those that throw included.
    ++turns_;
    const bool watched = static_cast<bool>(callWatch_);
    const double start = watched ? realSeconds() : 0;
    try {
        task();
    } catch (...) {
        // The exception does not leave the loop; the report may end the process.
        reportUncaughtException(std::current_exception());
    }
    // A copy: the call may have set another watch, or taken this one away.
    if (auto watch = callWatch_; watch && watched) watch(realSeconds() - start);
}

bool RunLoop::runOneDue(double limit) {
    // Draining first lets the hand-overs run in due order with everything else.
    drainInbox(limit);
    // A suspended app's threads are frozen as well: nothing to wait for.
    if (kind_ == ClockKind::Virtual && backgroundWait_ && !suspended_) {
        // Before anything later than now runs, or before reporting idle, the
        // background work finishes and hands its results over at this time.
        bool dueNow = false;
        // Only the first uncancelled entry is looked at, which is the earliest due. An empty queue
        // counts as nothing due now, so the background work is awaited.
        for (const auto& [key, entry] : queue_) {
            if (entry.state->cancelled) continue;
            dueNow = key.first <= virtualNow_;
            break;
        }
        if (!dueNow) {
            backgroundWait_();
            drainInbox(limit);
        }
    }
    for (auto it = queue_.begin(); it != queue_.end();) {
        // The map is sorted, so the first entry past the limit ends the search.
        if (it->first.first > limit) return false;
        if (it->second.state->cancelled) {
            it = queue_.erase(it);
            continue;
        }
        // A skipped app call keeps its place, while later system calls can still run.
        if (suspended_ && !it->second.system) {
            ++it;  // the app's call waits until the app runs again
            continue;
        }
        // The entry is taken out before it runs, so the call may schedule or cancel anything
        // without spoiling this iterator.
        Entry entry = std::move(it->second);
        double due = it->first.first;
        queue_.erase(it);
        // The virtual clock never goes back. A hand-over due at min(now, limit) runs at the
        // current moment.
        if (kind_ == ClockKind::Virtual && due > virtualNow_) virtualNow_ = due;
        if (entry.interval > 0) {
            // Reschedule first, so the timer keeps its place and can cancel itself.
            // A timer that fires late (after a suspension) goes on at its next
            // beat to come instead of firing once for every beat it missed.
            double next = due + entry.interval;
            if (double current = now(); next <= current)
                next = due + entry.interval * (std::floor((current - due) / entry.interval) + 1);
            // The run uses its own copy, so it is unaffected if the requeued entry is dropped
            // while it runs.
            Task copy = entry.task;
            queue_.emplace(Key{next, seq_++}, Entry{entry.task, entry.state, entry.interval, entry.system});
            invoke(copy);
        } else {
            // Marks a one-shot call as inactive for TimerHandle::active.
            entry.state->fired = true;
            invoke(entry.task);
        }
        return true;
    }
    return false;
}

bool RunLoop::pastMomentLimit(double heldSeconds) {
    // The limit is infinite until set, so this never gives up before then.
    if (heldSeconds <= momentLimit_) return false;
    gaveUp_ = true;
    return true;
}

std::shared_ptr<void> RunLoop::addBackgroundWork(std::function<bool()> busy, WorkSignal signal) {
    // Registration lasts as long as the returned token; the loop keeps only a weak reference and
    // prunes expired ones here.
    auto token = std::make_shared<int>(0);
    std::erase_if(work_, [](const BackgroundWork& w) { return w.alive.expired(); });
    work_.push_back({token, std::move(busy), signal});
    return token;
}

void RunLoop::awaitBackgroundWork() {
    // `awaiting_` stops a call run inside this wait from starting another wait.
    if (kind_ != ClockKind::Virtual || work_.empty() || awaiting_ || suspended_) return;
    awaiting_ = true;
    // With a moment limit of 3 and a wait limit answering 1.5, the wait lasts at most 1.5 s; a
    // negative answer means no wait.
    double longest = std::min(10.0, momentLimit_);
    if (waitLimit_) longest = std::min(longest, std::max(0.0, waitLimit_()));
    const double deadline = realSeconds() + longest;
    for (;;) {
        std::erase_if(work_, [](const BackgroundWork& w) { return w.alive.expired(); });
        // The list may change while it is asked (a check that ends its work).
        auto work = work_;
        bool busy = false;
        bool polled = false;
        for (const auto& w : work) {
            if (w.alive.expired() || !w.busy) continue;
            if (w.busy()) busy = true;
            if (w.signal == WorkSignal::Polled) polled = true;
        }
        if (!busy || realSeconds() > deadline) break;
        // Hand-overs that arrived run now, at the current time.
        while (runOneDue(virtualNow_) && realSeconds() <= deadline) {}
        // Work that wakes the loop is waited for without asking in between.
        waitForWork(polled ? 0.002 : std::max(0.0, deadline - realSeconds()));
    }
    awaiting_ = false;
}

bool RunLoop::advance(double seconds, double realLimit) {
    if (kind_ == ClockKind::Virtual) {
        // A negative `seconds` counts as zero.
        double target = virtualNow_ + (seconds > 0 ? seconds : 0);
        double moment = virtualNow_;
        const double start = realSeconds();
        double since = start;
        for (;;) {
            awaitBackgroundWork();
            if (!runOneDue(target)) break;
            const double real = realSeconds();
            // `since` is the real time at which the clock last moved. Staying at one virtual
            // moment past the moment limit ends the loop, and the clock then jumps to the target.
            if (virtualNow_ != moment) {
                moment = virtualNow_;
                since = real;
            } else if (pastMomentLimit(real - since)) {
                break;
            }
            if (real - start > realLimit) return false;  // the clock stays where the calls got it
        }
        // Even with nothing due, the clock ends at the target.
        virtualNow_ = target;
        return true;
    }
    double end = now() + seconds;
    stopRequested_ = false;
    while (!stopRequested_) {
        while (runOneDue(now())) {
            // Gives up once due calls hold the loop past the end of the wait by more than the
            // moment limit.
            if (stopRequested_ || pastMomentLimit(now() - end)) return true;
        }
        double remaining = end - now();
        if (remaining <= 0) return true;
        double next = nextDueTime();
        double wait = remaining;
        // Sleeps until the next due call or the end, whichever comes first; a hand-over ends the
        // wait early.
        if (next >= 0 && next - now() < wait) wait = std::max(0.0, next - now());
        waitForWork(wait);
    }
    return true;
}

std::size_t RunLoop::runUntilIdle() {
    std::size_t count = 0;
    const double since = realSeconds();
    for (;;) {
        awaitBackgroundWork();
        // On the virtual clock, now() is virtualNow_, so the clock stays where it is.
        if (!runOneDue(now())) break;
        ++count;
        // Measured from the start of the whole run, not of one moment.
        if (pastMomentLimit(realSeconds() - since)) break;
    }
    return count;
}

bool RunLoop::runUntil(const std::function<bool()>& done, double realTimeout) {
    double deadline = realSeconds() + realTimeout;
    for (;;) {
        if (kind_ == ClockKind::Virtual)
            runUntilIdle();
        else
            while (runOneDue(now()) && realSeconds() < deadline) {}
        if (done()) return true;
        double remaining = deadline - realSeconds();
        // One last check once the deadline has passed.
        if (remaining <= 0) return done();
        // At most 50 ms, so `done` is asked again even without a hand-over.
        double wait = std::min(remaining, 0.05);
        if (kind_ == ClockKind::Real) {
            double next = nextDueTime();
            if (next >= 0) wait = std::min(wait, std::max(0.0, next - now()));
        }
        waitForWork(wait);
    }
}

void RunLoop::run() {
    stopRequested_ = false;
    while (!stopRequested_) advance(0.05);
}

void RunLoop::stop() { stopRequested_ = true; }

std::size_t RunLoop::pendingCount() const {
    std::size_t n = 0;
    for (auto& [k, e] : queue_)
        if (!e.state->cancelled) ++n;
    return n;
}

double RunLoop::nextDueTime() const {
    for (auto& [k, e] : queue_)
        if (!e.state->cancelled && (!suspended_ || e.system)) return k.first;
    return -1;
}

double RunLoop::nextDueOnceTime() const {
    for (auto& [k, e] : queue_)
        if (!e.state->cancelled && e.interval <= 0 && (!suspended_ || e.system)) return k.first;
    return -1;
}

void RunLoop::discardPending() {
    // Move everything out first: destroying a call may schedule or cancel others.
    for (int round = 0; round < 16 && (!queue_.empty() || !inbox_.empty()); ++round) {
        std::map<Key, Entry> queued;
        queued.swap(queue_);
        std::vector<Task> inbox;
        {
            std::lock_guard<std::mutex> lock(inboxMutex_);
            inbox.swap(inbox_);
        }
    }
}

// The main thread is the one that constructed the loop.
bool RunLoop::isMainThread() const { return std::this_thread::get_id() == mainThread_; }

void setUncaughtExceptionHandler(UncaughtExceptionHandler handler) {
    std::lock_guard<std::mutex> lock(handlerMutex());
    handlerSlot() = std::move(handler);
}

UncaughtExceptionHandler uncaughtExceptionHandler() {
    std::lock_guard<std::mutex> lock(handlerMutex());
    return handlerSlot();
}

void setTerminationAction(std::function<void()> action) {
    std::lock_guard<std::mutex> lock(handlerMutex());
    terminationSlot() = std::move(action);
}

void reportUncaughtException(std::exception_ptr e) {
    UncaughtExceptionHandler handler;
    std::function<void()> terminate;
    {
        std::lock_guard<std::mutex> lock(handlerMutex());
        // The handler and action are copied under the lock and called outside it, so a handler may
        // set a new handler without deadlocking on this non-recursive mutex.
        handler = handlerSlot();
        terminate = terminationSlot();
    }
    if (handler) {
        try {
            handler(e);
        } catch (...) {
            // A failing handler must not hide the original exception's end.
        }
    }
    if (terminate) {
        // A set termination action takes the place of ending the process, and control returns to
        // invoke.
        terminate();
        return;
    }
    std::fputs("uncaught exception: the app ends\n", stderr);
    std::fflush(stderr);
    std::_Exit(134);
}

}  // namespace platform
