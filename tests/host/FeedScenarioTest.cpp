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

// Feeds whose labels browsers read as larger code pages (GB2312 as GBK,
// ks_c_5601-1987 as windows-949) list every item.
TEST(FeedHost, FeedsLabelledAsBrowsersReadThemPrintTheExpectedTranscript) {
    TempDir home("tovimar-host-home");
    expectTranscript(runExample("feed-labels", home.path()), "feed-labels");
}

TEST(FeedHost, HelpListsTheYoutubeLine) { tovimar::test::expectHelpLists({"youtube playing|paused|ended"}); }

TEST(FeedHost, YoutubeNeedsAStateAndAPlayerShown) {
    tovimar::test::expectSecondLinesFail({"youtube", "youtube stopped", "youtube playing now", "youtube ended"});
}

}  // namespace
