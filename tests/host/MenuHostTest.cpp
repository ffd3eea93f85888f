// End to end: the inbox and menu screens' scenario against the sample bundle,
// and the `appstore` line's words.

#include <string>

#include <gtest/gtest.h>

#include "support/HostRun.h"
#include "support/TestApp.h"

namespace {

using tovimar::test::expectTranscript;
using tovimar::test::HostRun;
using tovimar::test::readFileOrEmpty;
using tovimar::test::runExample;
using tovimar::test::runHostCommand;
using tovimar::test::sampleRunArgs;
using tovimar::test::TempDir;

TEST(MenuHost, InboxAndMenuScenarioPrintsTheExpectedTranscript) {
    TempDir home("tovimar-host-home");
    expectTranscript(runExample("menu", home.path()), "menu");
}

TEST(MenuHost, AppstoreNeedsOneOfItsAnswers) {
    TempDir home("tovimar-host-home");
    for (const char* line : {"appstore", "appstore live", "appstore maybe", "appstore absent now"}) {
        HostRun r = runHostCommand(sampleRunArgs(home.path()), std::string(line) + "\nshow\n");
        EXPECT_NE(r.exitCode, 0) << line;
        EXPECT_NE(r.err.find("appstore needs live URL, absent or down"), std::string::npos) << r.err;
    }
}

}  // namespace
