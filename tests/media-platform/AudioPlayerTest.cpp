// The player stand-in on tones made at test time: loading, observers, the
// position on the virtual clock, boundaries, seeks, the end, failures, ICY
// titles from a loopback radio, and interruptions.

#include <gtest/gtest.h>

#include "media-platform/MediaTestSupport.h"
#include "platform/core/Settings.h"
#include "platform/media/AudioPlayer.h"
#include "platform/services/AudioSession.h"
#include "support/LoopbackServer.h"
#include "support/TempFiles.h"

using namespace platform;
using namespace tovimar::test;

namespace {

// Only the title tag is set; the item later reports it as its first common metadata entry.
ToneFile titled(const std::string& title) {
    ToneFile spec;
    spec.tags = {{"title", title}};
    return spec;
}

class AudioPlayerTest : public MediaTest {
protected:
    // A player is built straight from an address string, so file, http and other schemes all go
    // through one path.
    std::shared_ptr<AudioPlayer> playerFor(const std::string& address) {
        auto url = Url::parse(address);
        EXPECT_TRUE(url.has_value()) << address;
        return AudioPlayer::playerWithURL(*url);
    }
    // The tone is written as tone.mp3 by the fixture and opened by its file URL. The default spec
    // gives the two-second tone the tests below expect.
    std::shared_ptr<AudioPlayer> playerForTone(ToneFile spec = {}) {
        return playerFor(Url::fileUrl(tone("tone.mp3", spec).string()).absoluteString());
    }
    // Waits until the item is ready and has decoded `seconds` (or all of it).
    void waitUntilLoaded(AudioPlayer& player, double seconds) {
        // Ready alone is not enough. The wait also needs the asked seconds decoded, or a full
        // buffer, so later play and advance calls have audio to move through.
        ASSERT_TRUE(waitFor([&] {
            auto item = player.currentItem();
            return item && item->status() == PlayerStatus::ReadyToPlay &&
                   (item->loadedSeconds() >= seconds || item->isPlaybackBufferFull());
        }));
    }
    // The position is read in seconds on the virtual clock that loop().advance drives.
    double now(AudioPlayer& player) { return player.currentTime().toSeconds(); }
};

TEST_F(AudioPlayerTest, AnItemLoadsOnItsPlayerAndTellsItsObserversOnTheMainLoop) {
    auto item = AudioPlayerItem::itemWithURL(Url::fileUrl(tone("tone.mp3", titled("Tone")).string()));
    std::vector<std::string> seen;
    auto itemStatus =
        item->addObserver(kKeyPathStatus, [&](const Notification& n) { seen.push_back("item " + n.name); });
    // Nothing loads before a player takes the item.
    loop().runUntilIdle();
    EXPECT_EQ(item->status(), PlayerStatus::Unknown);

    auto player = AudioPlayer::playerWithPlayerItem(item);
    auto playerStatus =
        player->addObserver(kKeyPathStatus, [&](const Notification& n) { seen.push_back("player " + n.name); });
    EXPECT_EQ(player->status(), PlayerStatus::Unknown);
    waitUntilLoaded(*player, 2.0);
    // Each observer hears its status change exactly once, the item before the player, both during
    // the wait on the loop.
    EXPECT_EQ(seen, (std::vector<std::string>{"item status", "player status"}));
    EXPECT_EQ(player->status(), PlayerStatus::ReadyToPlay);
    EXPECT_NEAR(item->duration().toSeconds(), 2.0, 0.1);
    ASSERT_FALSE(item->commonMetadata().empty());
    EXPECT_EQ(item->commonMetadata().front().stringValue, "Tone");
    EXPECT_EQ(player->rate(), 0);
}

TEST_F(AudioPlayerTest, ThePositionMovesOnTheClockOnlyWhilePlaying) {
    auto player = playerForTone(toneOfSeconds(3));
    waitUntilLoaded(*player, 3.0);
    int rateChanges = 0;
    auto rate = player->addObserver(kKeyPathRate, [&](const Notification&) { ++rateChanges; });
    // Loaded but not playing, a second of clock leaves the position at 0.
    loop().advance(1.0);
    EXPECT_EQ(now(*player), 0);
    player->play();
    loop().advance(0.5);
    EXPECT_NEAR(now(*player), 0.5, 1e-6);
    player->pause();
    loop().advance(1.0);
    EXPECT_NEAR(now(*player), 0.5, 1e-6);
    // setRate(2) while paused starts playback at double speed: 0.5 s of clock moves the position
    // 1.0, so 0.5 + 1.0 = 1.5. The three rate changes are play, pause and setRate.
    player->setRate(2);
    loop().advance(0.5);
    EXPECT_NEAR(now(*player), 1.5, 1e-6);
    EXPECT_EQ(rateChanges, 3);
}

TEST_F(AudioPlayerTest, AtTheEndThePlayerPausesAndEverySampleWasDecoded) {
    auto player = playerForTone();
    waitUntilLoaded(*player, 2.0);
    std::vector<float> rates;
    auto rate = player->addObserver(kKeyPathRate, [&](const Notification&) { rates.push_back(player->rate()); });
    auto& session = AudioSession::sharedInstance();
    session.setCategory(AudioCategory::Playback);
    player->play();
    // Playing, the player holds the session's playback use (which keeps a
    // backgrounded app running); at the end it lets go.
    EXPECT_EQ(session.usesKeepingAppRunning(), std::vector<AudioUse>{AudioUse::Playback});
    // Five seconds passes the two-second end; the rate observer sees only 1 at play and 0 at the
    // end.
    loop().advance(5.0);
    EXPECT_EQ(rates, (std::vector<float>{1, 0}));
    EXPECT_TRUE(session.usesKeepingAppRunning().empty());
    auto item = player->currentItem();
    EXPECT_NEAR(now(*player), item->duration().toSeconds(), 0.1);
    // samplesDecoded over 44100 gives seconds at 44.1 kHz; about 2.0 shows the whole tone was
    // decoded.
    EXPECT_NEAR(static_cast<double>(item->samplesDecoded()) / 44100, 2.0, 0.1);
    EXPECT_GT(item->peakLevel(), 8000);  // a tone at half scale, not silence
}

TEST_F(AudioPlayerTest, ABoundaryFiresWhenPlaybackCrossesItNotWhenASeekJumpsOverIt) {
    auto player = playerForTone(toneOfSeconds(3));
    waitUntilLoaded(*player, 3.0);
    std::vector<double> fired;
    auto boundary =
        player->addBoundaryTimeObserverForTimes({MediaTime::make(1, 1)}, [&] { fired.push_back(loop().now()); });
    player->play();
    double start = loop().now();
    loop().advance(1.5);
    ASSERT_EQ(fired.size(), 1u);
    // fired holds loop time, so subtracting the start gives when the call came. 1.0 within 1 ms
    // means it fired as playback crossed one second, not at the end of the 1.5 s advance.
    EXPECT_NEAR(fired[0] - start, 1.0, 1e-3);

    // Back before the boundary and over it by a seek: no call.
    player->seekToTime(MediaTime::seconds(0.2), MediaTime::zero(), MediaTime::zero());
    player->seekToTime(MediaTime::seconds(2.0), MediaTime::zero(), MediaTime::zero());
    loop().advance(0.2);
    EXPECT_EQ(fired.size(), 1u);

    // Removed: crossing again calls nothing, and observers do not pile up.
    player->seekToTime(MediaTime::seconds(0.5), MediaTime::zero(), MediaTime::zero());
    player->removeTimeObserver(boundary);
    EXPECT_EQ(player->boundaryObserverCount(), 0u);
    loop().advance(1.0);
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(AudioPlayerTest, SeeksLandInsideTheItemAndCompleteOnTheMainLoop) {
    auto player = playerForTone(toneOfSeconds(3));
    waitUntilLoaded(*player, 3.0);
    struct Case {
        double target;
        double landed;
    };
    // Targets inside the item land exactly, a negative one clamps to 0, and one past the end
    // clamps to the duration. The position moves at once, while the completion runs later on the
    // main loop.
    for (const Case& c : {Case{1.5, 1.5}, Case{-0.5, 0.0}, Case{99, player->currentItem()->duration().toSeconds()}}) {
        std::optional<bool> finished;
        player->seekToTime(MediaTime::seconds(c.target), MediaTime::zero(), MediaTime::zero(),
                           [&](bool f) { finished = f; });
        EXPECT_NEAR(now(*player), c.landed, 1e-6) << c.target;
        ASSERT_TRUE(waitFor([&] { return finished.has_value(); })) << c.target;
        EXPECT_TRUE(*finished);
    }
    // A seek replaced by a later one completes with false.
    std::vector<bool> results;
    // The first of two back-to-back seeks is replaced: it completes false, and the later one
    // completes true, in that order.
    player->seekToTime(MediaTime::seconds(1), [&](bool f) { results.push_back(f); });
    player->seekToTime(MediaTime::seconds(2), [&](bool f) { results.push_back(f); });
    ASSERT_TRUE(waitFor([&] { return results.size() == 2; }));
    EXPECT_EQ(results, (std::vector<bool>{false, true}));
    // After a seek, playback goes on from the new place.
    waitUntilLoaded(*player, 2.5);
    player->play();
    loop().advance(0.5);
    EXPECT_NEAR(now(*player), 2.5, 1e-6);
}

TEST_F(AudioPlayerTest, ReplacingTheItemLoadsTheNewOneAndStopsTheOld) {
    auto player = playerForTone();
    waitUntilLoaded(*player, 1.0);
    auto first = player->currentItem();
    int itemChanges = 0;
    std::vector<PlayerStatus> statuses;
    auto current = player->addObserver(kKeyPathCurrentItem, [&](const Notification&) { ++itemChanges; });
    auto status =
        player->addObserver(kKeyPathStatus, [&](const Notification&) { statuses.push_back(player->status()); });
    auto second = AudioPlayerItem::itemWithURL(Url::fileUrl(tone("second.mp3", toneOfSeconds(1)).string()));
    // The current-item notification comes during the replace call itself, before any loop run.
    player->replaceCurrentItemWithPlayerItem(second);
    EXPECT_EQ(itemChanges, 1);
    waitUntilLoaded(*player, 1.0);
    // The player's status follows its new item from Unknown back to ReadyToPlay.
    EXPECT_EQ(statuses, (std::vector<PlayerStatus>{PlayerStatus::Unknown, PlayerStatus::ReadyToPlay}));
    EXPECT_NEAR(second->duration().toSeconds(), 1.0, 0.1);
    EXPECT_EQ(first->status(), PlayerStatus::ReadyToPlay);  // the old item keeps its state
}

// Each address fails in its own way: a 404, non-audio bytes served as audio/mpeg, a held request
// that never answers, a file outside the app's folders, an ftp scheme, a missing file, and three
// local files with no sound.
TEST_F(AudioPlayerTest, MediaThatCannotBeReadFailsTheItemAndThePlayer) {
    LoopbackServer server;
    server.reply("/missing.mp3", {404, "no such stream", "text/plain", {}});
    server.reply("/garbage.mp3", {200, std::string(20000, 'x'), "audio/mpeg", {}});
    server.hold("/dead.mp3");
    // A 0.3 s media timeout makes the held /dead.mp3 request fail quickly instead of waiting on
    // the hold.
    env().settings().set("media.timeoutSeconds", "0.3");
    const std::string outside = (outsideFolder() / "tone.mp3").string();
    ASSERT_TRUE(writeTone(outside, {}));
    // Files in the app's folders that hold no sound: empty, text, and an MPEG-4
    // file cut off inside its header.
    ToneFile m4a;
    m4a.format = "m4a";
    const std::string local[][2] = {{"empty.mp3", ""},
                                    {"notes.mp3", "These are the show notes, not audio.\n"},
                                    {"cut.m4a", makeTone(m4a).substr(0, 300)}};
    for (const auto& [name, bytes] : local) writeFile(documents() / name, bytes);
    const std::string addresses[] = {
        server.url("/missing.mp3"),
        server.url("/garbage.mp3"),
        server.url("/dead.mp3"),
        Url::fileUrl(outside).absoluteString(),
        "ftp://radio.test/a.mp3",
        Url::fileUrl((documents() / "none.mp3").string()).absoluteString(),
        Url::fileUrl((documents() / "empty.mp3").string()).absoluteString(),
        Url::fileUrl((documents() / "notes.mp3").string()).absoluteString(),
        Url::fileUrl((documents() / "cut.m4a").string()).absoluteString(),
    };
    for (const auto& address : addresses) {
        auto player = playerFor(address);
        int statusChanges = 0;
        auto observer = player->addObserver(kKeyPathStatus, [&](const Notification&) { ++statusChanges; });
        // Asked to play while it loads: the failure stops it, as the end of an item does.
        player->play();
        ASSERT_TRUE(waitFor([&] { return player->status() == PlayerStatus::Failed; })) << address;
        EXPECT_FALSE(player->currentItem()->errorDescription().empty()) << address;
        // One status change means the player goes straight to Failed, with no ReadyToPlay first.
        EXPECT_EQ(statusChanges, 1) << address;
        EXPECT_EQ(player->rate(), 0) << address;
        // A failed item does not start again.
        player->play();
        EXPECT_EQ(player->rate(), 0) << address;
        loop().advance(1.0);
        // A second of clock after the failed play leaves the position at 0.
        EXPECT_EQ(now(*player), 0) << address;
    }
    server.release("/dead.mp3");
}

TEST_F(AudioPlayerTest, ARadioStreamsIcyTitlesArriveAsPlaybackReachesThem) {
    // Four seconds of tone with a metadata block after each 16,000 bytes (one
    // second at 128 kbit/s): a title, none, a title in Windows-1251.
    std::string audio = makeTone(toneOfSeconds(4));
    ASSERT_FALSE(audio.empty());
    // A metadata block follows each 16000 audio bytes. The empty entry gives a block with no
    // title, so it adds nothing to the titles seen.
    std::string body = icyStream(audio, 16000,
                                 {"StreamTitle='Simon & Garfunkel - The Boxer';", "",
                                  "StreamTitle='\xca\xe8\xed\xee - \xc3\xf0\xf3\xef\xef\xe0 \xea\xf0\xee\xe2\xe8';"});
    // The raw server sends this header and body as they stand; icy-metaint 16000 matches the
    // interval the body was built with.
    RawReplyServer radio("ICY 200 OK\r\nicy-metaint: 16000\r\nContent-Type: audio/mpeg\r\n\r\n" + body);
    auto player = playerFor(radio.url("/live"));
    std::vector<std::string> titles;
    auto item = player->currentItem();
    auto observer = item->addObserver(kKeyPathTimedMetadata, [&](const Notification&) {
        for (const auto& m : item->timedMetadata())
            if (m.commonKey == kMetadataCommonKeyTitle) titles.push_back(m.stringValue);
    });
    // The full buffer is awaited so playback does not stall before it reaches the later blocks.
    ASSERT_TRUE(waitFor([&] { return item->status() == PlayerStatus::ReadyToPlay && item->isPlaybackBufferFull(); }))
        << item->errorDescription();
    player->play();
    // Ten half-second steps make five seconds, past the four seconds of tone, so playback reaches
    // every block and then the end of the stream.
    for (int i = 0; i < 10; ++i) loop().advance(0.5);
    EXPECT_EQ(titles, (std::vector<std::string>{"Simon & Garfunkel - The Boxer", "Кино - Группа крови"}));
    EXPECT_EQ(player->rate(), 0);  // the stream ended
}

TEST_F(AudioPlayerTest, AnInterruptionPausesThePlayer) {
    auto player = playerForTone();
    waitUntilLoaded(*player, 2.0);
    player->play();
    AudioSession::sharedInstance().beginInterruption();
    // The interruption pauses the player at once, with no loop run.
    EXPECT_EQ(player->rate(), 0);
    AudioSession::sharedInstance().endInterruption(true);
    EXPECT_EQ(player->rate(), 0);  // resuming is the app's to decide
}

// The observer's token dies at the end of the block, and with it the observer.
TEST_F(AudioPlayerTest, AnObserverWhoseTokenIsGoneHearsNothing) {
    auto player = playerForTone();
    int calls = 0;
    {
        auto observer = player->addObserver(kKeyPathRate, [&](const Notification&) { ++calls; });
        // calls reaching 1 without any loop run shows the rate notification for play arrives
        // during play() itself, while the token still lives.
        player->play();
    }
    player->pause();
    EXPECT_EQ(calls, 1);
}

}  // namespace
