// End to end: the inbox and menu screens' scenario against the sample bundle,
// and the `appstore` line's words.

#include <string>

#include <gtest/gtest.h>

#include "support/HostRun.h"
#include "support/TestApp.h"

namespace {

using tovimar::test::HostRun;
using tovimar::test::readFileOrEmpty;
using tovimar::test::runHostCommand;
using tovimar::test::sampleBundle;
using tovimar::test::TempDir;

std::string sampleArgs(const TempDir& home) {
    return "run --virtual-clock --bundle " + sampleBundle().string() + " --home " + home.path().string();
}

TEST(MenuHost, InboxAndMenuScenarioPrintsTheExpectedTranscript) {
    TempDir home("tovimar-host-home");
    std::string script = readFileOrEmpty(std::string(TOVIMAR_SOURCE_DIR) + "/examples/menu.scenario");
    HostRun r = runHostCommand(sampleArgs(home), script);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string expected = readFileOrEmpty(std::string(TOVIMAR_FIXTURES_DIR) + "/host/menu.transcript");
    EXPECT_EQ(r.out, expected) << "actual transcript:\n" << r.out;
}

TEST(MenuHost, AppstoreNeedsOneOfItsAnswers) {
    TempDir home("tovimar-host-home");
    for (const char* line : {"appstore", "appstore live", "appstore maybe", "appstore absent now"}) {
        HostRun r = runHostCommand(sampleArgs(home), std::string(line) + "\nshow\n");
        EXPECT_NE(r.exitCode, 0) << line;
        EXPECT_NE(r.err.find("appstore needs live URL, absent or down"), std::string::npos) << r.err;
    }
}

}  // namespace
