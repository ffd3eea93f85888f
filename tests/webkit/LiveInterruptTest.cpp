// A live-engine run that the user interrupts (Ctrl-C) removes the engine's
// private folder before it ends, as a run that reaches its end does.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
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

std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    return names;
}

TEST(LiveInterrupt, CtrlCRemovesTheEnginesFolderAndEndsTheRunAsTheSignalDoes) {
    std::string why;
    ASSERT_TRUE(haveDisplay(&why)) << why;
    TempDir dir("tovimar-live-interrupt");
    fs::create_directory(dir / "tmp");

    // The host's environment with a temporary folder of the test's own.
    std::vector<std::string> variables;
    for (char** v = environ; *v; ++v)
        if (std::strncmp(*v, "TMPDIR=", 7) != 0) variables.emplace_back(*v);
    variables.push_back("TMPDIR=" + (dir / "tmp").string());
    std::vector<char*> envp;
    for (auto& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);

    int input[2], output[2];
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    const std::string err = (dir / "err.txt").string();
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> args = {TOVIMAR_HOST_BINARY,          "run",    "--virtual-clock",       "--engine",
                                     platform::ui::kLiveWebEngine, "--home", (dir / "home").string(), "--bundle",
                                     sampleBundle().string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);

    // The run has started and waits for its next line, which does not come.
    const std::string line = "wait 1\n";
    ASSERT_EQ(::write(input[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
    std::string out;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (out.find("> wait 1\n") == std::string::npos && std::chrono::steady_clock::now() < limit) {
        pollfd p{output[0], POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0) continue;
        char buffer[4096];
        ssize_t got = ::read(output[0], buffer, sizeof buffer);
        if (got <= 0) break;
        out.append(buffer, static_cast<std::size_t>(got));
    }
    EXPECT_NE(out.find("> wait 1\n"), std::string::npos) << out << readFileOrEmpty(err);
    std::vector<std::string> during = entries(dir / "tmp");
    ASSERT_EQ(during.size(), 1u);
    EXPECT_EQ(during[0].rfind("tovimar-webkit-", 0), 0u) << during[0];

    ASSERT_EQ(::kill(pid, SIGINT), 0);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    ::close(input[1]);
    ::close(output[0]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status << "\n"
                                                                   << readFileOrEmpty(err);
    EXPECT_TRUE(entries(dir / "tmp").empty()) << ::testing::PrintToString(entries(dir / "tmp"));
}

}  // namespace
}  // namespace tovimar::test
