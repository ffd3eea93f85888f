// The live web engine beside the recording one: a cold start of the host on
// the sample bundle (the program started, the app launched, its start page
// loaded, the app ended), and one page call's round trip (a script evaluated
// in a loaded page and its answer back). The live engine needs a display:
// `make bench` runs this program under xvfb-run.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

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
void BM_HostColdStart(benchmark::State& state, const char* engine) {
    for (auto _ : state) {
        tovimar::test::TempDir folder("tovimar-bench-start");
        std::string command = std::string(TOVIMAR_HOST_BINARY) + " run --virtual-clock --engine " + engine +
                              " --bundle " + TOVIMAR_SOURCE_DIR + "/examples/bundle --home " +
                              (folder / "home").string() + " < /dev/null > /dev/null";
        int status = std::system(command.c_str());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the host did not end well");
            return;
        }
    }
}
BENCHMARK_CAPTURE(BM_HostColdStart, recording, "recording")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(BM_HostColdStart, webkit, "webkit")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A page call on a page of the bundle that defines the function it names.
void BM_PageCallRoundTrip(benchmark::State& state, bool live) {
    tovimar::test::TempDir root("tovimar-bench-call");
    platform::EnvironmentOptions options;
    options.home = root / "home";
    options.bundle = root / "bundle";
    tovimar::test::writeFile(options.bundle / "www/index.html", "<script>function twice(x) { return x + x; }</script>");
    auto env = std::make_unique<platform::Environment>(options);
    if (live) env->settings().set(platform::ui::kWebEngineSetting, platform::ui::kLiveWebEngine);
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

}  // namespace
