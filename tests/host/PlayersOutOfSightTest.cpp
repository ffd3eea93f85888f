// A video plays only where the user sees it, whatever player plays it: not
// while the app is away (in the background), and not under a screen that came
// over it. A clip the videos list plays, left 2 seconds in, is still there on
// the user's return and ends in sight; the YouTube screen asks its player to
// play only while it is in front, and a video it plays pauses under a notice
// and while the app is away, and goes on once the user is back. The
// platform's media output tells what plays unseen, for every player at once.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScreenCovers.h"
#include "feeds/Youtube/YouTubeViewController.h"
#include "platform/media/MediaOutput.h"
#include "platform/media/MoviePlayer.h"
#include "platform/media/YouTubePlayerView.h"

namespace tovimar::test {
namespace {

using platform::media::MediaOutput;
using platform::media::MoviePlaybackState;
using platform::media::YouTubePlayerState;

TEST(AClipOfTheVideosList, PausesWhileTheAppIsAwayAndEndsInSight) {
    Covered c;
    storeClipOf(8);
    if (HasFatalFailure()) return;
    for (const char* line : {"navigate videorecoder:My%20Clips", "wait 1", "tap openList", "wait 1", "row 0"})
        c.run(line);
    auto screen = platform::media::MoviePlayerViewController::visiblePlayer();
    ASSERT_TRUE(screen);
    auto player = screen->moviePlayer();
    ASSERT_EQ(player->playbackState(), MoviePlaybackState::Playing);
    c.run("wait 2");
    const double seen = player->currentPlaybackTime();

    // The user leaves the app for a minute (its background task keeps it running).
    c.run("background");
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Paused);
    c.run("wait 60");
    EXPECT_EQ(MediaOutput::current().playingUnseen(), std::vector<std::string>{});
    c.run("foreground");
    EXPECT_EQ(c.front(), "MoviePlayerViewController") << "the clip is still there";
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Playing);
    EXPECT_EQ(player->currentPlaybackTime(), seen) << "it goes on where it was";

    c.run("wait " + std::to_string(player->duration() - seen - 0.5));
    EXPECT_EQ(c.front(), "MoviePlayerViewController");
    c.run("wait 1");
    EXPECT_EQ(c.front(), "PlayVideoViewController") << "it ended in sight, and closed";
}

// The YouTube screen of the sample bundle, its video loaded and the list fetched.
YouTubeViewController& openYouTube(Covered& c) {
    c.run("serve youtube.url");
    c.run(
        R"(reply /youtube/v3/search 200 {"items":[{"id":{"videoId":"vid0001"},"snippet":{"title":"First"}},{"id":{"videoId":"vid0002"},"snippet":{"title":"Second"}}]})");
    c.run("click #videos");
    auto* screen = dynamic_cast<YouTubeViewController*>(c.app.topScreen());
    EXPECT_TRUE(screen);
    return *screen;
}

std::vector<std::string> youTubeAsks(Covered& c, const std::string& ask) {
    std::vector<std::string> out;
    for (const auto& e : c.app.events("youtube"))
        if (e.starts_with(ask)) out.push_back(e);
    return out;
}

TEST(TheYouTubeScreen, AsksNoPlayUnderANoticeAndItsVideoPausesUnderOne) {
    Covered c;
    auto& screen = openYouTube(c);
    if (HasFatalFailure()) return;
    auto player = screen.ytView();
    // A notice comes before the screen's first play, 4 seconds in, and the user reads it a while.
    showNotice(c);
    if (HasFatalFailure()) return;
    c.app.clearEvents();
    c.run("wait 12");
    EXPECT_EQ(youTubeAsks(c, "play"), std::vector<std::string>{}) << "no play is asked under the notice";
    EXPECT_NE(player->playerState(), YouTubePlayerState::Buffering);
    closeNotice(c);
    EXPECT_EQ(youTubeAsks(c, "play").size(), 1u) << "the play comes once the user is back";
    c.run("youtube playing");

    // A notice while it plays: the video pauses, and goes on once the notice has gone.
    showNotice(c);
    if (HasFatalFailure()) return;
    EXPECT_EQ(player->playerState(), YouTubePlayerState::Paused);
    EXPECT_EQ(MediaOutput::current().playingUnseen(), std::vector<std::string>{});
    c.run("wait 10");
    EXPECT_EQ(player->playerState(), YouTubePlayerState::Paused);
    closeNotice(c);
    EXPECT_EQ(player->playerState(), YouTubePlayerState::Playing);
}

TEST(TheYouTubeScreen, ItsVideoPausesWhileTheAppIsAway) {
    Covered c;
    auto& screen = openYouTube(c);
    if (HasFatalFailure()) return;
    auto player = screen.ytView();
    c.run("wait 4");
    c.run("youtube playing");
    c.run("background");
    EXPECT_EQ(player->playerState(), YouTubePlayerState::Paused);
    c.run("wait 30");
    EXPECT_EQ(MediaOutput::current().playingUnseen(), std::vector<std::string>{});
    c.run("foreground");
    EXPECT_EQ(player->playerState(), YouTubePlayerState::Playing);
}

}  // namespace
}  // namespace tovimar::test
