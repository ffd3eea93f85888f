// End to end: the host's `token` and `push` commands reach the app, and the
// registration request reaches the server the sandbox's settings name.

#include <gtest/gtest.h>

#include "support/HostRun.h"

#include <cstdlib>
#include <sys/wait.h>

#include "PushTestSupport.h"

namespace tovimar::test {
namespace {

TEST(PushHost, TokenAndPushCommandsDriveTheApp) {
    LoopbackServer server;
    TestApp source(pushApp(server));
    TempDir home("tovimar-push-host-home");
    writeFile(home.path() / "Library" / "settings.json",
              nlohmann::json{{settings::kResellerServiceAddress, server.url("/")}}.dump());
    auto run = runHostScenario(source.bundle(), home.path(),
                       "token <0a1b2c3d 4e5f>\n"
                       "wait 6\n"
                       "push {\"aps\":{\"alert\":\"Big%20sale\"}}\n"
                       "push {\"aps\":{\"alert\":\"Menu\"},\"acme3\":\"menu.html\"}\n"
                       "wait 12\n"
                       "quit\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(contains(run.out, "the service answers when the app registers")) << run.out;
    EXPECT_TRUE(contains(run.out, "setDeviceToken(\"0a1b2c3d4e5f\");")) << run.out;
    EXPECT_TRUE(contains(run.out, "alert    Notification Message | Big sale | [OK]")) << run.out;
    EXPECT_TRUE(contains(run.out, "completion: new data")) << run.out;
    EXPECT_TRUE(contains(run.out, "openpagefromnotification('menu.html');")) << run.out;
    EXPECT_EQ(server.requestsTo("/services/angular-soap").size(), 1u);
    EXPECT_EQ(server.requestsTo("/services/soap").size(), 2u);
}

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
