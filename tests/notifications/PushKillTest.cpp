// A user kills the app at any moment of a long run of pushes and token
// changes: at the next launch the five history lists still describe the same
// pushes entry by entry, and the token store holds the token kept in user
// defaults.
//
// Each run forks: the child launches the app on the shared sandbox and works
// through the sequence with a real-time alarm armed at a random moment (the
// alarm's default action ends the process wherever it stands, mid-write
// included); the parent waits for it and launches the app again on what it left.

#include <chrono>
#include <csignal>
#include <map>
#include <random>

#include <gtest/gtest.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PushTestSupport.h"
#include "app/AppDelegate.h"
#include "notifications/PushHistory.h"

namespace tovimar::test {
namespace {

using nlohmann::json;

constexpr int kPushes = 40;
// The whole sequence takes well under a second; a child still running after
// this long is blocked.
constexpr long kWholeRunLimitMicroseconds = 60L * 1000000;

std::string pushText(int k) { return "push " + std::to_string(k); }

// The token handed over before push `k` (a new one every seventh push).
std::string tokenHex(int k) {
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", 0xa0000000u + static_cast<unsigned>(k));
    return std::string(hex) + std::string(56, 'c');
}

// The child's work: the app launches on the sandbox and receives the pushes.
// Ends the process; never returns.
[[noreturn]] void runSequence(TestApp& t, long alarmMicroseconds) {
    if (alarmMicroseconds > 0) {
        std::signal(SIGALRM, SIG_DFL);
        itimerval alarm{};
        alarm.it_value.tv_sec = alarmMicroseconds / 1000000;
        alarm.it_value.tv_usec = alarmMicroseconds % 1000000;
        setitimer(ITIMER_REAL, &alarm, nullptr);
    }
    t.relaunch();
    for (int k = 0; k < kPushes; ++k) {
        if (k % 7 == 0) platform::PushService::current().setDeviceTokenHex(tokenHex(k));
        t.advance(100);
        std::string n = std::to_string(k);
        platform::PushService::current().deliver({{"aps", {{"alert", pushText(k)}}},
                                                  {"acme1", "http://img.example.test/" + n},
                                                  {"acme2", "http://web.example.test/" + n},
                                                  {"acme3", "page" + n}});
        t.runUntilIdle();
    }
    std::_Exit(0);
}

struct RunResult {
    bool killed = false;
    double seconds = 0;
};

RunResult forkRun(TestApp& t, long alarmMicroseconds) {
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) runSequence(t, alarmMicroseconds);
    int status = 0;
    waitpid(child, &status, 0);
    RunResult r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.killed = WIFSIGNALED(status);
    if (!r.killed) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed: " << status;
    }
    return r;
}

// The push number an entry of each list names, or -1.
int numberAfter(const std::string& entry, const std::string& prefix) {
    if (entry.rfind(prefix, 0) != 0) return -1;
    return std::atoi(entry.c_str() + prefix.size());
}

TEST(PushKill, HistoryListsStayInStepAndTokenStoresAgreeAfterAKillAtAnyMoment) {
    LoopbackServer server;
    // No service host is configured, so the token is not reported anywhere.
    auto options = pushApp(server, "<?xml version=\"1.0\"?><app><appId>1</appId><lang>en</lang></app>");
    options.launch = false;
    TestApp t(options);

    // A whole run first: how long the sequence takes here, and the date each
    // push is listed with. A child forked from this threaded process can block
    // for good on a lock another thread held at the fork; the whole run's alarm
    // ends such a child, and the run is tried again.
    RunResult whole;
    for (int attempt = 0; attempt < 3; ++attempt) {
        whole = forkRun(t, kWholeRunLimitMicroseconds);
        if (!whole.killed) break;
    }
    ASSERT_FALSE(whole.killed) << "the whole sequence never finished";
    t.relaunch();
    ASSERT_EQ(t.appDelegate().pushHistory().size(), 20u);
    std::map<std::string, std::string> dates;
    for (const PushEntry& push : t.appDelegate().pushHistory().entries()) dates[push.text] = push.date;

    std::mt19937 random(20261213);
    std::uniform_int_distribution<long> moment(1, static_cast<long>(whole.seconds * 1e6));
    int killed = 0;
    for (int run = 0; run < 25; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        // Each run starts from an empty sandbox's stores.
        std::filesystem::remove_all(t.home() / "Library");
        std::filesystem::remove_all(t.home() / "Documents");
        killed += forkRun(t, moment(random)).killed;

        t.relaunch();
        // The stored lists are in step: the read at launch would hide lists
        // of unequal length by cutting them.
        const std::size_t stored = t.defaults().stringArrayForKey("text").value_or(std::vector<std::string>{}).size();
        for (const char* key : {"date", "image", "web", "local"})
            ASSERT_EQ(t.defaults().stringArrayForKey(key).value_or(std::vector<std::string>{}).size(), stored) << key;
        const auto& history = t.appDelegate().pushHistory().entries();
        ASSERT_EQ(history.size(), stored);
        for (std::size_t i = 0; i < history.size(); ++i) {
            const PushEntry& push = history[i];
            int k = numberAfter(push.text, "push ");
            ASSERT_GE(k, 0) << push.text;
            EXPECT_EQ(numberAfter(push.image, "http://img.example.test/"), k) << "entry " << i;
            EXPECT_EQ(numberAfter(push.web, "http://web.example.test/"), k) << "entry " << i;
            EXPECT_EQ(numberAfter(push.local, "page"), k) << "entry " << i;
            if (auto known = dates.find(push.text); known != dates.end()) {
                EXPECT_EQ(push.date, known->second) << "entry " << i;
            }
        }
        auto saved = t.defaults().stringForKey("savedDeviceTokenID").value_or("");
        EXPECT_EQ(tokenStore(t).fetchDeviceTokenText(), saved);
    }
    // The alarm falls inside the sequence nearly every time; a test that never
    // killed the app would prove nothing.
    EXPECT_GT(killed, 0);
}

}  // namespace
}  // namespace tovimar::test
