// The cost of one location fix on the main screen with 100 fences monitored:
// a fix outside every fence (a distance per fence), and a fix inside a fence
// already notified today (the distance tests and the day's notice check).
// Reported per fix.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "LaunchedApp.h"
#include "app/MainViewController.h"
#include "platform/services/Location.h"
#include "platform/ui/Application.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFences = 100;

std::string configuration() {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<app><fence>true</fence>";
    for (int i = 0; i < kFences; ++i) {
        // Fences 200 m wide, 0.01 degree (about 1.1 km) apart along a line.
        out += "<fencingData><latitudeFence>" + std::to_string(40.0 + i * 0.01) +
               "</latitudeFence><longitudeFence>-74.0</longitudeFence><distanceType>mtr</distanceType>"
               "<fenceRadius>200</fenceRadius><fenceMessage>Fence " +
               std::to_string(i) +
               "</fenceMessage><scheduleType>anyTime</scheduleType><fenceMsgInternalUrl></fenceMsgInternalUrl>"
               "<fenceMsgUrl></fenceMsgUrl><fenceMsgImage></fenceMsgImage><fenceMsgSound></fenceMsgSound>"
               "</fencingData>";
    }
    return out + "</app>\n";
}

// The sample app with the 100 fences as its configuration in Documents.
struct FenceApp : bench::LaunchedApp {
    FenceApp() : LaunchedApp("fences") {
        fs::create_directories(home / "Documents");
        std::ofstream(home / "Documents" / "Tovimar.xml") << configuration();
        main().loadDataFromXML();
        env->runLoop().runUntilIdle();
    }
};

void BM_FixAgainstFences(benchmark::State& state) {
    FenceApp app;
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
