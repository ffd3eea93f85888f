#pragma once
// The step counter, simulated: whether step counting and distance are
// available, live updates of today's count from a start date, and queries of
// the count between two dates. Handlers are called on the counter's own queue
// (a worker thread), as the device does; the caller hands their results to
// the main thread itself. The host and the tests drive the simulator: the
// availability flags, a live figure, and each day's answer (a count or an
// error). Query answers go out on the next run-loop turn in the order asked,
// unless the simulator holds them so that a test can answer them in any order.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct PedometerData {
    double startDate = 0;  // seconds since 1970
    double endDate = 0;
    std::int64_t numberOfSteps = 0;
    double distance = 0;  // metres
};

struct PedometerError {
    int code = 0;
    std::string localizedDescription;
};

using PedometerHandler =
    std::function<void(const std::optional<PedometerData>& data, const std::optional<PedometerError>& error)>;

class Pedometer {
public:
    static std::shared_ptr<Pedometer> create();
    ~Pedometer();
    Pedometer(const Pedometer&) = delete;
    Pedometer& operator=(const Pedometer&) = delete;

    static bool isStepCountingAvailable();
    static bool isDistanceAvailable();

    // Live updates of the count from `startDate` on, until stopped.
    void startPedometerUpdatesFromDate(double startDate, PedometerHandler handler);
    void stopPedometerUpdates();

    void queryPedometerDataFromDate(double from, double to, PedometerHandler handler);

private:
    Pedometer() = default;
    friend class PedometerSimulator;
    PedometerHandler live_;
    double liveStart_ = 0;
};

// The environment's step counter. The host and the tests drive it.
class PedometerSimulator {
public:
    PedometerSimulator();
    ~PedometerSimulator();
    static PedometerSimulator& current();

    bool stepCountingAvailable = true;
    bool distanceAvailable = true;

    // Today's figures: every updating counter hears them (on its queue); this
    // returns once the handlers have run. A counter that started on an earlier
    // day also counts the steps of the days since (the days' answers below).
    void deliverLive(std::int64_t steps, double metres);
    // The answer for the day `daysAgo` days before today (0: today so far): a
    // count and its distance, or an error with this description.
    void setDay(int daysAgo, std::int64_t steps, double metres = 0);
    void setDayFailure(int daysAgo, const std::string& description);

    // Holding: queries wait until answered with answer(); otherwise each is
    // answered on the next run-loop turn.
    bool holdAnswers = false;
    // The queries not answered yet, in the order asked: their start dates.
    std::vector<double> pendingQueries() const;
    // Answers pending query `index` (of pendingQueries()); returns once its
    // handler has run. False for an index out of range.
    bool answer(std::size_t index);
    // Every query asked: start and end dates, in order.
    const std::vector<std::pair<double, double>>& queries() const { return queries_; }
    // Counters that are updating now.
    std::size_t liveCount() const;

private:
    friend class Pedometer;
    struct Query {
        double from = 0, to = 0;
        PedometerHandler handler;
    };
    void add(const std::shared_ptr<Pedometer>& p);
    void ask(Query query);
    void respond(const Query& query);
    // The steps of the whole days from the day of `from` to yesterday.
    std::int64_t stepsOfEarlierDays(double from) const;
    // Runs `task` on the counter's queue and waits until it has run.
    void onQueue(std::function<void()> task);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<std::weak_ptr<Pedometer>> counters_;
    std::map<int, std::int64_t> steps_;
    std::map<int, double> metres_;
    std::map<int, std::string> failures_;
    std::vector<Query> pending_;
    std::vector<std::pair<double, double>> queries_;
};

}  // namespace platform
