#include "platform/core/Queues.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

#include "platform/core/Environment.h"

namespace platform {

namespace {

using GatePtr = std::shared_ptr<RunLoop::Gate>;

// Set while a queued task runs on this thread: the main loop it reports to.
thread_local bool tl_worker = false;
thread_local GatePtr tl_gate;

std::atomic<bool> g_shuttingDown{false};

struct Item {
    Task task;
    GatePtr gate;
};

GatePtr captureGate() {
    if (tl_worker) return tl_gate;
    if (Environment::hasCurrent()) return Environment::current().runLoop().gate();
    return nullptr;
}

// Runs one queued task with its main loop in reach. An exception that escapes
// the task is rethrown on the main loop, which reports it as any uncaught
// exception; without a main loop it is reported here.
void runItem(Item& item) {
    tl_gate = item.gate;
    try {
        item.task();
    } catch (...) {
        auto error = std::current_exception();
        MainThreadLink link = MainThreadLink::current();
        if (!link.dispatch([error] { std::rethrow_exception(error); })) reportUncaughtException(error);
    }
    item = {};
    tl_gate.reset();
}

class GlobalPool {
public:
    static constexpr std::size_t kMaxThreads = 16;

    ~GlobalPool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            g_shuttingDown = true;
        }
        cv_.notify_all();
        for (auto& t : threads_) t.join();
        // Tasks that never started are dropped with the process.
        queue_.clear();
    }

    void push(Item item) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
        queue_.push_back(std::move(item));
        // A new worker only when the idle ones cannot take everything queued.
        if (queue_.size() > idle_ && threads_.size() < kMaxThreads) threads_.emplace_back([this] { work(); });
        cv_.notify_one();
    }

private:
    void work() {
        tl_worker = true;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            ++idle_;
            cv_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            --idle_;
            if (stopping_) return;
            Item item = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            runItem(item);
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Item> queue_;
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

GlobalPool& globalPool() {
    static GlobalPool pool;
    return pool;
}

}  // namespace

MainThreadLink MainThreadLink::current() { return MainThreadLink(captureGate()); }

bool MainThreadLink::dispatch(Task task) const {
    if (!gate_) return false;
    std::lock_guard<std::mutex> lock(gate_->mutex);
    if (!gate_->loop) return false;
    gate_->loop->dispatchMain(std::move(task));
    return true;
}

void MainThreadLink::wakeUp() const {
    if (!gate_) return;
    std::lock_guard<std::mutex> lock(gate_->mutex);
    if (gate_->loop) gate_->loop->wakeUp();
}

bool MainThreadLink::alive() const {
    if (!gate_) return false;
    std::lock_guard<std::mutex> lock(gate_->mutex);
    return gate_->loop != nullptr;
}

void dispatchGlobal(Task task) { globalPool().push(Item{std::move(task), captureGate()}); }

void dispatchMain(Task task) { MainThreadLink::current().dispatch(std::move(task)); }

bool onQueueWorker() { return tl_worker; }

bool queuesShuttingDown() { return g_shuttingDown; }

struct SerialQueue::Impl {
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<Item> queue;
    std::thread worker;
    pid_t workerProcess = 0;  // the process the worker runs in
    bool stopping = false;

    // A process forked after the worker was made (a kill test's child) has no
    // such thread: the handle is let go without a join, and a new worker starts.
    void forgetWorkerOfAnotherProcess() {
        if (worker.joinable() && workerProcess != ::getpid()) new std::thread(std::move(worker));
    }

    static void work(const std::shared_ptr<Impl>& self) {
        tl_worker = true;
        std::unique_lock<std::mutex> lock(self->mutex);
        for (;;) {
            self->cv.wait(lock, [&] { return self->stopping || !self->queue.empty(); });
            if (self->queue.empty()) return;  // stopping, and everything queued has run
            Item item = std::move(self->queue.front());
            self->queue.pop_front();
            lock.unlock();
            runItem(item);
            lock.lock();
        }
    }
};

SerialQueue::SerialQueue(std::string name) : name_(std::move(name)), impl_(std::make_shared<Impl>()) {}

SerialQueue::~SerialQueue() {
    std::thread worker;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->stopping = true;
        impl_->forgetWorkerOfAnotherProcess();
        worker = std::move(impl_->worker);
    }
    impl_->cv.notify_all();
    if (!worker.joinable()) return;
    // A task that destroys its own queue cannot wait for itself: the worker then
    // finishes the queue on its own, keeping the shared state alive.
    if (worker.get_id() == std::this_thread::get_id())
        worker.detach();
    else
        worker.join();
}

void SerialQueue::async(Task task) {
    Item item{std::move(task), captureGate()};
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (impl_->stopping) return;
    impl_->queue.push_back(std::move(item));
    impl_->forgetWorkerOfAnotherProcess();
    if (!impl_->worker.joinable()) {
        auto self = impl_;
        impl_->worker = std::thread([self] { Impl::work(self); });
        impl_->workerProcess = ::getpid();
    }
    impl_->cv.notify_one();
}

}  // namespace platform
