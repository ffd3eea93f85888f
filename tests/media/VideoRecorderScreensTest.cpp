// The video recorder and its list: the camera and its 20-second limit (a take
// going on in the background included), the name prompt and what a name may be, storing, Retake, the rows, full-screen
// playback by the row's name, and sharing to WhatsApp or by mail.

#include <filesystem>

#include <gtest/gtest.h>

#include "app/MainViewController.h"
#include "media/PlayVideoViewController.h"
#include "media/VideoRecorder/XViewController.h"
#include "platform/core/Sandbox.h"
#include "platform/media/MovieFiles.h"
#include "platform/media/MoviePlayer.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Composer.h"
#include "platform/ui/DocumentInteraction.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/MailComposer.h"
#include "platform/ui/ScreenDump.h"
#include "support/MediaFiles.h"
#include "support/TestApp.h"

using namespace platform::ui;

namespace tovimar::test {
namespace {

class VideoRecorderScreens : public ::testing::Test {
protected:
    fs::path folder() { return app.home() / "Documents" / "MyFolder"; }
    XViewController& openRecorder() {
        app.navigate("videorecoder:Clips");
        auto* recorder = dynamic_cast<XViewController*>(app.topScreen());
        EXPECT_NE(recorder, nullptr);
        return *recorder;
    }
    // The camera films `seconds`; the name prompt follows.
    void film(XViewController& recorder, double seconds) {
        recorder.recordButton()->tap();
        app.runUntilIdle();
        auto picker = ImagePickerController::visiblePicker();
        ASSERT_NE(picker, nullptr);
        ASSERT_EQ(picker->film(seconds), std::nullopt);
        app.runUntilIdle();
    }
    // Types `name` into the prompt and presses `button`.
    void answer(const std::string& name, const std::string& button = "Use Video") {
        auto prompt = app.application().topAlert();
        ASSERT_NE(prompt, nullptr);
        ASSERT_EQ(prompt->title, "Enter Name");
        prompt->textFieldAtIndex(0)->type(name);
        prompt->tapButton(button);
        app.runUntilIdle();
    }
    std::vector<std::string> stored() {
        std::vector<std::string> names;
        std::error_code ec;
        for (fs::directory_iterator it(folder(), ec), end; !ec && it != end; it.increment(ec))
            names.push_back(it->path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    PlayVideoViewController* list() { return dynamic_cast<PlayVideoViewController*>(app.topScreen()); }

    TestApp app;
};

TEST_F(VideoRecorderScreens, ARecordingIsCutAt20SecondsStoredUnderItsNameAndListed) {
    auto& recorder = openRecorder();
    EXPECT_NE(dumpView(*recorder.view()).find("\"Clips\""), std::string::npos);
    recorder.recordButton()->tap();
    app.runUntilIdle();
    auto picker = ImagePickerController::visiblePicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->sourceType, ImagePickerSourceType::Camera);
    EXPECT_EQ(picker->mediaTypes, std::vector<std::string>{kMediaTypeMovie});
    EXPECT_TRUE(picker->allowsEditing);
    ASSERT_EQ(picker->film(30), std::nullopt);
    app.runUntilIdle();
    ASSERT_TRUE(recorder.recordingURL().has_value());
    fs::path camerasFile = recorder.recordingURL()->path();
    auto length = platform::media::probeDurationSeconds(camerasFile);
    ASSERT_TRUE(length.has_value());
    EXPECT_NEAR(*length, 20.0, 0.2);
    EXPECT_EQ(app.application().topAlert()->describe(), "\"Enter Name\" | \"  \" | [\"Retake\", \"Use Video\"] | fields \"\"");
    answer("clip");
    EXPECT_EQ(stored(), std::vector<std::string>{"clip.mov"});
    EXPECT_FALSE(fs::exists(camerasFile));  // the camera's own file goes once the video is stored
    ASSERT_NE(list(), nullptr);
    EXPECT_EQ(list()->listedNames(), std::vector<std::string>{"clip.mov"});
}

// A take the camera films goes on while the user is away: the app keeps the
// record category the camera set and stays running; the take stops by itself
// at 20 seconds of film, and then nothing keeps the app running.
TEST_F(VideoRecorderScreens, ATakeGoesOnInTheBackgroundUntilItsLongest) {
    auto& recorder = openRecorder();
    recorder.recordButton()->tap();
    app.runUntilIdle();
    auto picker = ImagePickerController::visiblePicker();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->startVideoCapture(), std::nullopt);
    app.advance(5);
    auto& application = app.application();
    application.enterBackground();
    app.advance(1);
    EXPECT_EQ(application.backgroundActivity(), std::vector<std::string>{"recording"});
    app.advance(30);
    EXPECT_FALSE(picker->isCapturingVideo());
    EXPECT_TRUE(application.isSuspended());
    application.enterForeground();
    app.runUntilIdle();
    answer("away");
    EXPECT_NEAR(platform::media::probeDurationSeconds(folder() / "away.mov").value_or(0), 20.0, 0.2);
}

TEST_F(VideoRecorderScreens, NamesThatLeaveTheFolderAreAskedAgainAndTheSameNameReplaces) {
    auto& recorder = openRecorder();
    film(recorder, 1);
    for (const char* bad : {"../x", "a/b", ".", ".."}) {
        SCOPED_TRACE(bad);
        answer(bad);
        EXPECT_TRUE(stored().empty());
        EXPECT_EQ(app.application().topAlert()->title, "Enter Name");
    }
    answer("");
    EXPECT_EQ(stored(), std::vector<std::string>{".mov"});
    list()->backButtonClicked();
    app.runUntilIdle();
    film(recorder, 2);
    answer("");
    EXPECT_EQ(stored(), std::vector<std::string>{".mov"});
    EXPECT_NEAR(*platform::media::probeDurationSeconds(folder() / ".mov"), 2.0, 0.2);
}

TEST_F(VideoRecorderScreens, RetakeFilmsAgainAndAFailedStoreKeepsTheRecording) {
    auto& recorder = openRecorder();
    film(recorder, 1);
    answer("first", "Retake");
    EXPECT_TRUE(stored().empty());
    ASSERT_NE(ImagePickerController::visiblePicker(), nullptr);
    ASSERT_EQ(ImagePickerController::visiblePicker()->film(1), std::nullopt);
    app.runUntilIdle();
    // MyFolder cannot be made: a file stands in its way.
    writeFile(folder(), "in the way");
    answer("second");
    ASSERT_NE(app.application().topAlert(), nullptr);
    EXPECT_EQ(app.application().topAlert()->describe(), "\"Error\" | \"The video could not be stored.\" | [\"OK\"]");
    ASSERT_TRUE(recorder.recordingURL().has_value());
    EXPECT_TRUE(fs::exists(recorder.recordingURL()->path()));
    app.application().topAlert()->tapButton("OK");
    fs::remove(folder());
    answer("second");
    EXPECT_EQ(stored(), std::vector<std::string>{"second.mov"});
}

TEST_F(VideoRecorderScreens, WithoutACameraTheRecorderSaysSo) {
    ImagePickerSimulator::current().setCameraAvailable(false);
    auto& recorder = openRecorder();
    recorder.recordButton()->tap();
    ASSERT_NE(app.application().topAlert(), nullptr);
    EXPECT_EQ(app.application().topAlert()->describe(), "\"Camera\" | \"Device does not have camera\" | [\"OK\"]");
    EXPECT_EQ(app.topScreen(), &recorder);
}

class VideoListScreen : public VideoRecorderScreens {
protected:
    void SetUp() override {
        fs::create_directories(folder());
        for (const char* name : {"a.mov", "b.mov", "c.mov"}) ASSERT_TRUE(writeMovie(folder() / name, MovieFile{0.5}));
        auto recorder = std::make_shared<XViewController>(XViewController::Launch{});
        app.mainScreen().presentViewController(recorder, false);
        app.runUntilIdle();
        recorder->openList();
        app.runUntilIdle();
        ASSERT_NE(list(), nullptr);
    }
    Button& shareButton(int row) {
        auto cell = list()->table()->cellForRowAtIndexPath(IndexPath{0, row});
        return *cell->outletAs<Button>("share");
    }
};

TEST_F(VideoListScreen, ARowPlaysItsOwnVideoEvenAfterARowAboveWasDeleted) {
    EXPECT_EQ(list()->listedNames(), (std::vector<std::string>{"a.mov", "b.mov", "c.mov"}));
    list()->table()->swipeToDelete(IndexPath{0, 0});
    list()->table()->tapDeleteConfirmation();
    EXPECT_EQ(list()->listedNames(), (std::vector<std::string>{"b.mov", "c.mov"}));
    EXPECT_TRUE(fs::exists(folder() / "a.mov"));  // only the row went
    ASSERT_TRUE(list()->table()->tapRow(IndexPath{0, 0}));
    app.runUntilIdle();
    auto player = platform::media::MoviePlayerViewController::visiblePlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->moviePlayer()->contentURL()->path(), (folder() / "b.mov").string());
    // The clip plays to its end and the list shows again.
    app.advance(11);
    EXPECT_NE(list(), nullptr);
}

TEST_F(VideoListScreen, SharingGoesToWhatsAppOrMailWithTheRowsVideo) {
    auto& share = shareButton(1);
    EXPECT_EQ(share.tag(), 1000);
    share.tap();
    ASSERT_NE(app.application().topAlert(), nullptr);
    EXPECT_EQ(app.application().topAlert()->describe(), "\"\" | \"\" | [\"WhatsApp\", \"E Mail\", \"Cancel\"]");
    app.application().topAlert()->tapButton("WhatsApp");
    ASSERT_NE(app.application().topAlert(), nullptr);
    EXPECT_EQ(app.application().topAlert()->title, "WhatsApp Not Installed");
    app.application().topAlert()->tapButton("OK");

    app.application().addOpenableScheme("whatsapp");
    share.tap();
    app.application().topAlert()->tapButton("WhatsApp");
    auto menus = DocumentInteractionController::visibleMenus();
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0]->UTI, "net.whatsapp.video");
    EXPECT_EQ(menus[0]->url().path(), (folder() / "b.mov").string());
    EXPECT_EQ(share.backgroundImage(ControlState::Highlighted)->name, "open-mailBox.png");
    menus[0]->cancel();

    share.tap();
    app.application().topAlert()->tapButton("E Mail");
    app.runUntilIdle();
    auto* composer = dynamic_cast<MailComposer*>(app.topScreen());
    ASSERT_NE(composer, nullptr);
    ASSERT_EQ(composer->attachments().size(), 1u);
    EXPECT_EQ(composer->attachments()[0].fileName, "Video.mov");
    EXPECT_EQ(composer->attachments()[0].mimeType, "video/quicktime");
    EXPECT_EQ(composer->attachments()[0].data, *platform::readFile(folder() / "b.mov"));
    composer->finish(ComposeAnswer::Send);
    app.runUntilIdle();
    ASSERT_NE(app.application().topAlert(), nullptr);
    EXPECT_EQ(app.application().topAlert()->describe(), "\"Sent mail\" | \"\" | []");
    app.advance(1.0);
    EXPECT_EQ(app.application().topAlert(), nullptr);
}

}  // namespace
}  // namespace tovimar::test
