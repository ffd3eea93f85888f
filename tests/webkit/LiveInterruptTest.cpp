// A live-engine run that ends from outside removes the engine's private folder
// before it ends, as a run that reaches its end does: one the user interrupts
// (Ctrl-C), at any moment of the engine's start too, also under xvfb-run, where
// a terminal's Ctrl-C reaches the host, xvfb-run and the X server together, and
// one whose display goes away. A run killed outright leaves it, and the next
// live run removes it.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "VirtualDisplay.h"
#include "platform/ui/WebEngine.h"
#include "support/HostRun.h"
#include "support/TempFiles.h"

extern char** environ;

namespace tovimar::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    return names;
}

// The engine's private folders in `folder` (xvfb-run keeps a folder of its own there too).
std::vector<std::string> engineFolders(const fs::path& folder) {
    std::vector<std::string> names = entries(folder);
    std::erase_if(names, [](const std::string& n) { return n.rfind("tovimar-webkit-", 0) != 0; });
    return names;
}

// The processes of process group `group` that have not ended (zombies aside), by name.
std::vector<std::pair<pid_t, std::string>> processesOfGroup(pid_t group) {
    std::vector<std::pair<pid_t, std::string>> found;
    for (const auto& e : fs::directory_iterator("/proc")) {
        std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(e.path() / "stat");
        std::string stat;
        std::getline(in, stat);
        // pid (comm) state ppid pgrp ...: the name may hold blanks and parentheses.
        auto open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        char state = 0;
        long parent = 0, pgrp = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %ld %ld", &state, &parent, &pgrp) != 3) continue;
        if (pgrp == group && state != 'Z') found.emplace_back(std::stoi(name), stat.substr(open + 1, close - open - 1));
    }
    return found;
}

// The children of process `pid` that have not ended, by name (the name a
// program has once it runs; a child not yet started shows its parent's).
std::vector<std::pair<pid_t, std::string>> childrenOf(pid_t pid) {
    std::vector<std::pair<pid_t, std::string>> found;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "task", ec)) {
        std::ifstream list(task.path() / "children");
        for (pid_t child; list >> child;) {
            std::ifstream comm(fs::path("/proc") / std::to_string(child) / "comm");
            std::string name;
            if (std::getline(comm, name)) found.emplace_back(child, name);
        }
    }
    return found;
}

// The host, started as a terminal starts a command: in a process group of its
// own, with its scenario lines given one by one on standard input, and the
// temporary folder `tmp`.
class HostProcess {
public:
    HostProcess(const std::vector<std::string>& command, const fs::path& tmp, const fs::path& errFile) {
        std::vector<std::string> variables;
        for (char** v = environ; *v; ++v)
            if (std::strncmp(*v, "TMPDIR=", 7) != 0) variables.emplace_back(*v);
        variables.push_back("TMPDIR=" + tmp.string());
        std::vector<char*> envp;
        for (auto& v : variables) envp.push_back(v.data());
        envp.push_back(nullptr);

        int input[2], output[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        const std::string err = errFile.string();
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        std::vector<std::string> args = command;
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (::posix_spawnp(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ::close(input[0]);
        ::close(output[1]);
        in_ = input[1];
        out_ = output[0];
    }
    ~HostProcess() {
        if (pid_ > 0 && !status_) {
            ::kill(-pid_, SIGKILL);
            ended(std::chrono::seconds(10));
        }
        if (in_ >= 0) ::close(in_);
        if (out_ >= 0) ::close(out_);
    }

    bool started() const { return pid_ > 0; }
    pid_t group() const { return pid_; }
    void send(const std::string& lines) { ASSERT_EQ(::write(in_, lines.data(), lines.size()), ssize_t(lines.size())); }
    // Whether the output has shown `text` within `limit`.
    bool waitForOutput(const std::string& text, std::chrono::seconds limit) {
        const auto deadline = Clock::now() + limit;
        while (out.find(text) == std::string::npos && Clock::now() < deadline) {
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0) continue;
            char buffer[4096];
            ssize_t got = ::read(out_, buffer, sizeof buffer);
            if (got <= 0) break;
            out.append(buffer, static_cast<std::size_t>(got));
        }
        return out.find(text) != std::string::npos;
    }
    // The status of the process started (waited for), once it and every
    // process of its group have ended, within `limit`.
    std::optional<int> ended(std::chrono::seconds limit) {
        const auto deadline = Clock::now() + limit;
        while (!status_ && Clock::now() < deadline) {
            int status = 0;
            pid_t got = ::waitpid(pid_, &status, WNOHANG);
            if (got == pid_) status_ = status;
            if (!status_) ::poll(nullptr, 0, 20);
        }
        while (status_ && !processesOfGroup(pid_).empty() && Clock::now() < deadline) ::poll(nullptr, 0, 20);
        if (!status_ || !processesOfGroup(pid_).empty()) return std::nullopt;
        return status_;
    }

    std::string out;

private:
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    std::optional<int> status_;
};

std::vector<std::string> hostCommand(const fs::path& home) {
    return {
        TOVIMAR_HOST_BINARY,    "run", "--engine", platform::ui::kLiveWebEngine, "--home", home.string(), "--bundle",
        sampleBundle().string()};
}

// A run on the virtual clock in `dir`, with the temporary folder `dir`/tmp,
// that has started and waits for its next line, which does not come; its
// standard error goes to `dir`/`err`.
std::unique_ptr<HostProcess> hostWaiting(const TempDir& dir, const char* err = "err.txt") {
    fs::create_directory(dir / "tmp");
    std::vector<std::string> command = hostCommand(dir / "home");
    command.insert(command.begin() + 2, "--virtual-clock");
    auto host = std::make_unique<HostProcess>(command, dir / "tmp", dir / err);
    EXPECT_TRUE(host->started());
    host->send("wait 1\n");
    EXPECT_TRUE(host->waitForOutput("> wait 1\n", std::chrono::seconds(60)))
        << host->out << readFileOrEmpty(dir / err);
    return host;
}

TEST(LiveInterrupt, CtrlCRemovesTheEnginesFolderAndEndsTheRunAsTheSignalDoes) {
    std::string why;
    ASSERT_TRUE(haveDisplay(&why)) << why;
    TempDir dir("tovimar-live-interrupt");
    auto host = hostWaiting(dir);
    std::vector<std::string> during = entries(dir / "tmp");
    ASSERT_EQ(during.size(), 1u);
    EXPECT_EQ(during[0].rfind("tovimar-webkit-", 0), 0u) << during[0];

    ASSERT_EQ(::kill(host->group(), SIGINT), 0);
    auto status = host->ended(std::chrono::seconds(30));
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGINT) << "status " << *status << "\n"
                                                                     << readFileOrEmpty(dir / "err.txt");
    EXPECT_TRUE(entries(dir / "tmp").empty()) << ::testing::PrintToString(entries(dir / "tmp"));
}

// A run killed outright (SIGKILL, which nothing can catch) leaves its engine
// folder behind; the next live run removes it as it starts, as no live process
// holds it, and keeps only its own.
TEST(LiveInterrupt, TheNextLiveRunRemovesTheFolderAKilledRunLeft) {
    std::string why;
    ASSERT_TRUE(haveDisplay(&why)) << why;
    TempDir dir("tovimar-live-interrupt");
    auto killed = hostWaiting(dir, "err1.txt");
    const std::vector<std::string> left = engineFolders(dir / "tmp");
    ASSERT_EQ(left.size(), 1u) << ::testing::PrintToString(entries(dir / "tmp"));
    ASSERT_EQ(::kill(-killed->group(), SIGKILL), 0);
    ASSERT_TRUE(killed->ended(std::chrono::seconds(30)));
    ASSERT_EQ(engineFolders(dir / "tmp"), left) << "a killed run cannot remove its folder";

    auto next = hostWaiting(dir, "err2.txt");
    const std::vector<std::string> now = engineFolders(dir / "tmp");
    ASSERT_EQ(now.size(), 1u) << ::testing::PrintToString(entries(dir / "tmp"));
    EXPECT_NE(now[0], left[0]) << "the killed run's folder is gone, the new run's is there";

    ASSERT_EQ(::kill(next->group(), SIGINT), 0);
    ASSERT_TRUE(next->ended(std::chrono::seconds(30)));
    EXPECT_TRUE(engineFolders(dir / "tmp").empty()) << ::testing::PrintToString(entries(dir / "tmp"));
}

// A moment of the engine's start, as seen from outside the host.
enum class StartStep {
    Folder,          // the engine's private folder exists
    NetworkProcess,  // the engine's network process has just started (before the engine knows it runs)
    PageProcess,     // the first page process has just started (before the engine knows it runs)
};

struct SignalCase {
    const char* name;
    StartStep step;
    int signal;
    bool toGroup;  // as a terminal sends it (Ctrl-C, Ctrl-\, a hang-up), to the host and its processes
};

// A signal at any moment of the start removes the engine's folder and ends the
// run as the signal ends it, never as a crash. An engine's process that the
// same Ctrl-C ends before it has told the engine it runs is what the engine
// takes for a crash. So that it ends just then, and only once the host has the
// signal, the case holds the process (SIGSTOP) from the moment it appears,
// signals, and lets it go on into the signal; a few thousand files in the
// engine's folder make the clean-up last while the engine hears of the end.
// The hosts run side by side, each to its own moment.
TEST(LiveInterrupt, ASignalAtAnyMomentOfTheStartRemovesTheEnginesFolderAndEndsTheRunAsTheSignalDoes) {
    std::string why;
    ASSERT_TRUE(haveDisplay(&why)) << why;
    // Ctrl-\ ends a program with a core dump, which no test wants on its disk.
    rlimit noCore{0, 0};
    ::getrlimit(RLIMIT_CORE, &noCore);
    noCore.rlim_cur = 0;
    ::setrlimit(RLIMIT_CORE, &noCore);
    const std::vector<SignalCase> cases = {
        {"SIGTERM once the folder exists", StartStep::Folder, SIGTERM, false},
        {"Ctrl-\\ as the network process starts", StartStep::NetworkProcess, SIGQUIT, true},
        {"a hang-up as the page process starts", StartStep::PageProcess, SIGHUP, true},
        {"Ctrl-C as the page process starts", StartStep::PageProcess, SIGINT, true},
    };
    TempDir dir("tovimar-live-interrupt");
    struct Run {
        fs::path tmp;
        std::unique_ptr<HostProcess> host;
        bool signalled = false;
    };
    std::vector<Run> runs;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        fs::path folder = dir / std::to_string(i);
        fs::create_directories(folder / "tmp");
        runs.push_back({folder / "tmp", std::make_unique<HostProcess>(hostCommand(folder / "home"), folder / "tmp",
                                                                      folder / "err.txt")});
        ASSERT_TRUE(runs.back().host->started());
    }

    auto reached = [](const SignalCase& c, Run& run) -> std::optional<pid_t> {
        std::vector<std::string> folders = engineFolders(run.tmp);
        if (folders.empty()) return std::nullopt;
        if (c.step == StartStep::Folder) return 0;
        const char* name = c.step == StartStep::NetworkProcess ? "WebKitNetworkPr" : "WebKitWebProces";
        for (const auto& [pid, childName] : childrenOf(run.host->group()))
            if (childName == name) return pid;
        // Meanwhile the folder gets its ballast: a few thousand files for the clean-up to remove.
        fs::path ballast = run.tmp / folders[0] / "ballast";
        if (!fs::exists(ballast)) {
            fs::create_directory(ballast);
            for (int f = 0; f < 3000; ++f) std::ofstream(ballast / std::to_string(f));
        }
        return std::nullopt;
    };
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    std::size_t signalled = 0;
    while (signalled < runs.size() && Clock::now() < deadline) {
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const SignalCase& c = cases[i];
            Run& run = runs[i];
            if (run.signalled) continue;
            std::optional<pid_t> process = reached(c, run);
            if (!process) continue;
            // The process the step names is held until the signal has come, then ends of it.
            if (*process > 0) ::kill(*process, SIGSTOP);
            ::kill(c.toGroup ? -run.host->group() : run.host->group(), c.signal);
            if (*process > 0) ::kill(*process, SIGCONT);
            run.signalled = true;
            ++signalled;
        }
        ::poll(nullptr, 0, 1);
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const SignalCase& c = cases[i];
        Run& run = runs[i];
        SCOPED_TRACE(c.name);
        const fs::path err = run.tmp.parent_path() / "err.txt";
        EXPECT_TRUE(run.signalled) << "the start never got there\n" << readFileOrEmpty(err);
        auto status = run.host->ended(std::chrono::seconds(30));
        ASSERT_TRUE(status) << readFileOrEmpty(err);
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == c.signal) << "status " << *status << "\n"
                                                                           << readFileOrEmpty(err);
        EXPECT_TRUE(entries(run.tmp).empty()) << ::testing::PrintToString(entries(run.tmp));
    }
}

// The host under xvfb-run (the way a run without a display goes), with the
// temporary folder `dir`/tmp, once it waits in real time (the engine's events
// running) in its second line; none when it did not get there.
std::unique_ptr<HostProcess> hostWaitingUnderXvfbRun(const TempDir& dir) {
    fs::create_directory(dir / "tmp");
    std::vector<std::string> command = hostCommand(dir / "home");
    command.insert(command.begin(), {"xvfb-run", "-a"});
    auto host = std::make_unique<HostProcess>(command, dir / "tmp", dir / "err.txt");
    if (!host->started()) return nullptr;
    // The first line's output shows once it has run; the second waits in real time.
    host->send("wait 0.5\nwait 30\n");
    if (!host->waitForOutput("> wait 0.5\n", std::chrono::seconds(60))) return nullptr;
    return host;
}

// As a terminal's Ctrl-C under xvfb-run: the signal reaches the whole group,
// the X server too, while the host runs the engine's events. Several tries, as
// the host, the engine's processes and the display end in whatever order they
// like.
TEST(LiveInterrupt, CtrlCToAGroupUnderXvfbRunLeavesNoEngineFolderInAnyTry) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE("try " + std::to_string(attempt));
        TempDir dir("tovimar-live-interrupt");
        auto host = hostWaitingUnderXvfbRun(dir);
        ASSERT_TRUE(host) << readFileOrEmpty(dir / "err.txt");
        ASSERT_EQ(::kill(-host->group(), SIGINT), 0);
        ASSERT_TRUE(host->ended(std::chrono::seconds(30))) << readFileOrEmpty(dir / "err.txt");
        EXPECT_TRUE(engineFolders(dir / "tmp").empty()) << ::testing::PrintToString(entries(dir / "tmp")) << "\n"
                                                        << readFileOrEmpty(dir / "err.txt");
    }
}

// The X server goes while the host runs the engine's events: the run ends
// with an error and leaves nothing behind.
TEST(LiveInterrupt, TheDisplaysLossEndsTheRunWithoutAnEngineFolderLeft) {
    TempDir dir("tovimar-live-interrupt");
    auto host = hostWaitingUnderXvfbRun(dir);
    ASSERT_TRUE(host) << readFileOrEmpty(dir / "err.txt");
    pid_t server = -1;
    for (const auto& [pid, name] : processesOfGroup(host->group()))
        if (name == "Xvfb") server = pid;
    ASSERT_GT(server, 0);
    ASSERT_EQ(::kill(server, SIGTERM), 0);
    auto status = host->ended(std::chrono::seconds(30));
    ASSERT_TRUE(status);
    // xvfb-run ends as its command did.
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << "status " << *status;
    EXPECT_TRUE(contains(readFileOrEmpty(dir / "err.txt"), "tovimar: the display went away"))
        << readFileOrEmpty(dir / "err.txt");
    EXPECT_TRUE(engineFolders(dir / "tmp").empty()) << ::testing::PrintToString(entries(dir / "tmp"));
}

}  // namespace
}  // namespace tovimar::test
