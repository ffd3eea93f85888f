#pragma once
// The example scenarios (examples/*.scenario) with the bundle each runs on,
// for tests that run all of them under one condition more (a locale, a
// scratch home).

#include <functional>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace tovimar::test {

struct ExampleScenario {
    std::string name;
    std::string bundle;  // below examples/
    // The scenario run before it on the same home, when it goes on from one.
    std::string after;
    // Its page calls on the live engine are not the recording engine's: the
    // real layout counts the reader's pages, or its pages are outside sites.
    bool liveCallsDiffer = false;
};

// Every example, in name order; a test checks that none of examples/ is missing.
const std::vector<ExampleScenario>& exampleScenarios();

inline void PrintTo(const ExampleScenario& e, std::ostream* out) { *out << e.name; }

// A test's name for an example (its name with '_' for '-').
std::string exampleTestName(const ::testing::TestParamInfo<ExampleScenario>& info);

// Calls `work` for every example, `workers` examples at a time (each run of
// the host waits for its own, mostly).
void forEachExample(const std::function<void(const ExampleScenario&)>& work, int workers = 3);

// What `run` gives for every example, by name, `workers` at a time.
template <class Result>
std::map<std::string, Result> runEveryExample(const std::function<Result(const ExampleScenario&)>& run,
                                              int workers = 3) {
    std::map<std::string, Result> out;
    std::mutex mutex;
    forEachExample(
        [&](const ExampleScenario& e) {
            Result result = run(e);
            std::lock_guard<std::mutex> lock(mutex);
            out[e.name] = std::move(result);
        },
        workers);
    return out;
}

}  // namespace tovimar::test
