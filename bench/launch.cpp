// Launch of the app with a 1 MB configuration file, beside the bare event
// parse of the same file: the ratio tells how much the launch adds to reading
// the configuration. The resident memory after a launch is reported as well.

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "app/main.h"
#include "platform/core/Environment.h"
#include "platform/core/RunLoop.h"
#include "platform/text/XmlParser.h"

namespace fs = std::filesystem;

namespace {

// About 1 MB of configuration: the usual elements, then geofences and labels.
std::string makeConfiguration() {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<app>\n"
        << "  <appId>10452</appId>\n  <appName>Bench &amp; Co</appName>\n  <reseller>example.net</reseller>\n"
        << "  <servernamekulo>services</servernamekulo>\n  <layout>slidemenu</layout>\n  <lang>en</lang>\n"
        << "  <headerBarBackgroundColor>#2a81a2</headerBarBackgroundColor>\n  <fence>false</fence>\n";
    int i = 0;
    while (out.tellp() < 1024 * 1024) {
        out << "  <fencingData indexval=\"" << i << "\"><latitudeFence>40." << i
            << "</latitudeFence><longitudeFence>-73." << i
            << "</longitudeFence><distanceType>mtr</distanceType><fenceRadius>200</fenceRadius>"
               "<fenceMessage>Welcome to fence number "
            << i
            << " &amp; enjoy</fenceMessage><scheduleType>anyTime</scheduleType>"
               "<fenceMsgInternalUrl>page.html</fenceMsgInternalUrl><fenceMsgUrl>http://example.net/?a=1&amp;b="
            << i << "</fenceMsgUrl><fenceMsgImage></fenceMsgImage><fenceMsgSound>bell.wav</fenceMsgSound></fencingData>\n";
        ++i;
    }
    out << "</app>\n";
    return out.str();
}

struct BenchBundle {
    fs::path root;
    std::string config;
    BenchBundle() {
        root = fs::temp_directory_path() / ("tovimar-bench-bundle-" + std::to_string(std::random_device{}()));
        fs::copy(fs::path(TOVIMAR_SOURCE_DIR) / "examples" / "bundle", root, fs::copy_options::recursive);
        config = makeConfiguration();
        std::ofstream(root / "www" / "tovimar.xml", std::ios::binary | std::ios::trunc) << config;
    }
    ~BenchBundle() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

BenchBundle& bundle() {
    static BenchBundle b;
    return b;
}

// The work of a parse without its effects: text collected per element and
// each element's name compared at its end.
class CollectingDelegate : public platform::XmlParserDelegate {
public:
    void didStartElement(platform::XmlParser&, const std::string&, const std::string&, const std::string&,
                         const std::map<std::string, std::string>&) override {
        text.clear();
    }
    void foundCharacters(platform::XmlParser&, std::string_view piece) override { text.append(piece); }
    void didEndElement(platform::XmlParser&, const std::string& name, const std::string&, const std::string&) override {
        if (name == "appId" || name == "reseller" || name == "lang") kept += text.size();
    }
    std::string text;
    std::size_t kept = 0;
};

double bareParseSeconds(const std::string& config) {
    auto start = std::chrono::steady_clock::now();
    platform::XmlParser parser(config);
    CollectingDelegate d;
    parser.setDelegate(&d);
    parser.parse();
    benchmark::DoNotOptimize(d.kept);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void BM_BareXmlParse(benchmark::State& state) {
    const auto& config = bundle().config;
    for (auto _ : state) benchmark::DoNotOptimize(bareParseSeconds(config));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(config.size()));
}
BENCHMARK(BM_BareXmlParse)->Unit(benchmark::kMillisecond);

// A first launch: the delegate parses the bundle copy, the window and main
// screen are made and the start page is loaded.
void BM_AppDelegateLaunch(benchmark::State& state) {
    auto& b = bundle();
    double parse = 1e9;
    for (int i = 0; i < 5; ++i) parse = std::min(parse, bareParseSeconds(b.config));
    double launched = 0;
    double rssBefore = residentMegabytes(), rssAfter = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::path home = fs::temp_directory_path() / ("tovimar-bench-home-" + std::to_string(std::random_device{}()));
        platform::EnvironmentOptions options;
        options.home = home;
        options.bundle = b.root;
        options.clock = platform::RunLoop::ClockKind::Virtual;
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        {
            platform::Environment env(options);
            tovimar::launchApp();
            env.runLoop().runUntilIdle();
            launched += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            state.PauseTiming();
            rssAfter = residentMegabytes();
        }
        std::error_code ec;
        fs::remove_all(home, ec);
        state.ResumeTiming();
    }
    double perLaunch = launched / static_cast<double>(state.iterations());
    state.counters["bare_parse_ms"] = parse * 1000;
    state.counters["launch_to_parse_ratio"] = perLaunch / parse;
    state.counters["rss_after_launch_MB"] = rssAfter;
    state.counters["rss_growth_MB"] = rssAfter - rssBefore;
}
BENCHMARK(BM_AppDelegateLaunch)->Unit(benchmark::kMillisecond);

}  // namespace
