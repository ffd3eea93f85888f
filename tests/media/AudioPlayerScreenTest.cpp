// The audio player's sequences on the real app: starting with auto-play off
// and on, the clock, the end of a track, closing and reopening, music under the
// video player across the background, downloaded editions, going offline and
// back, interruptions, the lock-screen controls, seeking by holding a button,
// volume and mute, and the artwork.

#include <gtest/gtest.h>

#include "media/AudioTestSupport.h"
#include "media/FakeVideoEngine.h"
#include "media/PlayerController.h"
#include "media/RadioServers.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/media/VolumeView.h"
#include "platform/net/Reachability.h"
#include "platform/services/AudioSession.h"
#include "platform/services/KeepAlive.h"
#include "platform/ui/Application.h"
#include "support/TempFiles.h"

namespace tovimar::test {
namespace {

using platform::PlayerStatus;
using platform::UserDefaults;

std::string imageName(const platform::ui::Button& b) {
    auto image = b.image();
    return image ? image->name : "";
}

class AudioPlayerScreen : public AudioAppTest {};

class AudioPlayerAutoPlay : public AudioAppTest {
protected:
    AudioPlayerAutoPlay() : AudioAppTest({{"isAudioAutoPlay", true}}) {}
    // Opens the list, lets it load and the first clock step start playback.
    void openAndPlay(const std::vector<std::string>& tracks, const std::vector<std::string>& titles,
                     const std::string& type = "Custom", const std::string& image = "") {
        ASSERT_FALSE(openPlayer(tracks, titles, type, image));
        ASSERT_TRUE(waitForMedia());
        advance(0.1);
        ASSERT_TRUE(player());
        ASSERT_EQ(player()->rate(), 1);
    }
};

// ---- starting ----

TEST_F(AudioPlayerScreen, WithAutoPlayOffNothingPlaysUntilTheFirstTapThenTheClockStartsIt) {
    auto one = tone("one.mp3", toneOf(3, {{"title", "One%20Song"}, {"artist", "Tester"}}));
    auto two = tone("two.mp3", toneOf(2));
    ASSERT_FALSE(openPlayer({one, two}, {"One", "Two"}));
    auto& s = screen();
    EXPECT_EQ(s.nibName(), "AVPlayerSampleViewController_ip6");
    EXPECT_FALSE(player());
    EXPECT_EQ(imageName(button("play")), "play_inactivo.png");

    // The first tap sets up (the Stop look, the first track loaded), then the
    // toggle finds the Stop look and pauses.
    ASSERT_TRUE(button("play").tap());
    ASSERT_TRUE(player());
    EXPECT_EQ(SingletonClass::singleton().playerItem()->url().absoluteString(), one);
    EXPECT_EQ(player()->rate(), 0);
    EXPECT_EQ(imageName(button("play")), "play_inactivo.png");
    EXPECT_FALSE(s.playbackWanted());

    ASSERT_TRUE(waitForMedia());
    // Ready: the file's own title (percent-decoded) and artist.
    EXPECT_EQ(label("song").text, "One Song");
    EXPECT_EQ(label("artist").text, "Tester");
    EXPECT_EQ(UserDefaults::standard().stringForKey("lastSongName").value_or(""), "One Song");

    // Within 0.1 s the clock sees 0:00 with nothing playing and starts playback.
    advance(0.1);
    EXPECT_EQ(player()->rate(), 1);
    EXPECT_EQ(imageName(button("play")), "stop_inactivo.png");
    advance(1.0);
    EXPECT_EQ(label("time").text, "0:01");
    EXPECT_EQ(s.durationText(), "0:03");
    EXPECT_NEAR(part<platform::ui::Slider>("position").value, 1.0 / 3, 0.01);
}

TEST_F(AudioPlayerAutoPlay, PlaybackStartsAtTheFirstClockStepWithoutATap) {
    auto one = tone("one.mp3", toneOf(2));
    ASSERT_FALSE(openPlayer({one}, {"One"}));
    ASSERT_TRUE(player());
    EXPECT_EQ(player()->rate(), 0);
    ASSERT_TRUE(waitForMedia());
    advance(0.1);
    EXPECT_EQ(player()->rate(), 1);
    EXPECT_EQ(imageName(button("play")), "stop_inactivo.png");
}

// ---- the end of a track, closing and reopening ----

TEST_F(AudioPlayerAutoPlay, ClosingTellsThePageOnceAndTheClosedListGoesOnToItsNextTrack) {
    auto one = tone("one.mp3", toneOf(2));
    auto two = tone("two.mp3", toneOf(2));
    openAndPlay({one, two}, {"One", "Two"});
    auto& main = app().mainScreen();
    EXPECT_TRUE(main.audio().checkFristTimeClick);

    button("back").tap();
    app().runUntilIdle();
    EXPECT_EQ(app().topScreen(), &main);
    auto calls = app().pageCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "backfromaudiopage()"), 1);
    EXPECT_TRUE(main.audio().checkvalue);
    EXPECT_FALSE(main.audio().checkFristTimeClick);
    EXPECT_EQ(main.audio().avplayer, player());
    EXPECT_EQ(platform::KeepAlive::current().count(), 1u);

    // Playback goes on; at the end of the track the closed screen loads its next one.
    advance(1.0);
    EXPECT_EQ(player()->rate(), 1);
    advance(1.5);
    EXPECT_EQ(main.audio().TrackCount_avplayer, 1);
    EXPECT_EQ(SingletonClass::singleton().playerItem()->url().absoluteString(), two);
    ASSERT_TRUE(waitForMedia());
    advance(0.5);
    EXPECT_EQ(player()->rate(), 1);

    // The page pauses the handed-back player.
    EXPECT_FALSE(app().navigate("exitmusicplayer:"));
    EXPECT_EQ(player()->rate(), 0);
}

TEST_F(AudioPlayerScreen, ReopeningOnTheTrackThatPlaysReattachesWithoutAGap) {
    auto one = tone("one.mp3", toneOf(6, {{"title", "First"}, {"artist", "Band"}}));
    auto two = tone("two.mp3", toneOf(2));
    ASSERT_FALSE(openPlayer({one, two}, {"One", "Two"}));
    button("play").tap();
    ASSERT_TRUE(waitForMedia());
    advance(1.6);
    auto item = SingletonClass::singleton().playerItem();
    double before = position();
    EXPECT_NEAR(before, 1.5, 0.01);
    button("back").tap();
    app().runUntilIdle();
    EXPECT_EQ(platform::KeepAlive::current().count(), 1u);

    // The same list again: the new screen's first track is the one playing.
    ASSERT_FALSE(openPlayer({one, two}, {"One", "Two"}));
    auto& s = screen();
    EXPECT_EQ(SingletonClass::singleton().playerItem(), item);
    EXPECT_EQ(player()->rate(), 1);
    EXPECT_NEAR(position(), before, 0.01);
    EXPECT_EQ(label("song").text, "First");
    EXPECT_EQ(label("artist").text, "Band");
    // The closed screen stopped following the player and was let go; nothing piles up.
    EXPECT_EQ(platform::KeepAlive::current().count(), 0u);
    EXPECT_EQ(player()->boundaryObserverCount(), 1u);
    advance(0.5);
    EXPECT_NEAR(position(), before + 0.5, 0.01);
    EXPECT_EQ(s.currentTrackIndex(), 0);
}

TEST_F(AudioPlayerAutoPlay, ReopeningWithAnotherListReplacesTheStream) {
    auto one = tone("one.mp3", toneOf(3));
    auto other = tone("other.mp3", toneOf(2));
    openAndPlay({one}, {"One"});
    button("back").tap();
    app().runUntilIdle();
    ASSERT_FALSE(openPlayer({other}, {"Other"}));
    EXPECT_EQ(SingletonClass::singleton().playerItem()->url().absoluteString(), other);
    EXPECT_EQ(app().mainScreen().audio().TrackCount_avplayer, 0);
}

TEST_F(AudioPlayerScreen, ASecondCommandWhileTheScreenIsOpenOnlyHidesTheLoader) {
    auto one = tone("one.mp3", toneOf(2));
    ASSERT_FALSE(openPlayer({one}, {"One"}));
    auto* first = &screen();
    app().clearEvents();
    ASSERT_FALSE(openPlayer({one}, {"One"}));
    EXPECT_EQ(&screen(), first);
    EXPECT_EQ(app().pageCalls(), std::vector<std::string>{"$('.tovimar-loader').hide();"});
    EXPECT_TRUE(app().presentedScreens().empty());
}

// ---- downloaded editions ----

TEST_F(AudioPlayerScreen, AnEditionsAddressPlaysItsFileOnlyInsideTheEditionsFolder) {
    const auto documents = app().home() / "Documents";
    tone("newStandData/book/track.mp3", toneOf(2));
    tone("secret.mp3", toneOf(2));
    std::filesystem::create_symlink(documents / "secret.mp3", documents / "newStandData" / "book" / "link.mp3");
    struct Case {
        std::string address;
        PlayerStatus status;
    };
    const std::string folder = (documents / "newStandData").string();
    for (const Case& c : {Case{folder + "/book/track.mp3", PlayerStatus::ReadyToPlay},
                          Case{folder + "/book/../book/track.mp3", PlayerStatus::ReadyToPlay},
                          Case{folder + "/../secret.mp3", PlayerStatus::Failed},
                          Case{folder + "/book/link.mp3", PlayerStatus::Failed},
                          Case{folder + "/book/missing.mp3", PlayerStatus::Failed}}) {
        SCOPED_TRACE(c.address);
        app().mainScreen().audioForTesting().checkFristTimeClick = false;
        UserDefaults::standard().removeObjectForKey("LastPlayAudioUrl");
        ASSERT_FALSE(openPlayer({c.address}, {"Edition"}));
        auto& s = screen();
        button("play").tap();
        ASSERT_TRUE(waitForMedia());
        EXPECT_EQ(player()->status(), c.status);
        advance(0.1);
        if (c.status == PlayerStatus::Failed) {
            EXPECT_EQ(label("onAir").text, "Off Air");
        }
        s.dismissViewController(false);
        app().runUntilIdle();
    }
}

// ---- music under the video player ----

// The music handed back to the main screen plays on under the full-screen
// video player and across the background: leaving pauses the video and keeps
// the app running for the music alone; coming back resumes the video, and the
// music has played all the while. Once the video has closed, the lock screen's
// buttons reach the music again.
TEST_F(AudioPlayerAutoPlay, MusicPlaysOnUnderTheVideoPlayerAcrossTheBackground) {
    auto engine = std::make_shared<FakeVideoEngine>();
    platform::media::VideoPlayerEngine::setSharedPlayer(engine);
    auto song = tone("song.mp3", toneOf(90));
    openAndPlay({song}, {"Song"});
    button("back").tap();
    app().runUntilIdle();
    ASSERT_EQ(player()->rate(), 1);

    EXPECT_FALSE(app().navigate("openvideoplayer:@@@http://videos.test/a.mp4%23%23%23Clip%23%23%23YES"));
    advance(1.0);
    auto* video = dynamic_cast<PlayerController*>(app().topScreen());
    ASSERT_NE(video, nullptr);
    engine->duration = 60000;
    engine->screen().prepared();
    ASSERT_TRUE(engine->playing);
    EXPECT_EQ(player()->rate(), 1) << "the music plays under the video";

    auto& application = app().application();
    application.enterBackground();
    advance(1.0);
    EXPECT_FALSE(engine->playing);
    EXPECT_EQ(application.backgroundActivity(), std::vector<std::string>{"audio playback"});
    double before = position();
    // A second at a time, the decoder keeping its read-ahead (it runs in real time).
    for (int second = 0; second < 30; ++second) {
        advance(1.0);
        ASSERT_TRUE(waitForMedia());
    }
    EXPECT_FALSE(application.isSuspended());
    EXPECT_EQ(player()->rate(), 1);
    EXPECT_NEAR(position() - before, 30, 0.5);

    application.enterForeground();
    app().runUntilIdle();
    EXPECT_TRUE(engine->playing);
    EXPECT_TRUE(engine->shown);
    EXPECT_EQ(app().topScreen(), video);
    EXPECT_EQ(player()->rate(), 1);
    advance(1.0);
    EXPECT_NEAR(position() - before, 31, 0.5);

    // Closed, the video gives the lock screen back: in the background its
    // buttons reach the music again.
    video->goBackButtonAction();
    app().runUntilIdle();
    EXPECT_EQ(player()->rate(), 1);
    application.enterBackground();
    EXPECT_TRUE(application.deliverRemoteControlEvent(platform::ui::remote_control::Pause));
    app().runUntilIdle();
    EXPECT_EQ(player()->rate(), 0);
}

// ---- offline ----

TEST_F(AudioPlayerAutoPlay, AnObservationWhileOfflineWaitsForTheAppToComeBackOnline) {
    auto one = tone("one.mp3", toneOf(2, {{"title", "One"}}));
    auto& reach = platform::Reachability::reachabilityForInternetConnection();
    reach.setStatus(platform::NetworkStatus::NotReachable);
    ASSERT_FALSE(openPlayer({one}, {"One"}));
    ASSERT_TRUE(waitForMedia());
    auto& defaults = UserDefaults::standard();
    EXPECT_TRUE(defaults.boolForKey("AudioFromOffline"));
    EXPECT_EQ(label("song").text, "");  // the observation did nothing else
    auto item = SingletonClass::singleton().playerItem();

    // Back online: the next activation reloads the current track afresh.
    reach.setStatus(platform::NetworkStatus::ReachableViaWiFi);
    app().application().enterBackground();
    app().application().enterForeground();
    app().runUntilIdle();
    EXPECT_FALSE(defaults.boolForKey("AudioFromOffline"));
    EXPECT_NE(SingletonClass::singleton().playerItem(), item);
    EXPECT_EQ(SingletonClass::singleton().playerItem()->url().absoluteString(), one);
    EXPECT_EQ(defaults.stringForKey("LastPlayAudioUrl").value_or(""), one);
    ASSERT_TRUE(waitForMedia());
    EXPECT_EQ(label("song").text, "One");
}

TEST_F(AudioPlayerScreen, ARadioThatHasNotStartedAfterTwentySecondsIsOffAir) {
    // The station answers with a second of audio, then sends nothing more.
    StalledRadio radio(makeTone(toneOf(1)));
    ASSERT_FALSE(openPlayer({radio.url("/live")}, {"Radio%20One"}, "CustomRadioStation%20One"));
    auto& s = screen();
    button("play").tap();
    auto item = SingletonClass::singleton().playerItem();
    ASSERT_TRUE(loop().runUntil([&] { return item->status() != PlayerStatus::Unknown && item->loadedSeconds() > 0.5; },
                                15));
    ASSERT_EQ(item->status(), PlayerStatus::ReadyToPlay);
    advance(0.5);
    // The station names what it plays: on the air, but no time has passed.
    item->receiveMetadataPacket("StreamTitle='Radio One - Morning Show';");
    advance(0.1);
    EXPECT_EQ(label("onAir").text, "On Air");
    EXPECT_EQ(label("song").text, "Morning Show");
    EXPECT_EQ(label("time").text, "0:00");
    EXPECT_EQ(s.radioState(), "Radio");
    advance(18.0);
    EXPECT_EQ(label("onAir").text, "On Air");
    advance(1.5);
    EXPECT_EQ(label("onAir").text, "Off Air");
    EXPECT_FALSE(part<platform::ui::ActivityIndicatorView>("spinner").isAnimating());
}

// ---- sources that hold no sound ----

// Files a page may hand over that cannot be decoded: empty, text, and an
// MPEG-4 file cut off inside its header. Each ends as the player's failure:
// stopped (the Play look, the rate 0, the spinner still), "Off Air", at 0:00,
// for good.
std::vector<std::string> writeSoundlessFiles(const std::filesystem::path& documents) {
    ToneFile m4a;
    m4a.format = "m4a";
    const std::pair<std::string, std::string> files[] = {
        {"empty.mp3", ""}, {"notes.mp3", "Show notes, not audio.\n"}, {"cut.m4a", makeTone(m4a).substr(0, 300)}};
    std::vector<std::string> urls;
    for (const auto& [name, bytes] : files) {
        writeFile(documents / name, bytes);
        urls.push_back("file://" + (documents / name).string());
    }
    return urls;
}

void expectStoppedOffAir(AVPlayerSampleViewController& s, const platform::AudioPlayer& player) {
    auto& root = *s.view();
    EXPECT_EQ(player.status(), PlayerStatus::Failed);
    EXPECT_EQ(player.rate(), 0);
    EXPECT_EQ(imageName(viewNamed<platform::ui::Button>(root, "play")), "play_inactivo.png");
    EXPECT_EQ(viewNamed<platform::ui::Label>(root, "onAir").text, "Off Air");
    EXPECT_FALSE(viewNamed<platform::ui::ActivityIndicatorView>(root, "spinner").isAnimating());
    EXPECT_EQ(viewNamed<platform::ui::Label>(root, "time").text, "0:00");
}

TEST_F(AudioPlayerScreen, ASourceThatCannotBeDecodedStopsOffAirInsteadOfPlaying) {
    for (const auto& url : writeSoundlessFiles(app().home() / "Documents")) {
        for (const std::string type : {"Custom", "CustomRadioStation%20One"}) {
            SCOPED_TRACE(url + " " + type);
            app().mainScreen().audioForTesting().checkFristTimeClick = false;
            UserDefaults::standard().removeObjectForKey("LastPlayAudioUrl");
            ASSERT_FALSE(openPlayer({url}, {"Broken"}, type));
            auto& s = screen();
            button("play").tap();
            ASSERT_TRUE(waitForMedia());
            advance(0.3);
            expectStoppedOffAir(s, *player());
            // The clock, the offline check and a second tap change nothing.
            advance(25);
            expectStoppedOffAir(s, *player());
            button("play").tap();
            advance(0.3);
            expectStoppedOffAir(s, *player());
            s.dismissViewController(false);
            app().runUntilIdle();
        }
    }
}

TEST_F(AudioPlayerAutoPlay, ASourceThatCannotBeDecodedDoesNotStartByItself) {
    for (const auto& url : writeSoundlessFiles(app().home() / "Documents")) {
        SCOPED_TRACE(url);
        app().mainScreen().audioForTesting().checkFristTimeClick = false;
        UserDefaults::standard().removeObjectForKey("LastPlayAudioUrl");
        ASSERT_FALSE(openPlayer({url}, {"Broken"}));
        auto& s = screen();
        ASSERT_TRUE(waitForMedia());
        advance(25);
        expectStoppedOffAir(s, *player());
        s.dismissViewController(false);
        app().runUntilIdle();
    }
}

// ---- interruptions and the lock screen ----

TEST_F(AudioPlayerAutoPlay, AnInterruptionThatEndsWithResumePlaysAgain) {
    auto one = tone("one.mp3", toneOf(4));
    openAndPlay({one}, {"One"});
    auto& session = platform::AudioSession::sharedInstance();
    session.beginInterruption();
    EXPECT_EQ(player()->rate(), 0);
    advance(0.2);
    EXPECT_EQ(imageName(button("play")), "play_inactivo.png");
    session.endInterruption(true);
    EXPECT_EQ(player()->rate(), 1);
    // An end without resume changes nothing.
    session.beginInterruption();
    session.endInterruption(false);
    EXPECT_EQ(player()->rate(), 0);
}

TEST_F(AudioPlayerAutoPlay, LockScreenControlsActOnThePlayerAndTheList) {
    auto one = tone("one.mp3", toneOf(3));
    auto two = tone("two.mp3", toneOf(3));
    openAndPlay({one, two}, {"One", "Two"});
    auto& app = this->app().application();
    auto& center = platform::NotificationCenter::defaultCenter();
    EXPECT_TRUE(app.receivingRemoteControlEvents());
    center.post("pause pressed");
    EXPECT_EQ(player()->rate(), 0);
    center.post("play pressed");
    EXPECT_EQ(player()->rate(), 1);
    center.post("other pressed");
    EXPECT_EQ(screen().currentTrackIndex(), 0);
    center.post("forward pressed");
    EXPECT_EQ(screen().currentTrackIndex(), 1);
    EXPECT_EQ(this->app().mainScreen().audio().TrackCount_avplayer, 1);
    center.post("backward pressed");
    center.post("backward pressed");
    EXPECT_EQ(screen().currentTrackIndex(), 1);  // wrapped from 0 to the last track
    EXPECT_EQ(SingletonClass::singleton().playerItem()->url().absoluteString(), two);
}

// ---- controls ----

TEST_F(AudioPlayerAutoPlay, HoldingTheForwardButtonOneSecondSeeksAboutTenSeconds) {
    auto one = tone("one.mp3", toneOf(16));
    openAndPlay({one}, {"One"});
    auto& s = screen();
    ASSERT_EQ(button("forward").gestureRecognizers().size(), 1u);
    auto press = std::static_pointer_cast<platform::ui::LongPressGestureRecognizer>(
        button("forward").gestureRecognizers().front());
    button("forward").sendActions(platform::ui::ControlEvent::TouchDown);
    EXPECT_EQ(imageName(button("forward")), "img_btn_forward_pressed.png");
    ASSERT_TRUE(press->pressDown());
    advance(press->minimumPressDuration);
    double start = position();
    // Held one second past the moment the press is recognised: ten steps of a second.
    for (int i = 0; i < 10; ++i) {
        advance(0.1);
        ASSERT_TRUE(waitForMedia());
    }
    ASSERT_TRUE(press->release());
    EXPECT_EQ(imageName(button("forward")), "img_btn_forward.png");
    EXPECT_FALSE(s.seekingForward());
    EXPECT_NEAR(position() - start, 10.0, 1.1);
    EXPECT_EQ(player()->rate(), 1);
    // Set-up again does not add a second recogniser.
    s.playerInitialized();
    EXPECT_EQ(button("forward").gestureRecognizers().size(), 1u);
}

TEST_F(AudioPlayerAutoPlay, NextAndPreviousWrapAndTheJumpIgnoresAnIndexOffTheList) {
    auto one = tone("one.mp3", toneOf(3));
    auto two = tone("two.mp3", toneOf(3));
    auto three = tone("three.mp3", toneOf(3));
    openAndPlay({one, two, three}, {"One", "Two", "Three%2520Song"});
    auto& s = screen();
    auto& main = app().mainScreen();
    button("previous").tap();
    EXPECT_EQ(s.currentTrackIndex(), 2);
    EXPECT_EQ(main.audio().TrackCount_avplayer, 2);
    EXPECT_EQ(s.scrollingTitle(), "Three Song");
    button("next").tap();
    EXPECT_EQ(s.currentTrackIndex(), 0);
    s.tocReturn(1);
    EXPECT_EQ(s.currentTrackIndex(), 1);
    EXPECT_EQ(label("song").text, "Two");
    for (std::int64_t off : {3, -1, 99}) s.tocReturn(off);
    EXPECT_EQ(s.currentTrackIndex(), 1);
    EXPECT_EQ(SingletonClass::singleton().playerItem()->url().absoluteString(), two);
}

TEST_F(AudioPlayerAutoPlay, TheSliderStopsTheClocksTextsForTheRestOfTheScreensLife) {
    auto one = tone("one.mp3", toneOf(3));
    openAndPlay({one}, {"One"});
    auto& s = screen();
    advance(1.0);
    EXPECT_EQ(label("time").text, "0:01");
    part<platform::ui::Slider>("position").slide(0.9f);
    EXPECT_TRUE(s.userScrubbed());
    advance(1.0);
    EXPECT_EQ(label("time").text, "0:01");  // moving the slider does not seek either
    EXPECT_NEAR(position(), 2.0, 0.05);
}

TEST_F(AudioPlayerAutoPlay, MuteRestoresTheVolumeAndTheHardwareKeysUnmuteOnlyTheLook) {
    auto one = tone("one.mp3", toneOf(3));
    openAndPlay({one}, {"One"});
    auto& s = screen();
    auto& defaults = UserDefaults::standard();
    part<platform::VolumeView>("volume").setValue(0.7f);
    button("mute").tap();
    EXPECT_TRUE(s.muted());
    EXPECT_EQ(player()->volume(), 0);
    EXPECT_EQ(part<platform::VolumeView>("volume").value(), 0);
    EXPECT_EQ(imageName(button("mute")), "mute.png");
    EXPECT_NEAR(defaults.floatForKey("volume"), 0.7, 1e-6);
    EXPECT_FALSE(defaults.boolForKey("isFromMute"));  // cleared by the change it caused

    // Unmuting while the slider is still at 0 restores 0.4, not the stored volume.
    button("mute").tap();
    EXPECT_EQ(player()->volume(), 1);
    EXPECT_NEAR(part<platform::VolumeView>("volume").value(), 0.4, 1e-6);
    EXPECT_EQ(imageName(button("mute")), "unmute.png");

    // Muted again, the hardware keys show the unmuted look while checkMute stays.
    button("mute").tap();
    platform::SystemVolume::shared().setLevel(0.3f);
    EXPECT_EQ(imageName(button("mute")), "unmute.png");
    EXPECT_EQ(player()->volume(), 1);
    EXPECT_TRUE(s.muted());
    EXPECT_NEAR(defaults.floatForKey("volume"), 0.3, 1e-6);
}

TEST_F(AudioPlayerScreen, AMutedScreenComesBackMuted) {
    auto& defaults = UserDefaults::standard();
    auto mute = platform::ui::Image::named("mute.png")->pngData();
    ASSERT_TRUE(mute);
    defaults.setBool(true, "checkMute");
    defaults.setFloat(0.6f, "volume");
    defaults.setData({mute->begin(), mute->end()}, "muteImage");
    ASSERT_FALSE(openPlayer({tone("one.mp3", toneOf(2))}, {"One"}));
    EXPECT_EQ(part<platform::VolumeView>("volume").value(), 0);
    EXPECT_EQ(imageName(button("mute")), "mute.png");
}

// ---- artwork ----

TEST_F(AudioPlayerAutoPlay, AnEmbeddedCoverReplacesTheDefaultArtworkWhenThePlayerIsReady) {
    ToneFile toneFile = toneOf(2, {{"title", "Covered"}, {"artist", "Painter"}});
    toneFile.coverPng = makePng(12, 9);
    // Served, and held until the default artwork was seen: a file could be
    // ready before the first look.
    services.reply("/one.mp3", {200, makeTone(toneFile), "audio/mpeg", {}});
    services.hold("/one.mp3");
    ASSERT_FALSE(openPlayer({services.url("/one.mp3")}, {"One"}));
    ASSERT_TRUE(artwork().image());
    EXPECT_EQ(artwork().image()->name, "sound_custom.jpg");
    services.release("/one.mp3");
    ASSERT_TRUE(waitForMedia());
    ASSERT_TRUE(artwork().image());
    EXPECT_EQ(artwork().image()->size.width, 12);
    EXPECT_EQ(artwork().image()->size.height, 9);
    auto info = platform::NowPlayingInfoCenter::defaultCenter().nowPlayingInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->title.value_or(""), "Covered");
    EXPECT_EQ(info->artist.value_or(""), "Painter");
    EXPECT_TRUE(info->artwork);
}

TEST_F(AudioPlayerAutoPlay, AnArtworkDownloadOfAnEarlierPassNeverReplacesALaterChoice) {
    services.reply("/held.png", {200, makePng(3, 3), "image/png", {}});
    services.hold("/held.png");
    services.reply("/second.png", {200, makePng(20, 10), "image/png", {}});
    auto one = tone("one.mp3", toneOf(3));
    auto two = tone("two.mp3", toneOf(3));
    openAndPlay({one, two}, {"One", "Two"}, "SoundCloud",
                services.url("/held.png") + "," + services.url("/second.png"));
    ASSERT_TRUE(services.waitForHeld("/held.png", 2));
    button("next").tap();
    ASSERT_TRUE(loop().runUntil([&] { return artwork().image() && artwork().image()->size.width == 20; }, 15));
    services.release("/held.png");
    ASSERT_TRUE(waitForRequests());
    ASSERT_TRUE(artwork().image());
    EXPECT_EQ(artwork().image()->size.width, 20);
}

TEST_F(AudioPlayerAutoPlay, RssFeedArtworkOfNullShowsTheFeedImageThenTheFailedDownloadEmptiesIt) {
    openAndPlay({tone("one.mp3", toneOf(2))}, {"One"}, "RssFeed", "null");
    ASSERT_TRUE(waitForRequests());
    EXPECT_FALSE(artwork().image());
}

TEST_F(AudioPlayerScreen, DirbleWithOneTrackHidesNextAndPrevious) {
    ASSERT_FALSE(openPlayer({tone("one.mp3", toneOf(2))}, {"One"}, "Dirble"));
    button("play").tap();
    EXPECT_TRUE(button("next").hidden());
    EXPECT_TRUE(button("previous").hidden());
    EXPECT_FALSE(part<platform::ui::Slider>("position").hidden());
    EXPECT_EQ(label("appName").text, "Radio App");
}

}  // namespace
}  // namespace tovimar::test
