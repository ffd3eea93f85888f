#include "platform/ui/webkit/PageMemoryWatch.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
// (This C library's header declares its functions without C linkage.)
extern "C" {
#include <sys/pidfd.h>
}

namespace platform::ui::webkit {

namespace {

// The latest processes ended past their limit that are kept to be asked of.
constexpr std::size_t kEndedKept = 64;
// How far up the tree a page process may sit below this program.
constexpr int kMostGenerations = 16;
// The name a page process of the engine goes by (cut at 15 letters).
constexpr std::string_view kPageProcessName = "WebKitWebProces";

// The number of kB on the line of `status` that starts with `key`.
std::optional<std::size_t> kilobytes(std::string_view status, std::string_view key) {
    for (std::size_t at = 0; at < status.size();) {
        std::size_t end = status.find('\n', at);
        if (end == std::string_view::npos) end = status.size();
        std::string_view line = status.substr(at, end - at);
        at = end + 1;
        if (!line.starts_with(key)) continue;
        line.remove_prefix(key.size());
        const std::size_t digits = line.find_first_not_of(" \t");
        if (digits == std::string_view::npos) return std::nullopt;
        std::size_t value = 0;
        const auto [rest, error] = std::from_chars(line.data() + digits, line.data() + line.size(), value);
        if (error != std::errc() || rest == line.data() + digits) return std::nullopt;
        return value;
    }
    return std::nullopt;
}

// The whole of a small file of /proc read from the start of `fd` (empty when it cannot be read).
std::string readAll(int fd) {
    char buffer[4096];
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// The text of /proc/PID/`file`, read once.
std::string procText(int pid, const char* file) {
    const std::string path = "/proc/" + std::to_string(pid) + "/" + file;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text = readAll(fd);
    ::close(fd);
    return text;
}

// Whether process `pid` is one of the engine's page processes below this program.
bool pageProcessBelowUs(int pid) {
    const std::string own = procText(pid, "stat");
    const auto stat = processStat(own);
    if (!stat || stat->name != kPageProcessName) return false;
    const int self = static_cast<int>(::getpid());
    int parent = stat->parent;
    for (int generation = 0; generation < kMostGenerations && parent > 1; ++generation) {
        if (parent == self) return true;
        const std::string text = procText(parent, "stat");
        const auto up = processStat(text);
        if (!up) return false;
        parent = up->parent;
    }
    return false;
}

// Whether the process of descriptor `handle` has ended (it may not be reaped yet).
bool ended(int handle) {
    pollfd p{handle, POLLIN, 0};
    return ::poll(&p, 1, 0) != 0;
}

}  // namespace

std::optional<std::size_t> heldBytes(std::string_view status) {
    const auto anonymous = kilobytes(status, "RssAnon:");
    if (!anonymous) return std::nullopt;
    return (*anonymous + kilobytes(status, "RssShmem:").value_or(0)) * 1024;
}

std::optional<ProcessStat> processStat(std::string_view stat) {
    // "PID (NAME) STATE PPID ...": the name may hold blanks and parentheses.
    const std::size_t open = stat.find('('), close = stat.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
    ProcessStat out;
    out.name = stat.substr(open + 1, close - open - 1);
    std::string_view rest = stat.substr(close + 1);
    // " STATE PPID"
    if (rest.size() < 4 || rest[0] != ' ' || rest[2] != ' ') return std::nullopt;
    rest.remove_prefix(3);
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), out.parent);
    if (error != std::errc() || end == rest.data()) return std::nullopt;
    return out;
}

PageMemoryWatch::~PageMemoryWatch() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    for (auto& w : watched_) forget(w);
}

bool PageMemoryWatch::watch(int pid, std::size_t limitBytes) {
    if (pid <= 1 || limitBytes == 0) return false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& w : watched_)
            if (w.pid == pid) return true;
    }
    // The descriptors first, then the checks: a process that is still there
    // after them is the one they were made for and checked.
    Watched w;
    w.pid = pid;
    w.limit = limitBytes;
    w.handle = ::pidfd_open(pid, 0);
    const std::string path = "/proc/" + std::to_string(pid) + "/status";
    w.status = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (w.handle < 0 || w.status < 0 || !pageProcessBelowUs(pid) || ended(w.handle)) {
        forget(w);
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A process of the same id that the watch ended is long gone: this one is not it.
        std::erase(ended_, pid);
        watched_.push_back(w);
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_all();
    return true;
}

bool PageMemoryWatch::endedPastLimit(int pid) {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::find(ended_.begin(), ended_.end(), pid) != ended_.end();
}

void PageMemoryWatch::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        if (watched_.empty()) {
            wake_.wait(lock, [&] { return stopping_ || !watched_.empty(); });
            continue;
        }
        look();
        wake_.wait_for(lock, kLookEvery, [&] { return stopping_; });
    }
}

// (With the lock held: a look reads a few small files.)
void PageMemoryWatch::look() {
    for (auto it = watched_.begin(); it != watched_.end();) {
        Watched& w = *it;
        const auto held = heldBytes(readAll(w.status));
        if (held && *held > w.limit) {
            // Said before the end, which the engine may report at once.
            ended_.push_back(w.pid);
            if (ended_.size() > kEndedKept) ended_.pop_front();
            ::pidfd_send_signal(w.handle, SIGKILL, nullptr, 0);
        } else if (held || !ended(w.handle)) {
            ++it;
            continue;
        }
        forget(w);
        it = watched_.erase(it);
    }
}

void PageMemoryWatch::forget(Watched& w) {
    if (w.handle >= 0) ::close(w.handle);
    if (w.status >= 0) ::close(w.status);
    w.handle = w.status = -1;
}

}  // namespace platform::ui::webkit
