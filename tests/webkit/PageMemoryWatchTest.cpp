// The watch of the page processes' memory, without the engine: what it reads
// of a process, which processes it takes for the engine's page processes, and
// that it ends one past its limit from outside, and no other. The page
// processes here are children of the test that take the engine's process name
// and as much memory as the test tells them to.

#include <csignal>
#include <cstring>
#include <optional>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/ui/webkit/PageMemoryWatch.h"
extern "C" {
#include <sys/pidfd.h>
}

namespace platform::ui::webkit {
namespace {

// ---- what it reads ----

// The status of a page process as the system writes it, cut to the lines around the ones read.
constexpr const char* kStatus =
    "Name:\tWebKitWebProces\nState:\tS (sleeping)\nVmRSS:\t  160652 kB\nRssAnon:\t   26004 kB\n"
    "RssFile:\t  132848 kB\nRssShmem:\t    1800 kB\nVmData:\t72381440 kB\n";

TEST(PageProcessMemoryReading, CountsItsAnonymousAndSharedMemoryAndNotTheFilesItMaps) {
    const struct {
        const char* what;
        std::string status;
        std::optional<std::size_t> held;
    } cases[] = {
        {"a page process's status", kStatus, (26004 + 1800) * 1024},
        {"no shared memory line", "Name:\tx\nRssAnon:\t   512 kB\nRssFile:\t 900 kB\n", 512 * 1024},
        {"the last line without its end", "RssShmem:\t 4 kB\nRssAnon:\t 8 kB", (8 + 4) * 1024},
        {"a process that ended (no memory lines)", "Name:\tWebKitWebProces\nState:\tZ (zombie)\n", std::nullopt},
        {"nothing read", "", std::nullopt},
        {"no number", "RssAnon:\t kB\nRssShmem:\t 4 kB\n", std::nullopt},
        {"a name that looks like the line", "Name:\tRssAnon: 999999\nRssAnon:\t 8 kB\n", 8 * 1024},
    };
    for (const auto& c : cases) EXPECT_EQ(heldBytes(c.status), c.held) << c.what;
}

TEST(PageProcessMemoryReading, ReadsTheNameAndParentOfAProcess) {
    const auto engine = processStat("4242 (WebKitWebProces) S 4200 4242 4200 0 -1 4194560");
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->name, "WebKitWebProces");
    EXPECT_EQ(engine->parent, 4200);
    // A name may hold blanks and parentheses: it runs to the last one.
    const auto odd = processStat("7 (a (b) c) R 1 7 1");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->name, "a (b) c");
    EXPECT_EQ(odd->parent, 1);
    for (const char* text : {"", "7 (name S 1", "7 (name) S", "7 (name) S x 7", "7 (name)"})
        EXPECT_FALSE(processStat(text)) << text;
}

// ---- what it watches and ends ----

// A child of the test under `name` (the system keeps 15 letters) that, told
// to, takes `bytes` more memory and waits to be ended. When `orphan`, it is
// the child of a child that ended: a process that is not below the test.
class PretendProcess {
public:
    explicit PretendProcess(const char* name, bool orphan = false) {
        int ready[2], go[2];
        if (::pipe(ready) != 0 || ::pipe(go) != 0) return;
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            ::close(go[1]);
            if (orphan && ::fork() != 0) ::_exit(0);
            run(name, ready[1], go[0]);
        }
        ::close(ready[1]);
        ::close(go[0]);
        go_ = go[1];
        if (orphan) {
            int status = 0;
            ::waitpid(child, &status, 0);
        } else {
            child_ = child;
        }
        // The process's id once it has its name (the orphan's comes from the orphan itself).
        pollfd p{ready[0], POLLIN, 0};
        int pid = 0;
        if (::poll(&p, 1, 30'000) == 1 && ::read(ready[0], &pid, sizeof pid) == sizeof pid) pid_ = pid;
        ::close(ready[0]);
        handle_ = pid_ > 0 ? ::pidfd_open(pid_, 0) : -1;
    }
    ~PretendProcess() {
        if (handle_ >= 0) {
            ::pidfd_send_signal(handle_, SIGKILL, nullptr, 0);
            ::close(handle_);
        }
        if (go_ >= 0) ::close(go_);
        if (child_ > 0) ::waitpid(child_, nullptr, 0);
    }
    PretendProcess(const PretendProcess&) = delete;
    PretendProcess& operator=(const PretendProcess&) = delete;

    int pid() const { return pid_; }
    // What it holds now (copied from the test as it was forked, and its own).
    std::size_t held() const {
        const int fd = ::open(("/proc/" + std::to_string(pid_) + "/status").c_str(), O_RDONLY | O_CLOEXEC);
        char text[4096] = {};
        const ssize_t n = fd >= 0 ? ::read(fd, text, sizeof text - 1) : 0;
        if (fd >= 0) ::close(fd);
        return heldBytes(std::string_view(text, n > 0 ? static_cast<std::size_t>(n) : 0)).value_or(0);
    }
    // It takes `bytes` more.
    void take(std::size_t bytes) { ASSERT_EQ(::write(go_, &bytes, sizeof bytes), static_cast<ssize_t>(sizeof bytes)); }
    // Whether it ends within `seconds` (a bound on a failing test only).
    bool ends(int seconds) const {
        pollfd p{handle_, POLLIN, 0};
        return ::poll(&p, 1, seconds * 1000) == 1;
    }
    bool endedBySigkill() {
        if (child_ <= 0) return false;
        int status = 0;
        const bool reaped = ::waitpid(child_, &status, 0) == child_;
        child_ = 0;
        return reaped && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    // The child's side: only calls that are safe after a fork.
    [[noreturn]] static void run(const char* name, int ready, int go) {
        ::prctl(PR_SET_NAME, name);
        const int pid = static_cast<int>(::getpid());
        if (::write(ready, &pid, sizeof pid) != sizeof pid) ::_exit(3);
        std::size_t bytes = 0;
        while (::read(go, &bytes, sizeof bytes) == sizeof bytes) {
            void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (memory == MAP_FAILED) ::_exit(4);
            std::memset(memory, 7, bytes);
        }
        ::_exit(0);
    }

    pid_t child_ = 0;
    int pid_ = 0;
    int go_ = -1;
    int handle_ = -1;
};

constexpr std::size_t kMB = 1 << 20;
constexpr const char* kPageProcessName = "WebKitWebProcess";

// Two page processes watched: the one that takes more than its limit is
// ended at once, by a kill no process can put off, and the watch says so by
// the time the end shows; the other, under its limit, which the watch looked
// at first in the same turn, goes on, and nothing is said of it.
TEST(PageMemoryWatch, EndsAPageProcessPastItsLimitAndNoOther) {
    PretendProcess quiet(kPageProcessName), filling(kPageProcessName);
    ASSERT_GT(quiet.pid(), 0);
    ASSERT_GT(filling.pid(), 0);
    PageMemoryWatch watch;
    ASSERT_TRUE(watch.watch(quiet.pid(), quiet.held() + 256 * kMB));
    ASSERT_TRUE(watch.watch(filling.pid(), filling.held() + 32 * kMB));
    quiet.take(16 * kMB);
    filling.take(128 * kMB);
    ASSERT_TRUE(filling.ends(30)) << "the process past its limit is ended";
    EXPECT_TRUE(watch.endedPastLimit(filling.pid()));
    EXPECT_TRUE(filling.endedBySigkill());
    EXPECT_FALSE(quiet.ends(0));
    EXPECT_FALSE(watch.endedPastLimit(quiet.pid()));
    // Every view of the process asks, and hears the same.
    EXPECT_TRUE(watch.endedPastLimit(filling.pid()));
}

// It takes a process for a page process only when the process is one: of
// the engine's name, below the program (a page process that names another
// process, the program or one outside it, never gets it ended), and with a
// limit to keep.
TEST(PageMemoryWatch, WatchesOnlyTheEnginesPageProcessesBelowTheProgram) {
    PretendProcess page(kPageProcessName), other("NotAPageProcess"), outside(kPageProcessName, true);
    ASSERT_GT(page.pid(), 0);
    ASSERT_GT(other.pid(), 0);
    ASSERT_GT(outside.pid(), 0);
    const struct {
        const char* what;
        int pid;
        std::size_t limit;
        bool watched;
    } cases[] = {
        {"a page process below the program", page.pid(), 64 * kMB, true},
        {"the same again (already watched)", page.pid(), 64 * kMB, true},
        {"a process of another name", other.pid(), 64 * kMB, false},
        {"a page process outside the program", outside.pid(), 64 * kMB, false},
        {"the program itself", static_cast<int>(::getpid()), 64 * kMB, false},
        {"the program's parent", static_cast<int>(::getppid()), 64 * kMB, false},
        {"the first process", 1, 64 * kMB, false},
        {"no process", 0, 64 * kMB, false},
        {"a negative id", -1, 64 * kMB, false},
    };
    PageMemoryWatch watch;
    for (const auto& c : cases) EXPECT_EQ(watch.watch(c.pid, c.limit), c.watched) << c.what;
    PageMemoryWatch noLimit;
    EXPECT_FALSE(noLimit.watch(page.pid(), 0)) << "no limit";
}

}  // namespace
}  // namespace platform::ui::webkit
