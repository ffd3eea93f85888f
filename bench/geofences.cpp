// The cost of one location fix on the main screen with 100 fences monitored:
// a fix outside every fence (a distance per fence), and a fix inside a fence
// already notified today (the distance tests and the day's notice check).
// Reported per fix.

#include <memory>

#include <benchmark/benchmark.h>

#include "FenceApp.h"
#include "app/MainViewController.h"
#include "platform/services/Location.h"
#include "platform/ui/Application.h"

namespace {

constexpr int kFences = 100;

void BM_FixAgainstFences(benchmark::State& state) {
    bench::FenceApp app(kFences);
    app.parse();
    auto& main = app.main();
    auto& manager = *main.locationManager();
    platform::Location fix;
    // Outside every fence, or inside fence 50 (notified by the first fix).
    fix.coordinate = state.range(0) == 0 ? platform::Coordinate{39.0, -74.0} : platform::Coordinate{40.5, -74.0};
    main.didUpdateToLocation(manager, fix, std::nullopt);
    for (auto _ : state) main.didUpdateToLocation(manager, fix, std::nullopt);
    if (manager.monitoredRegions().size() != kFences) state.SkipWithError("the fences were not monitored");
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(state.range(0) == 0 ? "outside every fence" : "inside a fence notified today");
}
BENCHMARK(BM_FixAgainstFences)->DenseRange(0, 1);

}  // namespace
