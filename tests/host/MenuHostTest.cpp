// End to end: the inbox and menu screens' scenario against the sample bundle,
// the `appstore` line's words, and the empty inbox's row that takes no tap.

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
using tovimar::test::runScenarioInProcess;
using tovimar::test::sampleBundle;
using tovimar::test::sampleRunArgs;
using tovimar::test::TempDir;

TEST(MenuHost, InboxAndMenuScenarioPrintsTheExpectedTranscript) {
    TempDir home("tovimar-host-home");
    expectTranscript(runExample("menu", home.path()), "menu");
}

TEST(MenuHost, AppstoreNeedsOneOfItsAnswers) {
    TempDir home("tovimar-host-home");
    for (const char* line : {"appstore", "appstore live", "appstore maybe", "appstore absent now"}) {
        HostRun r = runScenarioInProcess(sampleBundle(), home.path(), std::string(line) + "\nshow\n");
        EXPECT_NE(r.exitCode, 0) << line;
        EXPECT_NE(r.err.find("appstore needs live URL, absent or down"), std::string::npos) << r.err;
    }
}

// The empty inbox's one row, "No New Notification", takes no touches: a tap on
// it is the scenario's mistake, and no alert shows.
TEST(MenuHost, TheEmptyInboxsRowTakesNoTap) {
    TempDir home("tovimar-host-home");
    HostRun r = runHostCommand(sampleRunArgs(home.path()),
                               "appstore absent\nnavigate notificationpage:@$@@$@@$@@$@@$@\nrow 0\nshow\n");
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("row 0.0 of the table takes no touches"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("present  NotificationViewController"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("alert "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("> show"), std::string::npos) << r.out;
}

}  // namespace
