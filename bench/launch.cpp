// A first launch of the app beside a bare libxml2 SAX2 parse of the same
// configuration file, measured pair by pair and alternated (so that a noisy
// machine slows both alike), pinned to one core, with the app's home on a disk
// folder (user-defaults writes cost what they cost on a device's flash, not on
// tmpfs). Configurations of 1 MB and 10 MB. Reported: the median times, the
// minimum and median ratio launch / bare parse, and the resident memory after
// the 10 MB launch.
//
// Goals: at most 1.2 times the bare parse at 10 MB; under 30 MB resident after
// the 10 MB launch. A third run with an almost empty configuration gives the
// launch's fixed cost (goal: at most 0.25 ms), beside the launch's file-system
// calls made bare (`bare_file_calls_ms`): the floor that cost cannot go under
// on the machine while the launch does that work; `launch_over_file_calls` is
// the median of the launch's time over theirs.
//
// The folder for the homes is TOVIMAR_BENCH_HOME, or else the working folder
// (the build folder); `home_on_tmpfs` says when it is tmpfs after all.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "BareSax.h"
#include "Median.h"
#include "ProcessMemory.h"
#include "app/main.h"
#include "platform/core/Environment.h"
#include "platform/core/RunLoop.h"

namespace fs = std::filesystem;

namespace {

constexpr long kTmpfsMagic = 0x01021994;

fs::path benchFolder() {
    const char* chosen = std::getenv("TOVIMAR_BENCH_HOME");
    fs::path base = chosen && *chosen ? fs::path(chosen) : fs::current_path();
    return base / ("tovimar-bench-" + std::to_string(std::random_device{}()));
}

bool onTmpfs(const fs::path& folder) {
    struct statfs st {};
    return ::statfs(folder.c_str(), &st) == 0 && static_cast<long>(st.f_type) == kTmpfsMagic;
}

// A configuration of about `bytes`: the usual elements, then geofences. Written
// straight to the file, so the bench itself never holds it.
void writeConfiguration(const fs::path& file, std::size_t bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<app>\n"
        << "  <appId>10452</appId>\n  <appName>Bench &amp; Co</appName>\n  <reseller>example.net</reseller>\n"
        << "  <servernamekulo>services</servernamekulo>\n  <layout>slidemenu</layout>\n  <lang>en</lang>\n"
        << "  <headerBarBackgroundColor>#2a81a2</headerBarBackgroundColor>\n  <fence>false</fence>\n";
    for (int i = 0; static_cast<std::size_t>(out.tellp()) < bytes; ++i) {
        out << "  <fencingData indexval=\"" << i << "\"><latitudeFence>40." << i
            << "</latitudeFence><longitudeFence>-73." << i
            << "</longitudeFence><distanceType>mtr</distanceType><fenceRadius>200</fenceRadius>"
               "<fenceMessage>Welcome to fence number "
            << i
            << " &amp; enjoy</fenceMessage><scheduleType>anyTime</scheduleType>"
               "<fenceMsgInternalUrl>page.html</fenceMsgInternalUrl><fenceMsgUrl>http://example.net/?a=1&amp;b="
            << i
            << "</fenceMsgUrl><fenceMsgImage></fenceMsgImage><fenceMsgSound>bell.wav</fenceMsgSound></fencingData>\n";
    }
    out << "</app>\n";
}

// The sample bundle with a configuration of `bytes`, and a folder for homes.
struct BenchWorld {
    fs::path folder;
    fs::path bundle;
    explicit BenchWorld(std::size_t bytes) : folder(benchFolder()), bundle(folder / "App.bundle") {
        fs::create_directories(folder);
        fs::copy(fs::path(TOVIMAR_SOURCE_DIR) / "examples" / "bundle", bundle, fs::copy_options::recursive);
        writeConfiguration(bundle / "www" / "tovimar.xml", bytes);
    }
    ~BenchWorld() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    fs::path configuration() const { return bundle / "www" / "tovimar.xml"; }
};

using Clock = std::chrono::steady_clock;
double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Bare libxml2: a SAX2 parse of the file with empty callbacks.
double bareParseSeconds(const fs::path& file) {
    xmlSAXHandler sax = bench::emptySaxHandler();
    auto start = Clock::now();
    int result = xmlSAXUserParseFile(&sax, nullptr, file.c_str());
    double seconds = since(start);
    if (result != 0) std::abort();
    return seconds;
}

// A fresh home as a device's installer makes it: the app's folders, private
// to it (0700), as the sandbox itself makes and keeps them.
fs::path freshHome(const BenchWorld& world, int n) {
    fs::path home = world.folder / ("home-" + std::to_string(n));
    for (const char* folder : {"Documents", "Library/Caches", "Library/Preferences", "tmp"})
        fs::create_directories(home / folder);
    for (const char* folder : {"Documents", "Library", "Library/Caches", "Library/Preferences", "tmp"})
        fs::permissions(home / folder, fs::perms::owner_all, fs::perm_options::replace);
    return home;
}

// A first launch on a fresh home: the environment, the app's entry, and the
// run loop until nothing is due (the user-defaults and backup-mark writes of
// the turn included). The home is made before the clock starts. `rss` gets the
// resident memory while the app still runs.
double launchSeconds(const BenchWorld& world, int n, double* rss) {
    fs::path home = freshHome(world, n);
    platform::EnvironmentOptions options;
    options.home = home;
    options.bundle = world.bundle;
    options.clock = platform::RunLoop::ClockKind::Virtual;
    double seconds = 0;
    {
        auto start = Clock::now();
        platform::Environment env(options);
        tovimar::launchApp();
        env.runLoop().runUntilIdle();
        seconds = since(start);
        if (rss) *rss = bench::statusMegabytes("VmRSS:");
    }
    std::error_code ec;
    fs::remove_all(home, ec);
    return seconds;
}

// The file-system calls a first launch on the sample bundle makes, in its
// order, with nothing of the app around them (only their paths put together,
// no result looked at): its standard folders checked, the home's and the
// bundle's paths resolved, the leftover temporaries looked for, the bundle's
// information, strings, configurations, root listing, seven images' headers
// and start page read, and the user defaults and backup marks written
// atomically. Kept by hand beside the launch (strace -f on this bench lists
// the launch's calls).
double bareFileCallsSeconds(const BenchWorld& world, int n) {
    fs::path home = freshHome(world, n);
    const std::string homeFolder = home.string(), bundleFolder = world.bundle.string();
    const std::string h = homeFolder + "/", b = bundleFolder + "/";
    char buffer[65536];
    struct stat st {};
    auto at = [](const std::string& path, int flags, mode_t mode = 0) {
        return ::openat(AT_FDCWD, path.c_str(), flags | O_CLOEXEC, mode);
    };
    auto list = [&](const std::string& folder) {
        int fd = at(folder, O_RDONLY | O_DIRECTORY);
        while (::syscall(SYS_getdents64, fd, buffer, sizeof buffer) > 0) {}
        ::close(fd);
    };
    auto openRead = [&](const std::string& file, bool sized) {
        int fd = at(file, O_RDONLY);
        if (fd < 0) return;
        if (sized) ::fstat(fd, &st);
        (void)!::read(fd, buffer, sizeof buffer);
        ::close(fd);
    };
    // A file of a bundle folder looked up part by part, as the app checks it.
    auto lookUp = [&](const std::string& folder, const std::string& file) {
        ::lstat((b + folder).c_str(), &st);
        ::lstat((b + folder + "/" + file).c_str(), &st);
    };
    auto resolve = [&](const std::string& path) {
        int fd = at(path, O_PATH);
        std::string link = "/proc/self/fd/" + std::to_string(fd);
        (void)!::readlink(link.c_str(), buffer, sizeof buffer);
        ::close(fd);
    };
    auto writeAtomically = [&](const std::string& file, std::size_t bytes) {
        std::string temporary = file + ".tmp-bench";
        int fd = at(temporary, O_RDWR | O_CREAT | O_EXCL, 0600);
        std::memset(buffer, ' ', bytes);
        (void)!::write(fd, buffer, bytes);
        ::close(fd);
        ::rename(temporary.c_str(), file.c_str());
    };
    auto start = Clock::now();
    for (const char* folder : {"Documents", "Library", "Library/Caches", "Library/Preferences", "tmp"})
        ::stat((h + folder).c_str(), &st);
    resolve(homeFolder);
    list(h + "tmp");
    resolve(bundleFolder);
    openRead(b + "Info.json", true);
    openRead(h + "Library/settings.json", true);
    list(h + "Library/Preferences");
    openRead(b + "en.lproj/Localizable.strings", true);
    lookUp("www", "tovimar.xml");
    openRead(b + "www/tovimar.xml", true);
    ::stat((h + "Documents").c_str(), &st);
    ::lstat((h + "Documents").c_str(), &st);
    list(h + "Library");
    openRead(b + "config.xml", true);
    list(bundleFolder);
    openRead(b + "close_ad.png", false);
    // The start page: found, then checked by the container before its load.
    lookUp("www", "index2.html");
    lookUp("www", "index2.html");
    for (const char* image : {"tovimarbranding.png", "loader-new.png", "reload-icon.png", "backwards.png",
                              "forwards.png", "Default-667h@2x.png"})
        openRead(b + image, false);
    openRead(h + "Library/MonitoredRegions.json", true);
    writeAtomically(h + "Library/Preferences/com.tovimar.sample.json", 305);
    writeAtomically(h + "Library/backup-exclusions.json", 13);
    lookUp("www", "index2.html");  // and by the engine as it opens it
    openRead(b + "www/index2.html", true);
    double seconds = since(start);
    std::error_code ec;
    fs::remove_all(home, ec);
    return seconds;
}

// Keeps the process on the core it runs on while it measures.
struct PinnedToOneCore {
    cpu_set_t previous;
    bool pinned = false;
    PinnedToOneCore() {
        if (sched_getaffinity(0, sizeof previous, &previous) != 0) return;
        cpu_set_t one;
        CPU_ZERO(&one);
        int cpu = sched_getcpu();
        CPU_SET(cpu < 0 ? 0 : cpu, &one);
        pinned = sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~PinnedToOneCore() {
        if (pinned) sched_setaffinity(0, sizeof previous, &previous);
    }
};

void BM_LaunchBesideBareParse(benchmark::State& state) {
    const std::size_t megabytes = static_cast<std::size_t>(state.range(0));
    const int pairs = static_cast<int>(state.range(1));
    BenchWorld world(megabytes << 20);
    PinnedToOneCore pin;
    // The fixed-cost run times the launch's file-system calls made bare too,
    // alternated with its launches.
    const bool fixedCost = megabytes == 0;
    std::vector<double> bare, launch, ratio, fileCalls, overFileCalls;
    double rss = 0;
    for (auto _ : state) {
        // One pair first, unmeasured: files in the page cache, libraries loaded.
        bareParseSeconds(world.configuration());
        launchSeconds(world, -1, nullptr);
        for (int i = 0; i < pairs; ++i) {
            double b = bareParseSeconds(world.configuration());
            double l = launchSeconds(world, i, i == pairs - 1 ? &rss : nullptr);
            bare.push_back(b);
            launch.push_back(l);
            ratio.push_back(l / b);
            if (fixedCost) {
                fileCalls.push_back(bareFileCallsSeconds(world, pairs + i));
                overFileCalls.push_back(l / fileCalls.back());
            }
        }
    }
    state.counters["config_MB"] = static_cast<double>(megabytes);
    state.counters["bare_parse_ms"] = bench::median(bare) * 1000;
    state.counters["launch_ms"] = bench::median(launch) * 1000;
    state.counters["ratio_min"] = *std::min_element(ratio.begin(), ratio.end());
    state.counters["ratio_median"] = bench::median(ratio);
    state.counters["rss_after_launch_MB"] = rss;
    if (fixedCost) {
        state.counters["bare_file_calls_ms"] = bench::median(fileCalls) * 1000;
        state.counters["launch_over_file_calls"] = bench::median(overFileCalls);
    }
    state.counters["home_on_tmpfs"] = onTmpfs(world.folder) ? 1 : 0;
    state.counters["pinned"] = pin.pinned ? 1 : 0;
}
// Arguments: configuration size in MB, pairs measured. The 10 MB run comes
// first, so its resident memory is not raised by earlier runs. The last run has
// a configuration of a few elements only: its launch time is the launch's fixed
// cost (its ratio means little, the bare parse being almost nothing), beside
// its file-system calls made bare.
BENCHMARK(BM_LaunchBesideBareParse)
    ->Args({10, 5})
    ->Args({1, 21})
    ->Args({0, 201})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
