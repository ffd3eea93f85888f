// The device's media output: every player that plays is listed there, with the
// view its picture shows in, so what plays unseen is found whatever player or
// screen plays it; it tells each start at its moment, and a player held out of
// sight records its pause and its going on beside its plays.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Recorder.h"
#include "platform/media/AudioDataPlayer.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/MediaOutput.h"
#include "platform/media/MoviePlayer.h"
#include "platform/media/SoundPlayer.h"
#include "platform/media/YouTubePlayerView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "support/MediaFiles.h"
#include "support/ScratchEnvironment.h"
#include "support/TempFiles.h"

namespace tovimar::test {
namespace {

using platform::media::MediaOutput;
using platform::media::OutputKind;
using platform::media::PlayingOutput;
using namespace platform::ui;

std::vector<std::string> players(const std::vector<PlayingOutput>& outputs) {
    std::vector<std::string> out;
    for (const auto& o : outputs) out.push_back(o.player);
    return out;
}
// The players of the unseen outputs ("movie player: ..." each).
std::vector<std::string> players(const std::vector<std::string>& unseen) {
    std::vector<std::string> out;
    for (const auto& o : unseen) out.push_back(o.substr(0, o.find(':')));
    return out;
}

class MediaOutputs : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_shared<Window>(Screen::mainBounds());
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        platform::media::MovieClips::current().setDuration("http://example.com/clip.mp4", 8);
    }
    MediaOutput& output() { return MediaOutput::current(); }

    ScratchEnvironment scratch;
    std::shared_ptr<Window> window;
    std::shared_ptr<ViewController> root = std::make_shared<ViewController>();
};

TEST_F(MediaOutputs, ListsEveryPlayerThatPlaysAndOnlyWhileItPlays) {
    auto movie =
        std::make_shared<platform::media::MoviePlayerController>(platform::Url::parse("http://example.com/clip.mp4"));
    auto youtube = std::make_shared<platform::media::YouTubePlayerView>(Rect(0, 0, 320, 180));
    auto audio = std::make_shared<platform::AudioPlayer>();
    EXPECT_TRUE(output().playingNow().empty());

    movie->prepareToPlay();
    youtube->loadWithVideoId("vid0001", {});
    EXPECT_EQ(players(output().playingNow()), std::vector<std::string>{"movie player"}) << "a cued video plays nothing";
    // Asked to play, the video buffers: it plays as soon as its data comes.
    youtube->playVideo();
    audio->play();
    EXPECT_EQ(players(output().playingNow()),
              (std::vector<std::string>{"movie player", "YouTube player", "audio player"}));
    EXPECT_EQ(output().playingNow()[2].kind, OutputKind::Sound);

    movie->pause();
    youtube->reportState(platform::media::YouTubePlayerState::Paused);
    EXPECT_EQ(players(output().playingNow()), std::vector<std::string>{"audio player"});
    audio.reset();
    EXPECT_TRUE(output().playingNow().empty()) << "a player that has gone plays nothing";
}

TEST_F(MediaOutputs, APictureOutOfSightPlaysUnseenAndSoundAloneNever) {
    auto movie =
        std::make_shared<platform::media::MoviePlayerController>(platform::Url::parse("http://example.com/clip.mp4"));
    auto audio = std::make_shared<platform::AudioPlayer>();
    audio->play();
    movie->prepareToPlay();
    EXPECT_EQ(players(output().playingUnseen()), std::vector<std::string>{"movie player"})
        << "a picture in no window is seen by nobody";

    root->view()->addSubview(movie->view());
    EXPECT_TRUE(output().playingUnseen().empty()) << "in the window, it is seen; sound alone is never unseen";

    movie->view()->setHidden(true);
    EXPECT_EQ(players(output().playingUnseen()), std::vector<std::string>{"movie player"}) << "hidden";
    movie->view()->setHidden(false);

    // A screen comes over the one it plays in: its view leaves the window.
    auto cover = std::make_shared<ViewController>();
    root->presentViewController(cover, false);
    scratch.loop().runUntilIdle();
    EXPECT_EQ(players(output().playingUnseen()), std::vector<std::string>{"movie player"}) << "covered";
    cover->dismissViewController(false);
    scratch.loop().runUntilIdle();
    EXPECT_TRUE(output().playingUnseen().empty());

    // The user leaves the app: the movie is held, and a player that plays on
    // in sight of nobody (one that takes no hold) plays unseen.
    auto bare = std::make_shared<View>(Rect(0, 0, 10, 10));
    root->view()->addSubview(bare);
    auto token = output().add({.view = [bare] { return bare; }, .playing = [] { return true; }, .name = "bare player"});
    EXPECT_TRUE(output().playingUnseen().empty());
    Application::shared().enterBackground();
    scratch.loop().runUntilIdle();
    EXPECT_EQ(players(output().playingUnseen()), std::vector<std::string>{"bare player"}) << "the app is away";
    Application::shared().enterForeground();
    scratch.loop().runUntilIdle();
    EXPECT_TRUE(output().playingUnseen().empty());
}

// Each output that starts is told at its moment, whatever player: the movie
// player, the YouTube player, the streaming and the in-memory sound players,
// and a short sound played once. A play asked of a player that plays already
// is no start; one after a pause is.
TEST_F(MediaOutputs, TellsEachStartAtItsMomentWhateverPlayer) {
    std::vector<std::string> starts;
    auto watch = output().watchStarts([&](const PlayingOutput& o) {
        starts.push_back(o.player + (o.kind == OutputKind::Sound ? " (sound)" : "") + " at " +
                         std::to_string(static_cast<int>(scratch.loop().now())));
    });
    auto movie =
        std::make_shared<platform::media::MoviePlayerController>(platform::Url::parse("http://example.com/clip.mp4"));
    auto youtube = std::make_shared<platform::media::YouTubePlayerView>(Rect(0, 0, 320, 180));
    auto audio = std::make_shared<platform::AudioPlayer>();
    auto data = platform::media::AudioDataPlayer::create(makeTone({.seconds = 5}));
    ASSERT_TRUE(data);
    TempDir folder;
    writeFile(folder.path() / "click.caf", "click");
    auto click = platform::SoundPlayer::withContentsOfFile(folder.path() / "click.caf");
    ASSERT_TRUE(click);
    EXPECT_TRUE(starts.empty()) << "a player made plays nothing";

    movie->prepareToPlay();
    scratch.loop().advance(1);
    youtube->loadWithVideoId("vid0001", {});
    youtube->playVideo();
    scratch.loop().advance(1);
    audio->play();
    audio->play();
    data->play();
    click->play();
    EXPECT_EQ(starts, (std::vector<std::string>{"movie player at 0", "YouTube player at 1", "audio player (sound) at 2",
                                                "sound player (sound) at 2", "sound (sound) at 2"}));

    starts.clear();
    movie->pause();
    data->pause();
    scratch.loop().advance(1);
    movie->play();
    data->play();
    EXPECT_EQ(starts, (std::vector<std::string>{"movie player at 3", "sound player (sound) at 3"}));

    starts.clear();
    watch.reset();
    audio->pause();
    audio->play();
    EXPECT_TRUE(starts.empty()) << "nobody watches any more";
}

// A player held out of sight records its pause and its going on as it records
// its plays: a clip covered while it plays, then away too, goes on only once
// neither holds it; a play asked under a cover waits for it; a clip the user
// paused records nothing under a cover.
TEST_F(MediaOutputs, APlayerRecordsEachHoldThatPausesItAndItsGoingOn) {
    const std::string address = "http://example.com/clip.mp4";
    auto movie = std::make_shared<platform::media::MoviePlayerController>(platform::Url::parse(address));
    auto& recorder = scratch.env().recorder();
    movie->prepareToPlay();
    movie->pauseWhileCovered();
    Application::shared().enterBackground();
    scratch.loop().runUntilIdle();
    movie->goOnUncovered();
    EXPECT_EQ(recorder.texts("movie"), (std::vector<std::string>{"play " + address, "pause (covered) " + address}))
        << "still away: it waits";
    Application::shared().enterForeground();
    scratch.loop().runUntilIdle();
    EXPECT_EQ(recorder.texts("movie"),
              (std::vector<std::string>{"play " + address, "pause (covered) " + address, "go on " + address}));
    EXPECT_EQ(movie->playbackState(), platform::media::MoviePlaybackState::Playing);

    recorder.clear();
    movie->pause();
    movie->pauseWhileCovered();
    EXPECT_TRUE(recorder.texts("movie").empty()) << "a paused clip is not paused again";
    movie->play();
    movie->goOnUncovered();
    EXPECT_EQ(recorder.texts("movie"),
              (std::vector<std::string>{"play " + address, "wait (covered) " + address, "go on " + address}));
    EXPECT_EQ(movie->playbackState(), platform::media::MoviePlaybackState::Playing);

    // The YouTube player, its view leaving the window and coming back.
    recorder.clear();
    auto youtube = std::make_shared<platform::media::YouTubePlayerView>(Rect(0, 0, 320, 180));
    root->view()->addSubview(youtube);
    youtube->loadWithVideoId("vid0001", {});
    youtube->playVideo();
    youtube->removeFromSuperview();
    root->view()->addSubview(youtube);
    EXPECT_EQ(recorder.texts("youtube"),
              (std::vector<std::string>{"load vid0001", "play vid0001", "pause (covered) vid0001", "go on vid0001"}));
}

}  // namespace
}  // namespace tovimar::test
