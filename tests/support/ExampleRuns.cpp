/*
 * Holds the fixed list of example scenarios, each with the bundle it runs on and the scenario it
 * continues from. It turns a scenario's name into a test name and runs a piece of work over the
 * whole list on a few threads. The threads share one index into the list, guarded by a mutex, so
 * each scenario is handed out exactly once. The work itself runs outside the lock, so anything it
 * shares must be guarded by the caller.
 */
#include "support/ExampleRuns.h"

#include <thread>

namespace tovimar::test {

// Built on first call and kept for the program's life. Rows are in name order, and a "-return"
// scenario names the "-leave" one it continues from.
const std::vector<ExampleScenario>& exampleScenarios() {
    static const std::vector<ExampleScenario> list = {
        {"ads", "ads-bundle", "", false},
        {"audio", "bundle", "", false},
        {"feed-labels", "bundle", "", false},
        {"feeds", "bundle", "", false},
        {"maps", "bundle", "", false},
        {"menu", "bundle", "", false},
        {"notices", "notices-bundle", "", false},
        {"notices-leave", "notices-bundle", "", false},
        {"notices-over-work", "notices-bundle", "", false},
        {"notices-return", "notices-bundle", "notices-leave", false},
        {"notices-screens", "notices-bundle", "", false},
        {"outside-services", "bundle", "", true},
        {"payments", "bundle", "", true},
        {"photos", "bundle", "", false},
        {"plugins", "bundle", "", false},
        {"reading", "bundle", "", true},
        {"reading-journeys", "bundle", "", true},
        {"recorders", "bundle", "", false},
        {"recorders-leave", "bundle", "", false},
        {"recorders-return", "bundle", "recorders-leave", false},
        {"sharing", "bundle", "", false},
        {"start", "bundle", "", false},
        {"website", "bundle", "", true},
    };
    return list;
}

std::string exampleTestName(const ::testing::TestParamInfo<ExampleScenario>& info) {
    std::string name = info.param.name;
    // Test names may not hold '-', so "notices-leave" becomes "notices_leave".
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
}

void forEachExample(const std::function<void(const ExampleScenario&)>& work, int workers) {
    std::mutex mutex;
    std::size_t next = 0;
    auto worker = [&] {
        for (;;) {
            const ExampleScenario* e = nullptr;
            {
                std::lock_guard<std::mutex> lock(mutex);
                // The list is static, so the pointer taken below stays valid after the lock is
                // released.
                if (next >= exampleScenarios().size()) return;
                e = &exampleScenarios()[next++];
            }
            work(*e);
        }
    };
    std::vector<std::thread> threads;
    // With workers at zero no thread starts and work is never called.
    for (int i = 0; i < workers; ++i) threads.emplace_back(worker);
    for (auto& t : threads) t.join();
}

}  // namespace tovimar::test
