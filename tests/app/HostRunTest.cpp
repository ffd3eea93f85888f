// The host program launches the app as the platform would: the bundle's
// configuration chooses the start page, and the device-service commands reach
// the app.

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "AppTestSupport.h"
#include "support/HostRun.h"

namespace tovimar::test {
namespace {

TEST(HostRun, ConfigurationChoosesTheStartPageAndDeferredStepsRun) {
    TestApp source(withBundleConfig(configXml("<lang>sa</lang><layout>slidemenu</layout>"), "iphone5"));
    TempDir home("tovimar-host-home");
    auto run = runHostScenario(source.bundle(), home.path(), "location 48.85 2.29\nwait 9\nquit\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("/www/index4.html"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("uniqueToken(\""), std::string::npos) << run.out;
    EXPECT_TRUE(fs::exists(home.path() / "Documents" / "Tovimar.xml"));
}

TEST(HostRun, BadLocationLineIsAnError) {
    TestApp source;
    TempDir home("tovimar-host-home");
    auto run = runHostScenario(source.bundle(), home.path(), "location north 2\n");
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find("location needs a latitude and a longitude"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace tovimar::test
