// The live web engine beside the recording one: a cold start of the host on
// the sample bundle (the program started, the app launched, its start page
// loaded, the app ended), the live start beside a bare WebKitGTK program
// loading the same page, and one page call's round trip (a script evaluated in
// a loaded page and its answer back). The live engine needs a display: `make
// bench` runs this program under xvfb-run.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include "platform/core/Environment.h"
#include "platform/core/Settings.h"
#include "platform/net/Url.h"
#include "platform/ui/LiveWebEngine.h"
#include "platform/ui/WebView.h"
#include "support/TempFiles.h"

namespace fs = std::filesystem;

namespace {

// `tovimar run` on the sample bundle with an empty scenario, in a fresh home.
bool hostStart(const char* engine) {
    tovimar::test::TempDir folder("tovimar-bench-start");
    std::string command = std::string(TOVIMAR_HOST_BINARY) + " run --virtual-clock --engine " + engine + " --bundle " +
                          TOVIMAR_SOURCE_DIR + "/examples/bundle --home " + (folder / "home").string() +
                          " < /dev/null > /dev/null";
    int status = std::system(command.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_HostColdStart(benchmark::State& state, const char* engine) {
    for (auto _ : state) {
        if (!hostStart(engine)) {
            state.SkipWithError("the host did not end well");
            return;
        }
    }
}
BENCHMARK_CAPTURE(BM_HostColdStart, recording, platform::ui::kRecordingWebEngine)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// Seconds `run` takes; negative when it fails.
template <class Run>
double seconds(Run run) {
    auto start = std::chrono::steady_clock::now();
    bool ok = run();
    return ok ? std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() : -1;
}

// Live starts of the host beside starts of the bare engine program on the same
// start page, alternated, `state.range(0)` of each: their median and slowest,
// and how many took over 2 s more than the median (a wait of the engine's that
// comes in some starts only shows there, not in a mean of a few).
void BM_LiveColdStartBesideBareEngine(benchmark::State& state) {
    const int runs = static_cast<int>(state.range(0));
    std::string bare =
        std::string(TOVIMAR_BARE_WEBKIT_START) + " '" +
        platform::Url::fileUrl(std::string(TOVIMAR_SOURCE_DIR) + "/examples/bundle/www/index.html").absoluteString() +
        "' > /dev/null 2>&1";
    std::vector<double> host, engine;
    for (auto _ : state) {
        for (int i = 0; i < runs; ++i) {
            host.push_back(seconds([] { return hostStart(platform::ui::kLiveWebEngine); }));
            engine.push_back(seconds([&] { return std::system(bare.c_str()) == 0; }));
            if (host.back() < 0 || engine.back() < 0) {
                state.SkipWithError(host.back() < 0 ? "the host did not end well" : "the bare engine did not end well");
                return;
            }
        }
    }
    auto report = [&state](const char* name, std::vector<double> times) {
        std::sort(times.begin(), times.end());
        double median = times[times.size() / 2];
        state.counters[std::string(name) + "_median_s"] = median;
        state.counters[std::string(name) + "_max_s"] = times.back();
        state.counters[std::string(name) + "_slow"] = static_cast<double>(
            std::count_if(times.begin(), times.end(), [median](double t) { return t > median + 2; }));
    };
    report("host", host);
    report("bare", engine);
}
BENCHMARK(BM_LiveColdStartBesideBareEngine)->Arg(40)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// A page call on a page of the bundle that defines the function it names.
void BM_PageCallRoundTrip(benchmark::State& state, bool live) {
    tovimar::test::TempDir root("tovimar-bench-call");
    platform::EnvironmentOptions options;
    options.home = root / "home";
    options.bundle = root / "bundle";
    tovimar::test::writeFile(options.bundle / "www/index.html", "<script>function twice(x) { return x + x; }</script>");
    auto env = std::make_unique<platform::Environment>(options);
    if (live) platform::ui::chooseWebEngine(env->settings(), platform::ui::WebEngineKind::Live);
    auto view = std::make_shared<platform::ui::WebView>(platform::ui::Rect(0, 0, 375, 667));
    view->loadRequest(platform::ui::URLRequest::withString(
        platform::Url::fileUrl((options.bundle / "www/index.html").string()).absoluteString()));
    env->runLoop().runUntil([&] { return !view->isLoading(); }, 30);
    for (auto _ : state) {
        std::string answer = view->stringByEvaluatingJavaScriptFromString("twice('page call ')");
        benchmark::DoNotOptimize(answer);
        env->runLoop().runUntilIdle();
    }
    view.reset();
    env.reset();
}
BENCHMARK_CAPTURE(BM_PageCallRoundTrip, recording, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PageCallRoundTrip, webkit, true)->Unit(benchmark::kMicrosecond);

// A live view loading pages of files in turn, two of the bundle (one storage
// group) or one of the bundle and one the user keeps in Documents (two groups:
// each load goes on in a new engine view of the other group, with its own page process).
void BM_LiveLoadByStorageGroup(benchmark::State& state, bool twoGroups) {
    tovimar::test::TempDir root("tovimar-bench-groups");
    platform::EnvironmentOptions options;
    options.home = root / "home";
    options.bundle = root / "bundle";
    const fs::path first = options.bundle / "www/index.html";
    const fs::path second = twoGroups ? options.home / "Documents/page/offer.html" : options.bundle / "www/other.html";
    for (const fs::path& page : {first, second}) tovimar::test::writeFile(page, "<p>page</p>");
    auto env = std::make_unique<platform::Environment>(options);
    platform::ui::chooseWebEngine(env->settings(), platform::ui::WebEngineKind::Live);
    auto view = std::make_shared<platform::ui::WebView>(platform::ui::Rect(0, 0, 375, 667));
    const std::string pages[] = {platform::Url::fileUrl(first.string()).absoluteString(),
                                 platform::Url::fileUrl(second.string()).absoluteString()};
    std::size_t next = 0;
    for (auto _ : state) {
        const std::string& page = pages[next++ % 2];
        view->loadRequest(platform::ui::URLRequest::withString(page));
        if (!env->runLoop().runUntil([&] { return !view->isLoading(); }, 30) || view->currentUrl() != page) {
            state.SkipWithError("the page did not load");
            break;
        }
    }
    view.reset();
    env.reset();
}
BENCHMARK_CAPTURE(BM_LiveLoadByStorageGroup, one_group, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LiveLoadByStorageGroup, two_groups, true)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
