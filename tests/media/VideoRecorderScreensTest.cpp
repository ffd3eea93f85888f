// The video recorder and its list: the camera and its 20-second limit (a take
// going on in the background included), a take stored as the camera hands it
// over (kept when the app ends before the user names it, under a notice
// included), the name prompt and what a name may be, storing, Retake, the
// rows, full-screen playback by the row's name, and sharing to WhatsApp or by
// mail.

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/AppDelegate.h"
#include "app/MainViewController.h"
#include "media/MediaScreenParts.h"
#include "media/PlayVideoViewController.h"
#include "media/RecoderViewController.h"
#include "media/VideoRecorder/VideoTakes.h"
#include "media/VideoRecorder/XViewController.h"
#include "platform/core/FileWrites.h"
#include "platform/core/NumberSettings.h"
#include "platform/core/Sandbox.h"
#include "platform/media/MovieFiles.h"
#include "platform/media/AudioRecorder.h"
#include "platform/media/MoviePlayer.h"
#include "platform/services/DeviceStorage.h"
#include "platform/services/LocalNotifications.h"
#include "platform/text/Locale.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Composer.h"
#include "platform/ui/DocumentInteraction.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/MailComposer.h"
#include "platform/ui/ScreenDump.h"
#include "support/MediaFiles.h"
#include "support/ReadOnlyFolder.h"
#include "support/TempFiles.h"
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
    // Names the take `name` where the videos folder does not take it: the
    // user hears that it is kept, and once that is read the recorder is idle.
    void nameATakeThatIsKept(XViewController& recorder, const std::string& name) {
        answer(name);
        ASSERT_NE(app.application().topAlert(), nullptr);
        EXPECT_EQ(app.application().topAlert()->describe(),
                  "\"Error\" | \"The video could not be stored. It is kept, and listed once it can be stored.\" | "
                  "[\"OK\"]");
        app.application().topAlert()->tapButton("OK");
        app.runUntilIdle();
        EXPECT_EQ(app.application().topAlert(), nullptr) << "the recorder is idle again";
        EXPECT_EQ(app.topScreen(), &recorder);
        EXPECT_EQ(recorder.recordingURL(), std::nullopt);
    }
    std::vector<std::string> stored(const std::optional<fs::path>& in = std::nullopt) {
        std::vector<std::string> names;
        std::error_code ec;
        for (fs::directory_iterator it(in.value_or(folder()), ec), end; !ec && it != end; it.increment(ec))
            names.push_back(it->path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The takes waiting to be stored.
    fs::path waiting() { return app.home() / "Library" / "VideosToStore"; }
    // Where they wait when Library takes nothing either.
    fs::path scratchWaiting() { return app.home() / "tmp" / "VideosToStore"; }
    PlayVideoViewController* list() { return dynamic_cast<PlayVideoViewController*>(app.topScreen()); }
    // The file name of the take the name prompt is about.
    static std::string takeFile(const XViewController& recorder) {
        return recorder.recordingURL() ? fs::path(recorder.recordingURL()->path()).filename().string() : "";
    }
    // The camera starts filming and a notice's detail screen comes over it
    // `seconds` later; the camera's limit ends the take under the notice.
    void filmToTheLimitUnderANotice(XViewController& recorder, double seconds) {
        recorder.recordButton()->tap();
        app.runUntilIdle();
        auto picker = ImagePickerController::visiblePicker();
        ASSERT_NE(picker, nullptr);
        ASSERT_EQ(picker->startVideoCapture(), std::nullopt);
        app.advance(seconds);
        platform::ui::LocalNotification notice;
        notice.alertBody = "Welcome to the square";
        notice.userInfo = {
            {"kind", "geofence"}, {"image", "http://127.0.0.1:9/notice.png"}, {"url", "http://offers.example"}};
        app.appDelegate().didReceiveLocalNotification(app.application(), notice);
        app.runUntilIdle();
        ASSERT_EQ(app.topScreen()->className(), "NotificationDetailsViewController");
        app.advance(XViewController::kMaximumDuration);
        ASSERT_FALSE(picker->isCapturingVideo());
        // The name prompt waits for the recorder to be in front again.
        ASSERT_EQ(app.topScreen()->className(), "NotificationDetailsViewController");
        ASSERT_EQ(app.application().topAlert(), nullptr);
    }
    // The user closes the notice: the camera closes and the name is asked for.
    void closeNotice() {
        app.topScreen()->dismissViewController(false);
        app.runUntilIdle();
        ASSERT_NE(app.application().topAlert(), nullptr);
        ASSERT_EQ(app.application().topAlert()->title, "Enter Name");
    }
    // The recorder's list, opened as the user would after a launch.
    std::vector<std::string> listedAfterLaunch() {
        auto& recorder = openRecorder();
        recorder.openList();
        app.runUntilIdle();
        EXPECT_NE(list(), nullptr);
        return list() ? list()->listedNames() : std::vector<std::string>{};
    }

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
    // The take is stored as the camera hands it over; the camera's own file goes.
    ASSERT_TRUE(recorder.recordingURL().has_value());
    const std::string take = takeFile(recorder);
    EXPECT_EQ(take, media_screen::takeName(platform::currentDate()) + ".mov");
    EXPECT_EQ(recorder.recordingURL()->path(), (folder() / take).string());
    EXPECT_EQ(stored(), std::vector<std::string>{take});
    EXPECT_TRUE(fs::is_empty(app.home() / "tmp"));
    auto length = platform::media::probeDurationSeconds(folder() / take);
    ASSERT_TRUE(length.has_value());
    EXPECT_NEAR(*length, 20.0, 0.2);
    EXPECT_EQ(app.application().topAlert()->describe(),
              "\"Enter Name\" | \"  \" | [\"Retake\", \"Use Video\"] | fields \"\"");
    answer("clip");
    EXPECT_EQ(stored(), std::vector<std::string>{"clip.mov"});
    ASSERT_NE(list(), nullptr);
    EXPECT_EQ(list()->listedNames(), std::vector<std::string>{"clip.mov"});
}

// The camera's file is moved into MyFolder, made as the app's folders are
// (its owner's alone, under the common umask too), and the video is its
// owner's alone, under its default name and under the name the user types.
TEST_F(VideoRecorderScreens, ATakeIsMovedIntoAFolderOfTheOwnersAlone) {
    const mode_t umask = ::umask(022);
    auto& recorder = openRecorder();
    film(recorder, 1);
    ::umask(umask);
    ASSERT_TRUE(recorder.recordingURL().has_value());
    const fs::path take = recorder.recordingURL()->path();
    EXPECT_EQ(modeOf(folder()), 0700u);
    EXPECT_EQ(modeOf(take), 0600u);
    EXPECT_TRUE(fs::is_empty(app.home() / "tmp"));
    answer("clip");
    EXPECT_EQ(stored(), std::vector<std::string>{"clip.mov"});
    EXPECT_EQ(modeOf(folder() / "clip.mov"), 0600u);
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

// The camera's limit ends a take while a notice covers it, and the app ends
// before the user has named it: under the notice, with the name prompt still
// to come, or with the prompt up. The take was stored as the camera handed
// it over, so the next launch lists it under the moment it was taken; a
// second take of the same second is listed beside it.
TEST_F(VideoRecorderScreens, ATakeTheAppEndsOnBeforeItIsNamedIsListedNextLaunch) {
    auto* recorder = &openRecorder();
    filmToTheLimitUnderANotice(*recorder, 2);
    const std::string first = takeFile(*recorder);
    EXPECT_EQ(stored(), std::vector<std::string>{first});
    app.relaunch();
    EXPECT_EQ(listedAfterLaunch(), std::vector<std::string>{first});
    EXPECT_NEAR(platform::media::probeDurationSeconds(folder() / first).value_or(0), 20.0, 0.2);

    app.relaunch();
    recorder = &openRecorder();
    filmToTheLimitUnderANotice(*recorder, 1);
    closeNotice();
    const std::string second = takeFile(*recorder);
    EXPECT_NE(second, first);
    app.relaunch();
    auto listed = listedAfterLaunch();
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> both{first, second};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(listed, both);
}

// A take's default name (media_screen::takeName, which both recorders name
// their takes by): the moment it was taken, and " 2", " 3"... when takes of
// that name are there.
TEST_F(VideoRecorderScreens, ATakeOfASecondAlreadyTakenIsNamedBesideIt) {
    const double moment = 1433160000.0;
    const std::string base = "01.06.2015, 12:00:00";
    ASSERT_EQ(RecoderViewController::takeName(moment), base);
    for (int taken = 0; taken < 3; ++taken) {
        SCOPED_TRACE(taken);
        int left = taken;
        const std::string name =
            media_screen::takeName(moment, [&left](const std::string&) { return left-- > 0; });
        EXPECT_EQ(name, taken == 0 ? base : base + " " + std::to_string(taken + 1));
        EXPECT_TRUE(XViewController::isStorableName(name));
    }
}

// What the user answers the prompt that waited under the notice decides what
// becomes of the take stored meanwhile: a name renames it (a name asked again
// changes nothing first), Retake removes it.
TEST_F(VideoRecorderScreens, TheAnswerToAPromptThatWaitedUnderANoticeRenamesOrRemovesTheTake) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> answers;  // name typed, button
        std::vector<std::string> stored;
    };
    auto& recorder = openRecorder();
    for (const auto& c : std::vector<Case>{
             {"named", {{"holiday", "Use Video"}}, {"holiday.mov"}},
             {"asked again, then named", {{"a/b", "Use Video"}, {"holiday", "Use Video"}}, {"holiday.mov"}},
             {"retaken", {{"holiday", "Retake"}}, {}},
             {"asked again, then retaken", {{"..", "Use Video"}, {"", "Retake"}}, {}},
         }) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder());
        filmToTheLimitUnderANotice(recorder, 1);
        const std::string take = takeFile(recorder);
        ASSERT_EQ(stored(), std::vector<std::string>{take});
        closeNotice();
        for (const auto& [name, button] : c.answers) {
            EXPECT_EQ(stored(), std::vector<std::string>{take});
            answer(name, button);
        }
        EXPECT_EQ(stored(), c.stored);
        EXPECT_EQ(recorder.recordingURL(), std::nullopt);
        // Back to the recorder: the list closes, or the camera Retake opened.
        if (list()) list()->backButtonClicked();
        if (auto picker = ImagePickerController::visiblePicker()) picker->cancel();
        app.runUntilIdle();
        ASSERT_EQ(app.topScreen(), &recorder);
    }
}

TEST_F(VideoRecorderScreens, NamesThatLeaveTheFolderAreAskedAgainAndTheSameNameReplaces) {
    auto& recorder = openRecorder();
    film(recorder, 1);
    const std::string take = takeFile(recorder);
    for (const char* bad : {"../x", "a/b", ".", ".."}) {
        SCOPED_TRACE(bad);
        answer(bad);
        EXPECT_EQ(stored(), std::vector<std::string>{take});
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

// The name typed is the one the take is stored under already: the take stays
// as it is, whole, and is listed.
TEST_F(VideoRecorderScreens, ATakeNamedAsItIsStoredStaysWhole) {
    auto& recorder = openRecorder();
    film(recorder, 2);
    const std::string take = takeFile(recorder);
    ASSERT_EQ(stored(), std::vector<std::string>{take});
    answer(fs::path(take).stem().string());
    EXPECT_EQ(stored(), std::vector<std::string>{take});
    EXPECT_NEAR(platform::media::probeDurationSeconds(folder() / take).value_or(0), 2.0, 0.2);
    ASSERT_NE(list(), nullptr);
    EXPECT_EQ(list()->listedNames(), std::vector<std::string>{take});
}

TEST_F(VideoRecorderScreens, RetakeFilmsAgainAndAFailedStoreKeepsTheRecording) {
    auto& recorder = openRecorder();
    film(recorder, 1);
    EXPECT_EQ(stored(), std::vector<std::string>{takeFile(recorder)});
    answer("first", "Retake");
    EXPECT_TRUE(stored().empty());
    ASSERT_NE(ImagePickerController::visiblePicker(), nullptr);
    // MyFolder cannot be made, nor either folder where takes wait to be
    // stored: a file stands in the way of each. The take stays in the
    // camera's file, the user is told it is lost unless stored, and naming it
    // tries again.
    fs::remove_all(folder());
    writeFile(folder(), "in the way");
    writeFile(waiting(), "in the way");
    writeFile(scratchWaiting(), "in the way");
    ASSERT_EQ(ImagePickerController::visiblePicker()->film(1), std::nullopt);
    app.runUntilIdle();
    answer("second");
    ASSERT_NE(app.application().topAlert(), nullptr);
    EXPECT_EQ(app.application().topAlert()->describe(),
              "\"Error\" | \"The video could not be stored, nor kept to store later. Try again, or it is lost.\" | "
              "[\"OK\"]");
    ASSERT_TRUE(recorder.recordingURL().has_value());
    EXPECT_TRUE(fs::exists(recorder.recordingURL()->path()));
    app.application().topAlert()->tapButton("OK");
    fs::remove(folder());
    fs::remove(waiting());
    fs::remove(scratchWaiting());
    answer("second");
    EXPECT_EQ(stored(), std::vector<std::string>{"second.mov"});
}

// A film the videos folder does not take (MyFolder read-only, or impossible
// to make) is not lost: it waits out of the camera's file, under the name the
// user gave (its default name when the app ended with the prompt up), the user
// is told so, and once the folder takes it again the next launch lists it.
// Nothing is left in tmp, and a video made before the fault is found again,
// untouched: a take stored late takes a free name.
TEST_F(VideoRecorderScreens, AFilmTheFolderDoesNotTakeWaitsAndIsListedOnceItDoes) {
    struct Case {
        const char* what;
        bool readOnly;    // else a file stands where MyFolder goes
        const char* name;  // the name given; none: the app ends with the prompt up
    };
    for (const Case& c : {Case{"MyFolder read-only", true, "clip"}, Case{"MyFolder impossible to make", false, "clip"},
                          Case{"read-only, the app ended unnamed", true, nullptr}}) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder());
        std::vector<std::string> before;
        if (c.readOnly) {
            // A video made before the fault.
            platform::media::MovieSpec spec;
            spec.seconds = 2;
            fs::create_directories(folder());
            ASSERT_TRUE(platform::media::writeTestPatternMovie(folder() / "clip.mov", spec));
            before = {"clip.mov"};
        } else {
            writeFile(folder(), "in the way");
        }
        std::optional<ReadOnlyFolder> readOnly;
        if (c.readOnly) readOnly.emplace(folder());

        auto& recorder = openRecorder();
        film(recorder, 1);
        const std::string take = takeFile(recorder);
        EXPECT_EQ(stored(waiting()), std::vector<std::string>{take});
        EXPECT_TRUE(fs::is_empty(app.home() / "tmp")) << "the take is out of the camera's file";
        std::string listedName = take;
        if (c.name) {
            nameATakeThatIsKept(recorder, c.name);
            EXPECT_EQ(stored(waiting()), std::vector<std::string>{std::string(c.name) + ".mov"});
            listedName = c.name + std::string(c.readOnly ? " 2.mov" : ".mov");
        }

        // The next launch, the fault still there: the take waits on.
        app.relaunch();
        EXPECT_EQ(listedAfterLaunch(), before);
        EXPECT_EQ(stored(waiting()).size(), 1u);

        // The fault gone, the next launch lists it.
        readOnly.reset();
        if (!c.readOnly) fs::remove(folder());
        app.relaunch();
        auto expected = before;
        expected.push_back(listedName);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listedAfterLaunch(), expected);
        EXPECT_FALSE(fs::exists(waiting()));
        EXPECT_TRUE(fs::is_empty(app.home() / "tmp"));
        EXPECT_NEAR(platform::media::probeDurationSeconds(folder() / listedName).value_or(0), 1.0, 0.2);
        if (c.readOnly)
            EXPECT_NEAR(platform::media::probeDurationSeconds(folder() / "clip.mov").value_or(0), 2.0, 0.2);
        app.relaunch();
    }
}

// A film neither MyFolder nor Library takes (both read-only) is not stranded
// in the camera's file: it waits beside the camera's files in tmp, under the
// name the user gave (its default name when the app ended with the prompt
// up), the user is told it is kept, and a launch finds it there: it moves to
// Library once Library takes it, and is listed once MyFolder does.
TEST_F(VideoRecorderScreens, AFilmNeitherMyFolderNorLibraryTakesWaitsInTmpAndIsListedOnceItCanBe) {
    // Library read-only (nothing made or renamed in it) from launch to launch.
    struct LibraryReadOnly {
        LibraryReadOnly() { platform::StorageFaults::set(platform::StorageFault::ReadOnlyFolder, "Library/*"); }
        ~LibraryReadOnly() { platform::StorageFaults::clear(); }
    };
    for (const char* name : {"clip", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(name ? "named" : "the app ended unnamed");
        fs::remove_all(folder());
        fs::remove_all(waiting());
        std::optional<ReadOnlyFolder> videosReadOnly(std::in_place, folder());
        std::optional<LibraryReadOnly> libraryReadOnly(std::in_place);

        auto& recorder = openRecorder();
        film(recorder, 1);
        const std::string take = takeFile(recorder);
        EXPECT_EQ(stored(scratchWaiting()), std::vector<std::string>{take});
        std::string listed = take;
        if (name) {
            nameATakeThatIsKept(recorder, name);
            listed = std::string(name) + ".mov";
            EXPECT_EQ(stored(scratchWaiting()), std::vector<std::string>{listed});
        }
        const std::string bytes = readFileOrEmpty(scratchWaiting() / listed);

        // The next launch, both folders still read-only: the take waits on in tmp.
        app.relaunch();
        EXPECT_EQ(listedAfterLaunch(), std::vector<std::string>{});
        EXPECT_EQ(stored(scratchWaiting()), std::vector<std::string>{listed});

        // Library takes it again: the launch moves the take there, out of tmp.
        libraryReadOnly.reset();
        app.relaunch();
        EXPECT_EQ(stored(waiting()), std::vector<std::string>{listed});
        EXPECT_FALSE(fs::exists(scratchWaiting()));

        // MyFolder takes it again: the launch lists it, whole.
        videosReadOnly.reset();
        app.relaunch();
        EXPECT_EQ(listedAfterLaunch(), std::vector<std::string>{listed});
        EXPECT_EQ(readFileOrEmpty(folder() / listed), bytes);
        EXPECT_FALSE(fs::exists(waiting()));
        EXPECT_TRUE(fs::is_empty(app.home() / "tmp"));
        app.relaunch();
    }
}

// With no room on the device above the reserve a take leaves, the camera does
// not open (nor does Retake open it): the user is told, and the recorder stays
// as it was. With room, it opens.
TEST_F(VideoRecorderScreens, WithNoRoomTheCameraDoesNotFilmAndSaysSo) {
    const double reserve = platform::standardSetting(platform::media::kRecorderFreeSpaceReserveKey);
    auto& recorder = openRecorder();
    auto& storage = platform::DeviceStorage::current();
    const std::string noRoom = "\"Camera\" | \"There is no room left on the device to record a video.\" | [\"OK\"]";
    for (const double free : {0.0, reserve}) {
        SCOPED_TRACE(free);
        storage.setFreeBytes(free);
        recorder.recordButton()->tap();
        app.runUntilIdle();
        ASSERT_NE(app.application().topAlert(), nullptr);
        EXPECT_EQ(app.application().topAlert()->describe(), noRoom);
        EXPECT_EQ(ImagePickerController::visiblePicker(), nullptr);
        app.application().topAlert()->tapButton("OK");
        app.runUntilIdle();
        EXPECT_EQ(app.topScreen(), &recorder);
    }
    storage.setFreeBytes(reserve + 1e6);
    film(recorder, 1);
    ASSERT_EQ(stored().size(), 1u);
    // The room is gone by the time the user retakes: the take goes, and the camera stays shut.
    storage.setFreeBytes(0);
    answer("first", "Retake");
    ASSERT_NE(app.application().topAlert(), nullptr);
    EXPECT_EQ(app.application().topAlert()->describe(), noRoom);
    EXPECT_EQ(ImagePickerController::visiblePicker(), nullptr);
    EXPECT_TRUE(stored().empty());
    storage.setFreeBytes(std::nullopt);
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
