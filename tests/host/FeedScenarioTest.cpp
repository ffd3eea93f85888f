// End to end: the feed screens' scenario against the sample bundle, and the
// `youtube` line's words.

#include <string>

#include <gtest/gtest.h>

#include "support/HostRun.h"
#include "support/TestApp.h"

namespace {

using tovimar::test::expectTranscript;
using tovimar::test::HostRun;
using tovimar::test::runExample;
using tovimar::test::runHostCommand;
using tovimar::test::sampleRunArgs;
using tovimar::test::TempDir;

TEST(FeedHost, FeedScenarioPrintsTheExpectedTranscript) {
    TempDir home("tovimar-host-home");
    expectTranscript(runExample("feeds", home.path()), "feeds");
}

TEST(FeedHost, HelpListsTheYoutubeLine) {
    TempDir home("tovimar-host-home");
    HostRun r = runHostCommand(sampleRunArgs(home.path()), "help\nquit\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("youtube playing|paused|ended"), std::string::npos) << r.out;
}

TEST(FeedHost, YoutubeNeedsAStateAndAPlayerShown) {
    TempDir home("tovimar-host-home");
    for (const char* line : {"youtube", "youtube stopped", "youtube playing now", "youtube ended"}) {
        HostRun r = runHostCommand(sampleRunArgs(home.path()), std::string("wait 1\n") + line + "\nshow\n");
        EXPECT_NE(r.exitCode, 0) << line;
        EXPECT_NE(r.err.find("line 2: "), std::string::npos) << line << ": " << r.err;
    }
}

}  // namespace
