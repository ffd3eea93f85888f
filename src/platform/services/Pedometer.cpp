/*
 * Simulates a step counter. Each Pedometer made by create() is registered weakly with the
 * environment's PedometerSimulator, keeps its own live handler and start date, and passes its
 * queries to the simulator. The simulator stores one answer per day, keyed by how many days before
 * today it is. Queries wait in a pending list; each run-loop turn answers the oldest one, unless
 * answers are held. Every handler runs on the simulator's serial queue while the caller blocks
 * until it returns. Live figures for a counter started before today also include the stored steps
 * of the days since.
 */
#include "platform/services/Pedometer.h"

#include <cmath>
#include <future>

#include "platform/core/Environment.h"
#include "platform/core/Queues.h"
#include "platform/core/RunLoop.h"
#include "platform/text/Calendar.h"
#include "platform/text/Locale.h"

namespace platform {

struct PedometerSimulator::Impl {
    // A single serial queue, so handlers for live updates and for query answers never run at the
    // same time.
    SerialQueue queue{"motion"};
};

// The constructor is private, so every counter comes from here and is known to the simulator. The
// simulator holds only a weak_ptr, so a counter the caller drops stops hearing updates without
// having to unregister.
std::shared_ptr<Pedometer> Pedometer::create() {
    auto p = std::shared_ptr<Pedometer>(new Pedometer());
    PedometerSimulator::current().add(p);
    return p;
}

Pedometer::~Pedometer() = default;

bool Pedometer::isStepCountingAvailable() { return PedometerSimulator::current().stepCountingAvailable; }
bool Pedometer::isDistanceAvailable() { return PedometerSimulator::current().distanceAvailable; }

// A second call replaces the handler. liveStart_ is used only by deliverLive, to add the days
// before today.
void Pedometer::startPedometerUpdatesFromDate(double startDate, PedometerHandler handler) {
    liveStart_ = startDate;
    live_ = std::move(handler);
}

// Clearing the handler is what deliverLive and liveCount check for.
void Pedometer::stopPedometerUpdates() { live_ = nullptr; }

void Pedometer::queryPedometerDataFromDate(double from, double to, PedometerHandler handler) {
    PedometerSimulator::current().ask({from, to, std::move(handler)});
}

PedometerSimulator::PedometerSimulator() : impl_(std::make_unique<Impl>()) {}
PedometerSimulator::~PedometerSimulator() = default;

PedometerSimulator& PedometerSimulator::current() { return Environment::current().service<PedometerSimulator>(); }

void PedometerSimulator::add(const std::shared_ptr<Pedometer>& p) {
    // Expired counters are pruned on each add, so the list does not grow with counters that were
    // dropped.
    std::erase_if(counters_, [](const auto& w) { return w.expired(); });
    counters_.push_back(p);
}

// The lambda captures `task` and `done` by reference. This works only because finished.wait()
// keeps both alive until the queued call has run.
void PedometerSimulator::onQueue(std::function<void()> task) {
    std::promise<void> done;
    auto finished = done.get_future();
    impl_->queue.async([&] {
        task();
        done.set_value();
    });
    finished.wait();
}

namespace {

// How many days before today the day of `date` is (0: today).
int daysBeforeToday(double date) {
    // Example: if the day of `date` started 259200 s before today's start, the result is 3. lround
    // keeps a 23- or 25-hour day near a clock change at the same count. A future date gives a
    // negative number.
    return static_cast<int>(std::lround((startOfDay(currentDate()) - startOfDay(date)) / 86400.0));
}

}  // namespace

// Walks from the start day down to 1, skipping today (0) and days with no stored count. Failure
// days have no steps_ entry, so they add nothing. Example: with steps_ {2:500, 1:300, 0:100} and a
// start two days ago, the sum is 800.
std::int64_t PedometerSimulator::stepsOfEarlierDays(double from) const {
    std::int64_t steps = 0;
    for (int daysAgo = daysBeforeToday(from); daysAgo > 0; --daysAgo)
        if (auto s = steps_.find(daysAgo); s != steps_.end()) steps += s->second;
    return steps;
}

void PedometerSimulator::deliverLive(std::int64_t steps, double metres) {
    for (auto& weak : counters_) {
        auto counter = weak.lock();
        // Counters that are gone or not updating are skipped.
        if (!counter || !counter->live_) continue;
        // A counter counts from its start: one started on an earlier day has
        // that day's steps too.
        PedometerData data{counter->liveStart_, currentDate(), steps + stepsOfEarlierDays(counter->liveStart_), metres};
        // The handler is copied so that the queued task does not refer into the counter.
        auto handler = counter->live_;
        onQueue([handler, data] { handler(data, std::nullopt); });
    }
}

// setDay and setDayFailure each erase the other's entries, so a day has either a count or a
// failure, never both.
void PedometerSimulator::setDay(int daysAgo, std::int64_t steps, double metres) {
    failures_.erase(daysAgo);
    steps_[daysAgo] = steps;
    metres_[daysAgo] = metres;
}

void PedometerSimulator::setDayFailure(int daysAgo, const std::string& description) {
    steps_.erase(daysAgo);
    metres_.erase(daysAgo);
    failures_[daysAgo] = description;
}

std::size_t PedometerSimulator::liveCount() const {
    std::size_t n = 0;
    for (const auto& weak : counters_)
        if (auto c = weak.lock(); c && c->live_) ++n;
    return n;
}

std::vector<double> PedometerSimulator::pendingQueries() const {
    std::vector<double> starts;
    for (const auto& q : pending_) starts.push_back(q.from);
    return starts;
}

// Every query goes into queries_, held or not. The posted task answers index 0, the oldest pending
// query, which may not be this one. One post per ask means each ask drains at most one query. If
// holdAnswers is set before the turn runs, the task does nothing and the query waits for answer().
void PedometerSimulator::ask(Query query) {
    queries_.emplace_back(query.from, query.to);
    pending_.push_back(std::move(query));
    if (holdAnswers) return;
    RunLoop::main().post([this] {
        if (!holdAnswers && !pending_.empty()) answer(0);
    });
}

// The query is moved out and erased before respond(), so the handler sees a pending list that no
// longer contains it.
bool PedometerSimulator::answer(std::size_t index) {
    if (index >= pending_.size()) return false;
    Query query = std::move(pending_[index]);
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(index));
    respond(query);
    return true;
}

void PedometerSimulator::respond(const Query& query) {
    // Which day before today the query starts on.
    const int daysAgo = daysBeforeToday(query.from);
    std::optional<PedometerData> data;
    std::optional<PedometerError> error;
    if (auto f = failures_.find(daysAgo); f != failures_.end()) {
        error = PedometerError{103, f->second};
    } else {
        auto s = steps_.find(daysAgo);
        auto m = metres_.find(daysAgo);
        // A day with no stored answer gives 0 steps and 0 metres, not an error.
        data = PedometerData{query.from, query.to, s == steps_.end() ? 0 : s->second,
                             m == metres_.end() ? 0 : m->second};
    }
    auto handler = query.handler;
    onQueue([handler, data, error] { handler(data, error); });
}

}  // namespace platform
