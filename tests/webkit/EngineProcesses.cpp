/*
 * Scans /proc for processes below this test process whose names begin with "WebKit", skipping
 * ended ones, and measures each one's anonymous plus shared resident memory and processor time. It
 * also measures this process's own resident size, less what a sanitizer allocator holds freed.
 * MemoryWatch takes one reading when built and then another every 20 ms on its own thread. It
 * keeps the peak of each reading and kills any engine process above the bound. The watcher and its
 * thread share State through a shared_ptr, whose mutex guards the peaks and the stop flag. stop,
 * also run by the destructor, ends and joins the thread.
 */
#include "EngineProcesses.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include <signal.h>
#include <unistd.h>

// The sanitizers' allocator, when the program is built with one.
extern "C" {
// Weak, so when no sanitizer is linked these addresses are null, which ownResidentMB checks before
// calling them.
std::size_t __sanitizer_get_heap_size() __attribute__((weak));
std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));
}

namespace tovimar::test {

namespace {

namespace fs = std::filesystem;

// What /proc/PID/stat says of a process: its name, its parent, its processor time.
struct Stat {
    std::string name;
    char state = '?';  // 'Z': ended, not yet reaped
    int parent = 0;
    double cpuSeconds = 0;
};

// Returns nullopt when the stat line cannot be read, for example when the process has already
// gone. Processor time is user plus system ticks divided by ticks per second, so 250 + 50 ticks at
// 100 per second give 3 s.
std::optional<Stat> statOf(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    // "PID (NAME) STATE PPID ... UTIME STIME ...": the name may hold blanks and parentheses.
    const auto open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
    Stat s;
    s.name = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 1));
    std::string field;
    std::vector<std::string> fields;
    while (rest >> field) fields.push_back(field);
    // Fields from the state on: state(0) ppid(1) ... utime(11) stime(12).
    if (fields.size() < 13) return std::nullopt;
    s.state = fields[0].empty() ? '?' : fields[0][0];
    s.parent = std::stoi(fields[1]);
    static const double ticks = static_cast<double>(::sysconf(_SC_CLK_TCK));
    s.cpuSeconds = (std::stod(fields[11]) + std::stod(fields[12])) / ticks;
    return s;
}

// A line of /proc/PID/status in MB ("VmRSS:").
double statusMB(const std::string& pid, const char* key) {
    // The key must start the line, and its value, in kB, is divided by 1024: "VmRSS:  20480 kB"
    // gives 20. A missing key or file gives 0.
    std::ifstream in("/proc/" + pid + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::string(key).size())) / 1024.0;
    return 0;
}

}  // namespace

// Any numeric /proc entry whose stat can be read is kept. A failed directory open sets `ec` rather
// than throwing, which leaves the list empty.
std::vector<EngineProcess> engineProcesses() {
    std::map<int, Stat> all;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        if (auto s = statOf(std::stoi(name))) all[std::stoi(name)] = *s;
    }
    const int self = ::getpid();
    auto descends = [&](int pid) {
        // Walks up through parents, for at most 64 steps, and stops at pid 1 or at a pid it did
        // not read.
        for (int p = pid, steps = 0; p > 1 && steps < 64; ++steps) {
            auto it = all.find(p);
            if (it == all.end()) return false;
            if (it->second.parent == self) return true;
            p = it->second.parent;
        }
        return false;
    };
    std::vector<EngineProcess> out;
    for (const auto& [pid, s] : all) {
        if (!s.name.starts_with("WebKit") || s.state == 'Z' || !descends(pid)) continue;
        const std::string id = std::to_string(pid);
        out.push_back({pid, s.name, statusMB(id, "RssAnon:") + statusMB(id, "RssShmem:"), s.cpuSeconds});
    }
    return out;
}

// The prefix has 15 characters, as many as the kernel keeps of a process name.
std::set<int> pageProcesses() {
    std::set<int> out;
    for (const auto& p : engineProcesses())
        if (p.name.starts_with("WebKitWebProces")) out.insert(p.pid);
    return out;
}

// Subtracts the freed memory the allocator still holds. For example, 300 MB resident with a 200 MB
// heap of which 150 MB is allocated gives 250 MB.
double ownResidentMB() {
    const double resident = statusMB("self", "VmRSS:");
    if (!__sanitizer_get_heap_size || !__sanitizer_get_current_allocated_bytes) return resident;
    const double heldFreed =
        static_cast<double>(__sanitizer_get_heap_size() - __sanitizer_get_current_allocated_bytes()) / (1024 * 1024);
    return resident - heldFreed;
}

std::optional<double> cpuSecondsOf(int pid) {
    auto s = statOf(pid);
    if (!s) return std::nullopt;
    return s->cpuSeconds;
}

struct MemoryWatch::State {
    double boundMB = 0;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    Peaks peaks;
    std::thread thread;

    // Measures without the lock, then updates under it. An equal or higher reading replaces a
    // peak, and any process over the bound is killed and recorded.
    void look() {
        const double own = ownResidentMB();
        auto processes = engineProcesses();
        std::lock_guard<std::mutex> lock(mutex);
        peaks.ownMB = std::max(peaks.ownMB, own);
        for (const auto& p : processes) {
            auto& peak = peaks.engine[p.pid];
            if (p.residentMB >= peak.residentMB) peak = p;
            if (p.residentMB > boundMB) {
                // Past the bound: the test has failed; the machine keeps its memory.
                ::kill(p.pid, SIGKILL);
                peaks.ended.push_back(p);
            }
        }
    }
};

MemoryWatch::MemoryWatch(double engineBoundMB) : state_(std::make_shared<State>()) {
    state_->boundMB = engineBoundMB;
    // This first reading is taken before the thread starts, so the peaks hold one reading even if
    // the watch is stopped at once.
    state_->look();
    state_->thread = std::thread([state = state_] {
        std::unique_lock<std::mutex> lock(state->mutex);
        // A page that fills memory as fast as it can takes about a second per
        // gigabyte: a look every 20 ms ends it well before it takes much more.
        while (!state->wake.wait_for(lock, std::chrono::milliseconds(20), [&] { return state->stopping; })) {
            lock.unlock();
            state->look();
            lock.lock();
        }
    });
}

MemoryWatch::~MemoryWatch() { stop(); }

MemoryWatch::Peaks MemoryWatch::peaks() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->peaks;
}

// The flag is set under the lock so the waiting thread cannot miss it. Once joined, the thread is
// no longer joinable, so a later stop skips the join.
void MemoryWatch::stop() {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    if (state_->thread.joinable()) state_->thread.join();
}

}  // namespace tovimar::test
