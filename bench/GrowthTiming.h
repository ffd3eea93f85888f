#pragma once
// How a step of the app grows with the user's data: the step timed over a
// small and a large number of items, in turn on every iteration so that a
// noisy machine slows both alike, each time on data made afresh for it and
// not timed (nor is its removal). Reports the median time of each size
// ("small_ms", "large_ms"), their ratio ("ratio", large over small), the ratio
// of the sizes ("items_ratio") and the ratio the step is held to ("bound"): a
// step linear in its data shows a ratio near items_ratio, one that grows with
// the square of it a ratio near items_ratio squared.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Median.h"

namespace bench {

// `prepare(n)` makes the data of n items; `step(data, n)` is the work timed;
// `check(data, n)`, not timed, answers whether it did what it should (else
// the benchmark fails) and may undo what it showed.
template <class Prepare, class Step, class Check>
void timeGrowth(benchmark::State& state, std::size_t small, std::size_t large, double bound, Prepare prepare,
                Step step, Check check) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> seconds[2];
    for (auto _ : state) {
        for (int size = 0; size < 2; ++size) {
            const std::size_t n = size ? large : small;
            state.PauseTiming();
            bool done = false;
            {
                auto data = prepare(n);
                state.ResumeTiming();
                const auto start = Clock::now();
                step(data, n);
                seconds[size].push_back(std::chrono::duration<double>(Clock::now() - start).count());
                state.PauseTiming();
                done = check(data, n);
            }
            state.ResumeTiming();
            if (!done) {
                state.SkipWithError(("the step failed over " + std::to_string(n) + " items").c_str());
                return;
            }
        }
    }
    const double smallSeconds = median(seconds[0]), largeSeconds = median(seconds[1]);
    state.counters["small_ms"] = 1e3 * smallSeconds;
    state.counters["large_ms"] = 1e3 * largeSeconds;
    state.counters["ratio"] = smallSeconds > 0 ? largeSeconds / smallSeconds : 0;
    state.counters["items_ratio"] = static_cast<double>(large) / static_cast<double>(small);
    state.counters["bound"] = bound;
}

}  // namespace bench
