// The audio session's options and interruptions, takes while the app is
// suspended, the now-playing centre, and the system volume with its volume view.

#include <gtest/gtest.h>

#include "media-platform/MediaTestSupport.h"
#include "platform/core/NotificationCenter.h"
#include "platform/media/AudioRecorder.h"
#include "platform/media/MovieFiles.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/media/VolumeView.h"
#include "platform/services/AudioSession.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImagePicker.h"

using namespace platform;
using namespace tovimar::test;

namespace {

// The tests below work on shared singletons through this fixture: the audio session, the
// application, the now-playing centre and the system volume.
class AudioServicesTest : public MediaTest {};

// A Playback session with the Bluetooth option must keep that option. Two interruptions then
// follow, one ending with the resume option set and one without, and they must post four notices
// in order: begin, end, begin, end.
TEST_F(AudioServicesTest, InterruptionsAreNoticesWithTheirTypeAndOption) {
    auto& session = AudioSession::sharedInstance();
    ASSERT_TRUE(session.setCategory(AudioCategory::Playback, kAudioCategoryOptionAllowBluetooth));
    ASSERT_TRUE(session.setMode(kAudioSessionModeDefault));
    ASSERT_TRUE(session.setActive(true));
    EXPECT_EQ(session.categoryOptions(), kAudioCategoryOptionAllowBluetooth);

    std::vector<nlohmann::json> seen;
    auto token = NotificationCenter::defaultCenter().addObserver(
        kAudioSessionInterruptionNotification, [&](const Notification& n) { seen.push_back(n.userInfo); });
    // Beginning an interruption deactivates the session and posts a notice with type 1 and no
    // option entry.
    session.beginInterruption();
    EXPECT_FALSE(session.active());
    session.endInterruption(true);
    session.beginInterruption();
    session.endInterruption(false);
    // Four calls give four notices: each begin and each end posts exactly one.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], (nlohmann::json{{kAudioSessionInterruptionTypeKey, 1}}));
    // An end carries type 0 and the option passed to endInterruption as 1 or 0, as seen[1] shows
    // for true and seen[3] for false.
    EXPECT_EQ(seen[1],
              (nlohmann::json{{kAudioSessionInterruptionTypeKey, 0}, {kAudioSessionInterruptionOptionKey, 1}}));
    EXPECT_EQ(seen[3],
              (nlohmann::json{{kAudioSessionInterruptionTypeKey, 0}, {kAudioSessionInterruptionOptionKey, 0}}));
}

// What is captured by the clock stops while the app is suspended, as on the
// device: a sound take and the camera's film go on in the background only
// under a category that lets them record there (which keeps the app running).
TEST_F(AudioServicesTest, TakesCaptureNothingWhileTheAppIsSuspended) {
    auto& app = ui::Application::shared();
    auto& session = AudioSession::sharedInstance();
    // Under Playback the app is suspended in the background. Under PlayAndRecord it keeps running,
    // so both captures go on.
    for (AudioCategory category : {AudioCategory::Playback, AudioCategory::PlayAndRecord}) {
        SCOPED_TRACE(audioCategoryName(category));
        auto file = documents() / (std::string("take-") + audioCategoryName(category) + ".caf");
        auto recorder = media::AudioRecorder::create(Url::fileUrl(file.string()), {});
        ASSERT_TRUE(recorder && recorder->record());
        auto camera = std::make_shared<ui::ImagePickerController>();
        camera->sourceType = ui::ImagePickerSourceType::Camera;
        camera->mediaTypes = {ui::kMediaTypeMovie};
        ASSERT_EQ(camera->startVideoCapture(), std::nullopt);
        // Starting the camera's movie capture switches the session to PlayAndRecord. The next line
        // then sets the case's category before the clock runs.
        EXPECT_EQ(session.category(), AudioCategory::PlayAndRecord) << "the camera records sound";
        session.setCategory(category);
        loop().advance(2);
        app.enterBackground();
        loop().advance(10);
        const bool suspended = category == AudioCategory::Playback;
        EXPECT_EQ(app.isSuspended(), suspended);
        app.enterForeground();
        loop().advance(1);
        // Captured time is the 2 s before backgrounding plus the 1 s after returning, which makes
        // 3 s. Under PlayAndRecord the 10 s in the background count too, which makes 13 s.
        const double expected = suspended ? 3 : 13;
        EXPECT_NEAR(camera->capturedSeconds(), expected, 1e-6);
        EXPECT_EQ(camera->stopVideoCapture(), std::nullopt);
        recorder->stop();
        EXPECT_NEAR(recorder->currentTime(), expected, 1e-6);
        // The file's probed length may be 0.05 s off the recorder's clock time.
        EXPECT_NEAR(media::probeDurationSeconds(file).value_or(0), expected, 0.05);
    }
}

TEST_F(AudioServicesTest, NowPlayingHoldsOnlyTheEntriesGivenAndSharesTheLockScreenSlot) {
    auto& center = NowPlayingInfoCenter::defaultCenter();
    auto artwork = ui::Image::fromData(makePng(8, 8));
    ASSERT_TRUE(artwork);
    // A full entry fills the lock-screen slot's artist and title keys, and the centre's own info
    // still holds the artwork.
    center.setNowPlayingInfo(NowPlayingInfo{"Simon & Garfunkel", "The Boxer", artwork});
    auto& slot = ui::Application::shared().nowPlayingInfo;
    EXPECT_EQ(slot["artist"], "Simon & Garfunkel");
    EXPECT_EQ(slot["title"], "The Boxer");
    ASSERT_TRUE(center.nowPlayingInfo() && center.nowPlayingInfo()->artwork);

    // Entries given as nullopt are left out of the slot rather than written empty, so the slot
    // equals an object with the title alone.
    center.setNowPlayingInfo(NowPlayingInfo{std::nullopt, "Only a title", std::nullopt});
    EXPECT_EQ(slot, (nlohmann::json{{"title", "Only a title"}}));
    EXPECT_FALSE(center.nowPlayingInfo()->artist);

    // The app shell blanks the title by writing the slot: no artwork is left over.
    center.setNowPlayingInfo(NowPlayingInfo{"A", "B", artwork});
    // Assigning the slot directly replaces the centre's info, so the artwork set on the line
    // before is gone.
    slot = nlohmann::json{{"title", " "}};
    EXPECT_FALSE(center.nowPlayingInfo()->artwork);
    // Setting nullopt leaves the centre with no info at all.
    center.setNowPlayingInfo(std::nullopt);
    EXPECT_FALSE(center.nowPlayingInfo());
}

TEST_F(AudioServicesTest, TheSystemVolumeNoticeComesOnlyOnARealChange) {
    std::vector<float> notices;
    auto token = NotificationCenter::defaultCenter().addObserver(
        kSystemVolumeDidChangeNotification,
        [&](const Notification& n) { notices.push_back(n.userInfo[kSystemVolumeParameterKey].get<float>()); });
    auto view = std::make_shared<VolumeView>(ui::Rect(0, 0, 200, 30));
    auto other = std::make_shared<VolumeView>();
    // A new view starts at the current system level.
    EXPECT_FLOAT_EQ(view->value(), SystemVolume::shared().level());

    view->setValue(0.25f);                  // by code
    view->setValue(0.25f);                  // no change
    SystemVolume::shared().setLevel(0.8f);  // the hardware keys
    SystemVolume::shared().setLevel(0.8f);
    view->slider()->slide(0.4f);  // the user drags
    view->setValue(7);            // clamped to 1
    view->setValue(1);
    // Eight changes are tried but only four notices arrive. The repeated 0.25 and 0.8 and the
    // final 1 are not changes, and 7 is clamped to 1 before the comparison.
    EXPECT_EQ(notices, (std::vector<float>{0.25f, 0.8f, 0.4f, 1.0f}));
    // A view made without a frame still follows a level set through the first view.
    EXPECT_FLOAT_EQ(other->value(), 1.0f);  // every view follows
}

}  // namespace
