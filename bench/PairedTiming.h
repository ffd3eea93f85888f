#pragma once
// Our way and the bare library's way of doing the same work, timed in turn on
// every iteration, so that a noisy machine slows both alike. Reports the mean
// time of each as "<ours>_<unit>" and "<bare>_<unit>", and "ratio" (ours over
// bare).

#include <chrono>
#include <string>

#include <benchmark/benchmark.h>

namespace bench {

struct TimeUnit {
    const char* suffix;
    double perSecond;
};
inline constexpr TimeUnit kMilliseconds{"ms", 1e3};
inline constexpr TimeUnit kMicroseconds{"us", 1e6};

template <class Ours, class Bare>
void timeInTurn(benchmark::State& state, TimeUnit unit, const std::string& oursName, const std::string& bareName,
                Ours ours, Bare bare) {
    using Clock = std::chrono::steady_clock;
    double oursSeconds = 0, bareSeconds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        ours();
        auto t1 = Clock::now();
        bare();
        auto t2 = Clock::now();
        oursSeconds += std::chrono::duration<double>(t1 - t0).count();
        bareSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    auto n = static_cast<double>(state.iterations());
    state.counters[oursName + "_" + unit.suffix] = unit.perSecond * oursSeconds / n;
    state.counters[bareName + "_" + unit.suffix] = unit.perSecond * bareSeconds / n;
    state.counters["ratio"] = bareSeconds > 0 ? oursSeconds / bareSeconds : 0;
}

}  // namespace bench
