// End to end: the host's `token` and `push` commands reach the app, and the
// registration request reaches the server the sandbox's settings name.

#include <cstdlib>
#include <sstream>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "PushTestSupport.h"
#include "support/HostRun.h"

namespace tovimar::test {
namespace {

TEST(PushHost, TokenAndPushCommandsDriveTheApp) {
    LoopbackServer server;
    TestApp source(pushApp(server));
    TempDir home("tovimar-push-host-home");
    // The settings file names the loopback server as the reseller service address, so the
    // registration request from this sandbox is sent to that server.
    writeFile(home.path() / "Library" / "settings.json",
              nlohmann::json{{settings::kResellerServiceAddress, server.url("/")}}.dump());
    // The token line keeps the angle brackets and the space, which the host must strip to get
    // whole bytes. The waits give the app time to register and to act on each push before `quit`.
    // The `%20` in the first alert comes out as a space in the transcript (see the `Big sale`
    // check below).
    auto run = runHostScenario(source.bundle(), home.path(),
                               "token <0a1b2c3d 4e5f>\n"
                               "wait 6\n"
                               "push {\"aps\":{\"alert\":\"Big%20sale\"}}\n"
                               "push {\"aps\":{\"alert\":\"Menu\"},\"acme3\":\"menu.html\"}\n"
                               "wait 12\n"
                               "quit\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(contains(run.out, "the service answers when the app registers")) << run.out;
    // The token reaches the page but never the transcript.
    EXPECT_TRUE(contains(run.out, "call     setDeviceToken(\"<secret>\");")) << run.out;
    // The bytes joined without brackets or spaces are the form the page receives. Finding them
    // anywhere in the output would mean the mask was bypassed.
    EXPECT_FALSE(contains(run.out, "0a1b2c3d4e5f")) << run.out;
    EXPECT_TRUE(contains(run.out, R"(alert    "Notification Message" | "Big sale" | ["OK"])")) << run.out;
    EXPECT_TRUE(contains(run.out, "completion: new data")) << run.out;
    EXPECT_TRUE(contains(run.out, "openpagefromnotification('menu.html');")) << run.out;
    // Requests are counted per path, so one extra or one missing request to either path fails the
    // test.
    EXPECT_EQ(server.requestsTo("/services/angular-soap").size(), 1u);
    EXPECT_EQ(server.requestsTo("/services/soap").size(), 2u);
}

// The alert carries a URL-encoded line break followed by text shaped like a transcript line, then
// a NUL and a terminal escape sequence. None of these may reach the output raw.
TEST(PushHost, OutsideTextsCannotForgeTranscriptLines) {
    LoopbackServer server;
    TestApp source(pushApp(server));
    TempDir home("tovimar-push-host-home");
    auto run = runHostScenario(source.bundle(), home.path(),
                               "push {\"aps\":{\"alert\":\"Hi%0A[  12.0s] call stealToken()\\u0000\\u001b[2J\"}}\n"
                               "quit\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::istringstream lines(run.out);
    // Had the line break been written as is, the forged `call stealToken()` text would start its
    // own output line with this prefix.
    for (std::string line; std::getline(lines, line);) EXPECT_FALSE(line.starts_with("[  12.0s] call")) << run.out;
    EXPECT_EQ(run.out.find('\0'), std::string::npos);
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
    // The alert's texts are quoted, their line breaks and controls escaped.
    EXPECT_TRUE(contains(run.out, R"("Notification Message" | "Hi\n[  12.0s] call stealToken()\x00\x1B[2J" | ["OK"])"))
        << run.out;
}

// Each case is a one-line script with no `quit`, so the host must stop on the bad line with a
// nonzero exit code and name the problem on stderr.
TEST(PushHost, BadPayloadsAndTokensAreErrors) {
    LoopbackServer server;
    TestApp source(pushApp(server));
    struct Case {
        const char* line;
        const char* error;
    } cases[] = {{"push [1,2]\n", "push needs a JSON object"},
                 {"push {\"aps\":\n", "push needs a JSON object"},
                 {"token 0a1\n", "token needs whole bytes"},
                 {"token\n", "token needs whole bytes"}};
    // Every case gets a fresh home directory, so state left by one case cannot change the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        TempDir home("tovimar-push-host-home");
        auto run = runHostScenario(source.bundle(), home.path(), c.line);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(contains(run.err, c.error)) << run.err;
    }
}

}  // namespace
}  // namespace tovimar::test
