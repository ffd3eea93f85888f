// The live web engine beside the recording one: a cold start of the host on
// the sample bundle (the program started, the app launched, its start page
// loaded, the app ended), the live start beside a bare WebKitGTK program
// loading the same page, one page call's round trip (a script evaluated in a
// loaded page and its answer back) and how soon a script that never ends is
// stopped. Then what a page that floods the app costs it: the app's peak
// memory while a page logs 120 MB, and the time a flood of 200,000 bridge
// messages holds it, and what a page that logs at the rate it may costs it
// over a minute; and what a minute of the app itself costs it while its main
// screen shows a page that navigates in a loop, or an ad banner on it floods it
// from a new web view every ad. The live engine needs a display:
// `make bench` runs this program under xvfb-run.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include "ProcessMemory.h"
#include "ads/AdSettings.h"
#include "ads/BrezmontBannerView.h"
#include "app/main.h"
#include "platform/core/Environment.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/net/Url.h"
#include "platform/ui/Application.h"
#include "platform/ui/LiveWebEngine.h"
#include "platform/ui/PageMessages.h"
#include "platform/ui/WebContainer.h"
#include "platform/ui/WebView.h"
#include "support/LoopbackServer.h"
#include "support/ScratchEnvironment.h"
#include "support/TempFiles.h"

namespace fs = std::filesystem;

namespace {

using platform::ui::WebEngineKind;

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

// A web view of the chosen engine in an app of its own whose bundle holds
// `pages`; the bounds on what its pages send are the settings' defaults, or none
// when `bounded` is false; `settings` (key, value) are set before the view is made.
struct AppPages {
    tovimar::test::ScratchEnvironment scratch;
    fs::path pagesFolder = scratch.bundle() / "www";
    // Declared after the environment: the view goes first.
    std::shared_ptr<platform::ui::WebView> view;

    AppPages(const std::vector<std::pair<std::string, std::string>>& pages, WebEngineKind engine, bool bounded = true,
             const std::vector<std::pair<std::string, std::string>>& settings = {}) {
        for (const auto& [name, html] : pages) tovimar::test::writeFile(pagesFolder / name, html);
        platform::ui::chooseWebEngine(scratch.env().settings(), engine);
        for (const auto& [key, value] : settings) scratch.env().settings().set(key, value);
        if (!bounded) {
            scratch.env().settings().set(platform::ui::kPageTextBytesKey, "1e12");
            scratch.env().settings().set(platform::ui::kPageMessagesPerSecondKey, "1e12");
            scratch.env().settings().set(platform::ui::kPageTextBudgetBytesKey, "1e12");
        }
        view = std::make_shared<platform::ui::WebView>(platform::ui::Rect(0, 0, 375, 667));
    }
    // Loads the page and waits (real time, within `seconds`) until `done`.
    bool show(const std::string& name, const std::function<bool()>& done, double seconds = 120) {
        view->loadRequest(platform::ui::URLRequest::withString(
            platform::Url::fileUrl((pagesFolder / name).string()).absoluteString()));
        bool ok = scratch.loop().runUntil([&] { return !view->isLoading() && done(); }, seconds);
        scratch.loop().runUntil([] { return !platform::ui::webEnginesBusy(); }, seconds);
        scratch.loop().runUntilIdle();
        return ok;
    }
    std::size_t count(const std::string& kind) { return scratch.env().recorder().texts(kind).size(); }
};

// A page call on a page of the bundle that defines the function it names.
void BM_PageCallRoundTrip(benchmark::State& state, WebEngineKind engine) {
    AppPages pages({{"index.html", "<script>function twice(x) { return x + x; }</script>"}}, engine);
    if (!pages.show("index.html", [] { return true; })) {
        state.SkipWithError("the page did not load");
        return;
    }
    for (auto _ : state) {
        std::string answer = pages.view->stringByEvaluatingJavaScriptFromString("twice('page call ')");
        benchmark::DoNotOptimize(answer);
        pages.scratch.loop().runUntilIdle();
    }
}
BENCHMARK_CAPTURE(BM_PageCallRoundTrip, recording, WebEngineKind::Recording)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PageCallRoundTrip, webkit, WebEngineKind::Live)->Unit(benchmark::kMicrosecond);

// The app's own script that never ends, on a page of the bundle, with the
// script limit (web.scriptTimeoutSeconds) at 1 s, `state.range(0)` times: how
// long past the limit the app has the script's answer (that it was stopped),
// median and slowest. The limit counts the time the script runs on the
// processor; the app waits for it in real time, the limit and 1 s more. The
// tests check that such a script is stopped and the page goes on; this is
// how soon.
void BM_StoppedScript(benchmark::State& state) {
    AppPages pages({{"index.html", "<p>page</p>"}}, WebEngineKind::Live, true,
                   {{platform::ui::kScriptTimeoutKey, "1"}});
    if (!pages.show("index.html", [] { return true; })) {
        state.SkipWithError("the page did not load");
        return;
    }
    const std::string stopped = "the script ran past 1 s (web.scriptTimeoutSeconds) and was stopped";
    for (auto _ : state) {
        std::vector<double> past;
        for (int i = 0; i < state.range(0); ++i) {
            const auto asked = std::chrono::steady_clock::now();
            platform::ui::ScriptOutcome outcome = pages.view->runPageScript("while (true) {}");
            past.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count() - 1);
            if (outcome.error != stopped) {
                state.SkipWithError(("the script was not stopped: " + outcome.error.value_or("it answered")).c_str());
                return;
            }
            pages.scratch.loop().runUntilIdle();
        }
        std::sort(past.begin(), past.end());
        state.counters["past_limit_median_s"] = past[past.size() / 2];
        state.counters["past_limit_slowest_s"] = past.back();
    }
}
BENCHMARK(BM_StoppedScript)->Arg(20)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// The app's side of the engine is this process (its pages run in processes
// of their own): its peak memory is bench::statusMegabytes("VmHWM:") since the
// last bench::resetPeakMemory().

// This process's resident memory in MB now, once the allocator has handed
// back what it holds free (what earlier benchmarks of the program freed, say).
double residentMegabytes() {
    malloc_trim(0);
    return bench::statusMegabytes("VmRSS:");
}
// CPU seconds this process has spent, in all its threads.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// What the app spends over a measured stretch (a minute of a page's
// misbehaviour): its resident memory above what it held as the stretch began,
// at the 20th second (from there on it should stay flat) and at the end, and
// the CPU it spent meanwhile.
struct StretchCost {
    double quiet = residentMegabytes();
    double cpuBefore = cpuSeconds();
    std::chrono::steady_clock::time_point begun = std::chrono::steady_clock::now();
    double at20 = -1;
    double elapsed() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    }
    // Takes the memory at the first second past the 20th.
    void passed(double second) {
        if (at20 < 0 && second >= 20) at20 = residentMegabytes();
    }
    void report(benchmark::State& state) const {
        const double end = residentMegabytes();
        state.counters["quiet_MB"] = quiet;
        state.counters["above_quiet_MB"] = end - quiet;
        state.counters["above_quiet_at_20s_MB"] = at20 - quiet;
        state.counters["from_20s_MB"] = end - at20;
        state.counters["cpu_percent"] = 100 * (cpuSeconds() - cpuBefore) / elapsed();
    }
};

// The app's peak memory while a page logs 30 lines of 4 MB (120 MB), above its
// peak while it shows a quiet page; argument 1: the bounds on (each line cut,
// the default rate), 0: off (as before them).
void BM_PageLogPeakMemory(benchmark::State& state) {
    const bool bounded = state.range(0) != 0;
    AppPages pages({{"quiet.html", "<p>quiet</p>"},
                    {"noisy.html",
                     "<script>var line = 'x'.repeat(4 * 1024 * 1024);"
                     "for (var i = 0; i < 30; ++i) console.log(i + line);</script>"}},
                   WebEngineKind::Live, bounded);
    for (auto _ : state) {
        bench::resetPeakMemory();
        pages.show("quiet.html", [] { return true; });
        const double quiet = bench::statusMegabytes("VmHWM:");
        bench::resetPeakMemory();
        if (!pages.show("noisy.html", [&] { return pages.count("console") >= 30; })) {
            state.SkipWithError("the page's 30 lines did not come");
            return;
        }
        const double logged = bench::statusMegabytes("VmHWM:");
        state.counters["quiet_MB"] = quiet;
        state.counters["logged_MB"] = logged;
        state.counters["above_quiet_MB"] = logged - quiet;
    }
}
BENCHMARK(BM_PageLogPeakMemory)->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// A page that sends 200,000 bridge messages at once: the time from its load
// until the app has taken what passed the rate and heard how many were dropped.
void BM_PageMessageFlood(benchmark::State& state) {
    AppPages pages({{"flood.html",
                     "<script>for (var i = 0; i < 200000; ++i) tovimarMessageBridge.send('m' + i);"
                     "</script>"}},
                   WebEngineKind::Live);
    for (auto _ : state) {
        if (!pages.show("flood.html", [&] { return pages.count("dropped") > 0; })) {
            state.SkipWithError("the flood was not told of");
            return;
        }
    }
    state.counters["dropped_lines"] = static_cast<double>(pages.count("dropped"));
}
BENCHMARK(BM_PageMessageFlood)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// A page that logs lines of 16 KB (the longest a text may be) at the rate it
// may (100 a second) for `state.range(0)` seconds: the app's resident memory
// above its memory while it shows a quiet page, at the end and at the 20th
// second (from there on it should stay flat), the CPU the app spent meanwhile,
// and the slowest of the app's own page calls made every 2 s during the flood.
void BM_PageLogsAtTheRate(benchmark::State& state) {
    const double seconds = static_cast<double>(state.range(0));
    AppPages pages({{"quiet.html", "<p>quiet</p>"},
                    {"log.html",
                     "<script>var line = 'x'.repeat(16384 - 16), i = 0;"
                     "setInterval(function () { console.log(++i + ' ' + line); }, 10);</script>"}},
                   WebEngineKind::Live);
    for (auto _ : state) {
        pages.show("quiet.html", [] { return true; });
        StretchCost cost;
        pages.view->loadRequest(platform::ui::URLRequest::withString(
            platform::Url::fileUrl((pages.pagesFolder / "log.html").string()).absoluteString()));
        double slowestCall = 0;
        for (double next = 2; next <= seconds; next += 2) {
            pages.scratch.loop().runUntil([&] { return cost.elapsed() >= next; }, next + 5);
            cost.passed(next);
            const auto asked = std::chrono::steady_clock::now();
            std::string answer = pages.view->stringByEvaluatingJavaScriptFromString("6 * 7");
            const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
            if (answer != "42") {
                state.SkipWithError(("the app's page call answered '" + answer + "'").c_str());
                return;
            }
            slowestCall = std::max(slowestCall, took);
        }
        cost.report(state);
        state.counters["slowest_page_call_s"] = slowestCall;
        state.counters["console_lines"] = static_cast<double>(pages.count("console"));
        state.counters["dropped_lines"] = static_cast<double>(pages.count("dropped"));
    }
}
BENCHMARK(BM_PageLogsAtTheRate)->Arg(60)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// ---- The app itself on the live engine: a page that navigates in a loop, and an ad that floods ----

// The app, launched on a copy of the sample bundle (with `pages` added to its
// www folder) in a fresh home, on the live engine and the real clock, as a
// device runs it; its main screen shows its start page.
struct LiveApp {
    tovimar::test::TempDir folder{"tovimar-bench-app"};
    std::unique_ptr<platform::Environment> env;

    explicit LiveApp(const std::vector<std::pair<std::string, std::string>>& pages) {
        fs::copy(fs::path(TOVIMAR_SOURCE_DIR) / "examples/bundle", folder / "App.bundle", fs::copy_options::recursive);
        for (const auto& [name, html] : pages) tovimar::test::writeFile(folder / "App.bundle/www" / name, html);
        platform::EnvironmentOptions options;
        options.home = folder / "home";
        options.bundle = folder / "App.bundle";
        options.clock = platform::RunLoop::ClockKind::Real;
        fs::create_directories(options.home);
        env = std::make_unique<platform::Environment>(options);
        platform::ui::chooseWebEngine(env->settings(), WebEngineKind::Live);
        tovimar::launchApp();
        settle(60);
    }
    ~LiveApp() {
        platform::setUncaughtExceptionHandler(nullptr);
        env.reset();
    }
    platform::RunLoop& loop() { return env->runLoop(); }
    // Runs the app until the engine has nothing under way (at most `seconds`).
    void settle(double seconds) {
        loop().runUntil([] { return !platform::ui::webEnginesBusy(); }, seconds);
        loop().runUntilIdle();
    }
    // The main screen's web view, which shows the app's pages.
    platform::ui::WebView& page() {
        auto* window = platform::ui::Application::shared().keyWindow();
        auto* container = dynamic_cast<platform::ui::WebContainerViewController*>(window->rootViewController().get());
        return *container->webView();
    }
    std::string pageAddress(const std::string& name) {
        return platform::Url::fileUrl((folder / "App.bundle/www" / name).string()).absoluteString();
    }
    std::size_t count(const std::string& kind) { return env->recorder().texts(kind).size(); }
};

// What a minute of a page's misbehaviour costs the running app: it runs for
// `seconds` after `start`, and every 2 s the app makes a page call on its main
// screen (`6 * 7`) and times its answer; the app's resident memory above what
// it held before `start`, at the 20th second and at the end, its CPU meanwhile,
// its slowest page call, the most a call came after its time (the app busy
// with what the page made it do), and how many of its calls did not answer 42
// go to the counters. A call that comes too late to be made in its 2 s is not
// made: the minute ends on time.
void measureAMinute(benchmark::State& state, LiveApp& app, double seconds, const std::function<void()>& start) {
    StretchCost cost;
    start();
    double slowestCall = 0, latest = 0;
    int calls = 0, failed = 0;
    for (double next = 2; next <= seconds; next += 2) {
        if (cost.elapsed() > next) continue;
        app.loop().runUntil([&] { return cost.elapsed() >= next; }, next + 5);
        cost.passed(next);
        latest = std::max(latest, cost.elapsed() - next);
        const auto asked = std::chrono::steady_clock::now();
        std::string answer = app.page().stringByEvaluatingJavaScriptFromString("6 * 7");
        slowestCall = std::max(slowestCall, std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count());
        ++calls;
        if (answer != "42") ++failed;
    }
    cost.report(state);
    state.counters["slowest_page_call_s"] = slowestCall;
    state.counters["latest_page_call_s"] = latest;
    state.counters["page_calls_made"] = calls;
    state.counters["page_calls_unanswered"] = failed;
}

// The app's main screen shows a page that moves its own address (its
// fragment) about a thousand times a second, for `state.range(0)` seconds.
void BM_PageNavigatingInALoop(benchmark::State& state) {
    LiveApp app(std::vector<std::pair<std::string, std::string>>{
        {"loop.html",
         "<p>loop</p><script>var i = 0; setInterval(function () {"
         "for (var k = 0; k < 4; ++k) location.hash = '#' + (++i); }, 1);</script>"}});
    for (auto _ : state) {
        measureAMinute(state, app, static_cast<double>(state.range(0)), [&] {
            app.page().loadRequest(platform::ui::URLRequest::withString(app.pageAddress("loop.html")));
        });
        state.counters["loads"] = static_cast<double>(app.count("load"));
        state.counters["page_calls"] = static_cast<double>(app.count("call"));
        state.counters["dropped_lines"] = static_cast<double>(app.count("dropped"));
    }
}
BENCHMARK(BM_PageNavigatingInALoop)->Arg(60)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// An ad banner on the app's main screen whose ad page logs lines of 16 KB
// at the rate a page may (100 a second): the banner asks for the next ad
// every 10 s and shows each in a new web view, for `state.range(0)` seconds.
struct BenchBannerDelegate : tovimar::BrezmontBannerViewDelegate {
    std::optional<std::string> publisherIdForBrezmontBannerView(tovimar::BrezmontBannerView&) override {
        return std::string("pub1");
    }
    std::optional<std::string> appIDForBrezmontBannerView(tovimar::BrezmontBannerView&) override {
        return std::string("12345");
    }
};

void BM_AdBannerFlood(benchmark::State& state) {
    tovimar::test::LoopbackServer server;
    server.reply("/md.request_test1.php",
                 {200,
                  "<?xml version=\"1.0\"?><ad type=\"banner\"><htmlString><![CDATA[<p>ad</p><script>"
                  "var line = 'x'.repeat(16384 - 16), i = 0;"
                  "setInterval(function () { console.log(++i + ' ' + line); }, 10);</script>]]></htmlString></ad>",
                  "text/xml",
                  {}});
    LiveApp app(std::vector<std::pair<std::string, std::string>>{});
    app.env->settings().set(tovimar::ads::settings::kAdServer, server.url(""));
    app.env->settings().set(tovimar::ads::settings::kPublicIpPage, server.url("/cgi-bin/check_ip.cgi"));
    auto delegate = std::make_shared<BenchBannerDelegate>();
    std::shared_ptr<tovimar::BrezmontBannerView> banner;
    for (auto _ : state) {
        measureAMinute(state, app, static_cast<double>(state.range(0)), [&] {
            banner = tovimar::BrezmontBannerView::initWithFrame(platform::ui::Rect(0, 617, 375, 50));
            app.page().superview()->addSubview(banner);
            banner->setDelegate(delegate);
        });
        state.counters["ads_shown"] = static_cast<double>(app.count("ad"));
        state.counters["console_lines"] = static_cast<double>(app.count("console"));
        state.counters["dropped_lines"] = static_cast<double>(app.count("dropped"));
    }
    if (banner) banner->removeFromSuperview();
}
BENCHMARK(BM_AdBannerFlood)->Arg(60)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// A live view loading pages of files in turn, two of the bundle (one storage
// group) or one of the bundle and one the user keeps in Documents (two groups:
// each load goes on in a new engine view of the other group, with its own page process).
void BM_LiveLoadByStorageGroup(benchmark::State& state, bool twoGroups) {
    AppPages pages({{"index.html", "<p>page</p>"}, {"other.html", "<p>page</p>"}}, WebEngineKind::Live);
    const fs::path downloaded = pages.scratch.home() / "Documents/page/offer.html";
    tovimar::test::writeFile(downloaded, "<p>page</p>");
    const std::string addresses[] = {
        platform::Url::fileUrl((pages.pagesFolder / "index.html").string()).absoluteString(),
        platform::Url::fileUrl((twoGroups ? downloaded : pages.pagesFolder / "other.html").string()).absoluteString()};
    std::size_t next = 0;
    for (auto _ : state) {
        const std::string& page = addresses[next++ % 2];
        pages.view->loadRequest(platform::ui::URLRequest::withString(page));
        if (!pages.scratch.loop().runUntil([&] { return !pages.view->isLoading(); }, 30) ||
            pages.view->currentUrl() != page) {
            state.SkipWithError("the page did not load");
            break;
        }
    }
}
BENCHMARK_CAPTURE(BM_LiveLoadByStorageGroup, one_group, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LiveLoadByStorageGroup, two_groups, true)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
