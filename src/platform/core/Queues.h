#pragma once
// Work off the main thread: a small global queue (a pool of worker threads) and
// serial queues (one worker, tasks one at a time in the order given). Results go
// back to the main thread with dispatchMain(): a task remembers the main run
// loop that was current when it was queued, and hands its results to that loop.
// When that loop is gone (its environment ended), the results are dropped.

#include <memory>
#include <string>

#include "platform/core/RunLoop.h"

namespace platform {

// A way back to one main run loop, safe to keep and use on any thread.
class MainThreadLink {
public:
    MainThreadLink() = default;
    // Inside a queued task: the loop captured when the task was queued.
    // Elsewhere: the run loop of the current environment (none without one).
    static MainThreadLink current();
    // Hands `task` to the loop; false (and the task dropped) when the loop is gone.
    bool dispatch(Task task) const;
    // Ends a wait of the loop early (RunLoop::wakeUp); nothing when the loop is gone.
    void wakeUp() const;
    bool alive() const;

private:
    explicit MainThreadLink(std::shared_ptr<RunLoop::Gate> gate) : gate_(std::move(gate)) {}
    std::shared_ptr<RunLoop::Gate> gate_;
};

// Runs `task` on a worker of the global queue. Tasks may run at the same time.
void dispatchGlobal(Task task);

// Hands `task` to the main run loop: the one captured by the running queued task,
// or the current environment's. Dropped when that loop is gone.
void dispatchMain(Task task);

// True on a worker thread of the global queue or of a serial queue.
bool onQueueWorker();

// True once the process is ending and the global queue is being torn down; long
// work (a network exchange) checks it to stop early.
bool queuesShuttingDown();

class SerialQueue {
public:
    explicit SerialQueue(std::string name);
    // Runs the tasks already queued, then joins the worker.
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& name() const { return name_; }
    // Queues `task`; it runs after every task queued before it, never alongside one.
    void async(Task task);

private:
    struct Impl;
    std::string name_;
    std::shared_ptr<Impl> impl_;
};

}  // namespace platform
