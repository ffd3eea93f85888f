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
using tovimar::test::TempDir;

TEST(FeedHost, FeedScenarioPrintsTheExpectedTranscript) {
    TempDir home("tovimar-host-home");
    expectTranscript(runExample("feeds", home.path()), "feeds");
}

TEST(FeedHost, HelpListsTheYoutubeLine) { tovimar::test::expectHelpLists({"youtube playing|paused|ended"}); }

TEST(FeedHost, YoutubeNeedsAStateAndAPlayerShown) {
    tovimar::test::expectSecondLinesFail({"youtube", "youtube stopped", "youtube playing now", "youtube ended"});
}

}  // namespace
