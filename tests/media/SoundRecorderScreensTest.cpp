// The sound recorder screen and the recordings list: frames per device, the
// two states of the recorder, take names, the elapsed time, and the list's
// rows, durations, progress, player buttons, deletion and mail.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include <gtest/gtest.h>

#include "app/MainViewController.h"
#include "media/RecoderViewController.h"
#include "media/RecordListViewController.h"
#include "platform/core/NumberSettings.h"
#include "platform/core/Sandbox.h"
#include "platform/media/AudioRecorder.h"
#include "platform/media/Microphone.h"
#include "platform/media/MovieFiles.h"
#include "platform/services/Device.h"
#include "platform/services/DeviceStorage.h"
#include "platform/text/Locale.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Composer.h"
#include "platform/ui/MailComposer.h"
#include "platform/ui/ScreenDump.h"
#include "support/FileSizeLimit.h"
#include "support/MediaFiles.h"
#include "support/ReadOnlyFolder.h"
#include "support/TempFiles.h"
#include "support/TestApp.h"

using namespace platform::ui;

namespace tovimar::test {
namespace {

class SoundRecorderScreens : public ::testing::Test {
protected:
    fs::path folder() { return app.home() / "Documents" / "Recordings"; }
    // The recordings folder, empty: each case of a table starts from nothing.
    void emptyFolder() {
        fs::remove_all(folder());
        fs::create_directories(folder());
    }
    RecoderViewController& openRecorder() {
        app.navigate("record:");
        auto* recorder = dynamic_cast<RecoderViewController*>(app.topScreen());
        EXPECT_NE(recorder, nullptr);
        return *recorder;
    }
    // The recorder's List tapped: the list in front, or none.
    RecordListViewController* listOf(RecoderViewController& recorder) {
        recorder.listButton()->tap();
        app.runUntilIdle();
        return dynamic_cast<RecordListViewController*>(app.topScreen());
    }
    RecordListViewController& openList() {
        auto list = std::make_shared<RecordListViewController>(RecordListViewController::Launch{.appName = "Sounds"});
        app.mainScreen().presentViewController(list, false);
        app.runUntilIdle();
        return *list;
    }
    void silent(const std::string& name, double seconds) { ASSERT_TRUE(writeSilentCaf(folder() / name, seconds)); }
    // Opens the recorder and starts a take of a tone.
    void startATake() {
        platform::media::Microphone::current().hearTone(440);
        openRecorder().startButton()->tap();
    }
    // A child process of this app records a take for `seconds` and is killed
    // with SIGKILL; true once it was.
    bool recordInAChildThatIsKilled(double seconds) {
        int done[2];
        if (::pipe(done) != 0) return false;
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(done[0]);
            startATake();
            app.advance(seconds);
            char byte = 1;
            if (::write(done[1], &byte, 1) != 1) std::_Exit(3);
            for (;;) ::pause();
        }
        ::close(done[1]);
        pollfd ready{done[0], POLLIN, 0};
        char byte = 0;
        bool recorded = ::poll(&ready, 1, 60'000) == 1 && ::read(done[0], &byte, 1) == 1;
        ::close(done[0]);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        return recorded && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
    std::string detail(RecordListViewController& list, int row) {
        auto cell = list.table()->cellForRowAtIndexPath(IndexPath{0, row});
        return cell ? cell->detailTextLabel()->text : "(off screen)";
    }
    std::vector<std::string> names(RecordListViewController& list) {
        std::vector<std::string> out;
        for (const auto& r : list.listedRecordings()) out.push_back(r->name().value_or(""));
        return out;
    }

    TestApp app;
};

TEST(SoundRecorderFrames, TheLayoutFollowsTheDevice) {
    struct Case {
        std::string device;
        Rect root, picture, label, start;
    };
    const Case cases[] = {
        {"iphone4", Rect(0, 0, 320, 480), Rect(75, 90, 160, 160), Rect(50, 200, 200, 200), Rect(30, 400, 118, 37)},
        {"iphone5", Rect(0, 0, 320, 568), Rect(75, 90, 160, 160), Rect(50, 250, 200, 200), Rect(30, 488, 118, 37)},
        {"iphone6", Rect(0, 0, 375, 667), Rect(75, 90, 220, 220), Rect(50, 300, 270, 270), Rect(30, 587, 118, 37)},
        {"iphone6plus", Rect(0, 0, 414, 736), Rect(75, 90, 260, 260), Rect(60, 300, 295, 295), Rect(30, 656, 118, 37)},
        {"ipad", Rect(0, 0, 768, 1024), Rect(302, 300, 130, 130), Rect(258, 550, 250, 250), Rect(205, 900, 118, 40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        TestAppOptions options;
        options.device = c.device;
        TestApp app(options);
        auto recorder = std::make_shared<RecoderViewController>(RecoderViewController::Launch{});
        auto root = recorder->view();
        EXPECT_EQ(root->frame(), c.root);
        EXPECT_EQ(recorder->picture()->frame(), c.picture);
        EXPECT_EQ(recorder->elapsedTimeLabel()->frame(), c.label);
        EXPECT_EQ(recorder->startButton()->frame(), c.start);
    }
}

TEST_F(SoundRecorderScreens, StartAndStopMoveBetweenTheTwoStatesAndStoreATake) {
    platform::media::Microphone::current().hearTone(440);
    app.mainScreen().setM_pAppName("Sounds");
    auto& recorder = openRecorder();
    EXPECT_FALSE(recorder.stopButton()->enabled());
    recorder.startButton()->tap();
    EXPECT_FALSE(recorder.startButton()->enabled() || recorder.listButton()->enabled() ||
                 recorder.backButton()->enabled());
    EXPECT_TRUE(recorder.stopButton()->enabled());
    // Back and List do nothing while a take runs.
    EXPECT_FALSE(recorder.backButton()->tap());
    EXPECT_FALSE(recorder.listButton()->tap());
    app.advance(0.9);
    EXPECT_EQ(recorder.elapsedTimeLabel()->text, "00:00");
    app.advance(0.2);
    EXPECT_EQ(recorder.elapsedTimeLabel()->text, "00:01");
    app.advance(1.0);
    recorder.stopButton()->tap();
    EXPECT_EQ(recorder.elapsedTimeLabel()->text, "00:00");
    EXPECT_TRUE(recorder.startButton()->enabled() && recorder.listButton()->enabled());
    const std::string stored = recorder.lastTake()->name().value_or("") + ".CAF";
    EXPECT_TRUE(fs::exists(folder() / stored));
    EXPECT_FALSE(fs::exists(folder() / (recorder.lastTake()->name().value_or("") + "_temp.CAF")));

    // Two takes started in the same second: the later is kept beside the earlier.
    recorder.startButton()->tap();
    recorder.stopButton()->tap();
    const std::string earlier = recorder.lastTake()->name().value_or("");
    recorder.startButton()->tap();
    recorder.stopButton()->tap();
    EXPECT_EQ(recorder.lastTake()->name(), earlier + " 2");
    EXPECT_TRUE(fs::exists(folder() / (earlier + ".CAF")));
    EXPECT_TRUE(fs::exists(folder() / (earlier + " 2.CAF")));

    auto* list = listOf(recorder);
    ASSERT_NE(list, nullptr);
    // Titled with the recorder's title, the app's name.
    EXPECT_NE(dumpView(*list->view()).find("\"Sounds\""), std::string::npos);
    EXPECT_EQ(list->listedRecordings().size(), 3u);
}

// A new take never takes the name, nor so the files, of a recording in the
// folder: one stored (in any case of its extension, as the list shows it) or
// one a take cut short left ("..._temp", listed as a recording of its own).
// Started in the same second as such a one, it is named beside it, and what
// was there stays as it was.
TEST_F(SoundRecorderScreens, ANewTakeNeverTakesTheNameOfARecordingThereStoredOrLeftByATakeCutShort) {
    struct Case {
        const char* what;
        std::vector<std::string> there;  // files named after the moment: "" stands for the moment
        const char* named;               // what the new take is named after the moment
    };
    const Case cases[] = {
        {"a take cut short", {"_temp.CAF"}, " 2"},
        {"a take cut short, its extension in lower case", {"_temp.caf"}, " 2"},
        {"a stored recording, its extension in lower case", {".caf"}, " 2"},
        {"a stored one, and a take cut short beside it", {".CAF", " 2_temp.CAF"}, " 3"},
    };
    platform::media::Microphone::current().hearTone(440);
    auto& recorder = openRecorder();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        emptyFolder();
        const std::string moment = platform::formatDate(platform::currentDate(), platform::DateStyle::Medium,
                                                        platform::DateStyle::Medium, "de-DE");
        std::map<std::string, std::string> before;
        for (std::size_t i = 0; i < c.there.size(); ++i) {
            const std::string file = moment + c.there[i];
            silent(file, 2.0 + static_cast<double>(i));
            before[file] = readFileOrEmpty(folder() / file);
        }
        recorder.startButton()->tap();
        app.advance(1.2);
        recorder.stopButton()->tap();
        EXPECT_EQ(recorder.lastTake()->name(), moment + c.named);
        for (const auto& [file, bytes] : before) {
            const std::string now = readFileOrEmpty(folder() / file);
            EXPECT_TRUE(now == bytes) << file << " holds " << now.size() << " bytes, not its " << bytes.size();
        }
        const fs::path take = folder() / (moment + c.named + ".CAF");
        EXPECT_NEAR(platform::media::probeDurationSeconds(take).value_or(0), 1.2, 0.15);
        auto* list = listOf(recorder);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->listedRecordings().size(), c.there.size() + 1);
        list->dismissViewController(false);
        app.runUntilIdle();
    }
}

TEST(SoundRecorderTexts, TakesAreNamedInGermanAndTheElapsedTimeShowsMinutesOfTheHour) {
    TestApp app;
    platform::Device::current().setTimeZone("UTC");
    EXPECT_EQ(RecoderViewController::takeName(1433160000.0), "01.06.2015, 12:00:00");
    platform::Device::current().setTimeZone("Europe/Berlin");
    EXPECT_EQ(RecoderViewController::takeName(1433160000.0), "01.06.2015, 14:00:00");
    EXPECT_EQ(RecoderViewController::elapsedText(0.9), "00:00");
    EXPECT_EQ(RecoderViewController::elapsedText(3725.7), "02:05");
    EXPECT_EQ(RecordListViewController::durationText(3725), "01:02:05");
    EXPECT_EQ(RecordListViewController::durationText(59), "00:00:59");
    EXPECT_EQ(RecordListViewController::progressText(65.5, "00:01:30"), "00:01:06 / 00:01:30");
    EXPECT_EQ(RecordListViewController::progressText(65.4, "00:01:30"), "00:01:05 / 00:01:30");
}

// A take that ends by itself (its size cap, the device's room, a write that
// fails): its clock stops where it ended and stays until the user has read
// why, the controls are idle, the take is stored, and an alert says why. The
// next appearance and the next take start at 00:00.
TEST_F(SoundRecorderScreens, ATakeThatEndsByItselfStopsItsClockSaysWhyAndIsKept) {
    struct Case {
        const char* name;
        const char* setting;  // set to `value` for the take, when not null
        const char* value;
        rlim_t fileLimit;   // the most a file may grow to, when above 0
        double deviceFree;  // the device's free storage, when above 0
        const char* clock;
        const char* message;
    };
    // An IMA take grows by 46,856 bytes a second.
    const Case cases[] = {
        {"its size cap", platform::media::kRecorderMaxTakeBytesKey, "1000000", 0, 0, "00:21",
         "The recording stopped at 00:00:21: it reached the largest size a recording may have. "
         "What was recorded is kept in the list."},
        {"the device's room (a megabyte above the reserve)", nullptr, nullptr, 0,
         platform::standardSetting(platform::media::kRecorderFreeSpaceReserveKey) + 1e6, "00:21",
         "The recording stopped at 00:00:21: there is no room left on the device. "
         "What was recorded is kept in the list."},
        {"a write that fails", nullptr, nullptr, 1000000, 0, "00:21",
         "The recording stopped at 00:00:21: it could not be written. What was recorded is kept in the list."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.setting) app.settings().set(c.setting, c.value);
        if (c.deviceFree > 0) platform::DeviceStorage::current().setFreeBytes(c.deviceFree);
        startATake();
        auto& recorder = *dynamic_cast<RecoderViewController*>(app.topScreen());
        {
            std::optional<FileSizeLimit> limit;
            if (c.fileLimit > 0) limit.emplace(c.fileLimit);
            app.advance(40);
        }
        EXPECT_FALSE(recorder.isRecording());
        EXPECT_EQ(recorder.elapsedTimeLabel()->text, c.clock) << "the clock stopped where the take ended";
        EXPECT_TRUE(recorder.startButton()->enabled() && recorder.listButton()->enabled() &&
                    recorder.backButton()->enabled());
        EXPECT_FALSE(recorder.stopButton()->enabled());
        ASSERT_TRUE(app.topAlert());
        EXPECT_EQ(app.topAlert()->title, "Recording stopped");
        EXPECT_EQ(app.topAlert()->message, c.message);
        const fs::path stored = folder() / (recorder.lastTake()->name().value_or("") + ".CAF");
        EXPECT_TRUE(fs::is_regular_file(stored));
        EXPECT_FALSE(fs::exists(recorder.lastTake()->tempFilePath()));
        EXPECT_EQ(recorder.lastTake()->durationInSeconds(), std::string(c.clock) == "00:21" ? 21u : 0u);
        app.advance(10);
        EXPECT_EQ(recorder.elapsedTimeLabel()->text, c.clock) << "and stays there";
        app.topAlert()->tapButton("OK");
        app.runUntilIdle();
        EXPECT_EQ(recorder.elapsedTimeLabel()->text, c.clock);
        if (c.setting) app.settings().unset(c.setting);
        platform::DeviceStorage::current().setFreeBytes(std::nullopt);

        // Read: the screen's next appearance (back from the list) shows
        // nought again, as after a stop.
        auto* list = listOf(recorder);
        ASSERT_NE(list, nullptr);
        list->backButtonClicked();
        app.runUntilIdle();
        ASSERT_EQ(app.topScreen(), &recorder);
        EXPECT_EQ(recorder.elapsedTimeLabel()->text, "00:00");

        // The next take starts from nought and ends with Stop.
        recorder.startButton()->tap();
        EXPECT_EQ(recorder.elapsedTimeLabel()->text, "00:00");
        app.advance(2.5);
        EXPECT_EQ(recorder.elapsedTimeLabel()->text, "00:02");
        recorder.stopButton()->tap();
        EXPECT_FALSE(app.topAlert());
        recorder.backButton()->tap();
        app.runUntilIdle();
    }
}

// A take that cannot start (nothing free on the device, too little above the
// reserve for its first step, the recordings folder read-only) does not: the
// clock stays at nought, the controls stay idle, an alert says why at once,
// and nothing is listed. With room again, Start records.
TEST_F(SoundRecorderScreens, ATakeThatCannotStartDoesNotAndSaysWhyAtOnce) {
    struct Case {
        const char* name;
        double deviceFree;  // the device's free storage, when 0 or above
        bool readOnly;      // the recordings folder cannot be written in
        const char* message;
    };
    const Case cases[] = {
        {"nothing free", 0, false, "The recording could not start: there is no room left on the device."},
        {"16 KB free", 16384, false, "The recording could not start: there is no room left on the device."},
        {"the folder read-only", -1, true, "The recording could not start: its file could not be made."},
    };
    platform::media::Microphone::current().hearTone(440);
    auto& recorder = openRecorder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::optional<ReadOnlyFolder> readOnly;
            if (c.readOnly) readOnly.emplace(folder());
            if (c.deviceFree >= 0) platform::DeviceStorage::current().setFreeBytes(c.deviceFree);
            recorder.startButton()->tap();
            ASSERT_TRUE(app.topAlert()) << "the user is told at once";
            EXPECT_EQ(app.topAlert()->title, "Recording not started");
            EXPECT_EQ(app.topAlert()->message, c.message);
            app.advance(120);
            EXPECT_FALSE(recorder.isRecording());
            EXPECT_EQ(recorder.elapsedTimeLabel()->text, "00:00");
            EXPECT_TRUE(recorder.startButton()->enabled() && recorder.listButton()->enabled() &&
                        recorder.backButton()->enabled());
            EXPECT_FALSE(recorder.stopButton()->enabled());
            EXPECT_EQ(recorder.lastTake(), nullptr);
            app.topAlert()->tapButton("OK");
            app.runUntilIdle();
            platform::DeviceStorage::current().setFreeBytes(std::nullopt);
        }
        EXPECT_TRUE(fs::is_empty(folder()));
        auto* list = listOf(recorder);
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->listedRecordings().empty()) << "no empty take is listed";
        list->backButtonClicked();
        app.runUntilIdle();
        ASSERT_EQ(app.topScreen(), &recorder);
    }
    recorder.startButton()->tap();
    EXPECT_FALSE(app.topAlert());
    app.advance(2.5);
    EXPECT_EQ(recorder.elapsedTimeLabel()->text, "00:02");
    recorder.stopButton()->tap();
    EXPECT_EQ(recorder.lastTake()->durationInSeconds(), 2u);
}

// A take that ends by itself and then cannot be stored (a folder stands where
// its file goes) says that what was recorded could not be kept.
TEST_F(SoundRecorderScreens, ATakeThatEndsByItselfAndCannotBeStoredSaysSo) {
    app.settings().set(platform::media::kRecorderMaxTakeBytesKey, "1000000");
    startATake();
    auto& recorder = *dynamic_cast<RecoderViewController*>(app.topScreen());
    const fs::path stored = folder() / (recorder.lastTake()->name().value_or("") + ".CAF");
    fs::create_directories(stored);
    app.advance(40);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.elapsedTimeLabel()->text, "00:21");
    ASSERT_TRUE(app.topAlert());
    EXPECT_EQ(app.topAlert()->message,
              "The recording stopped at 00:00:21: it reached the largest size a recording may have. "
              "What was recorded could not be kept.");
    EXPECT_TRUE(fs::is_directory(stored));
}

TEST_F(SoundRecorderScreens, TheListShowsCafFilesLastFirstWithTheirDurations) {
    fs::create_directories(folder());
    silent("a.caf", 1);
    silent("b.CAF", 3725);
    silent("d_temp.CAF", 59.9);
    writeFile(folder() / "c.mp3", "not listed");
    auto& list = openList();
    EXPECT_EQ(names(list), (std::vector<std::string>{"d_temp", "b", "a"}));
    EXPECT_EQ(detail(list, 0), "00:00:59");
    EXPECT_EQ(detail(list, 1), "01:02:05");
    EXPECT_EQ(detail(list, 2), "00:00:01");
    auto cell = list.table()->cellForRowAtIndexPath(IndexPath{0, 1});
    EXPECT_EQ(cell->reuseIdentifier(), "newCell01");
    EXPECT_NE(cell->contentView()->viewWithTag(100), nullptr);
}

// The take just made is the list's first row, and the one the user deletes
// when deleting it, whatever the name of a recording made before it: one of
// another day, month or year (the names begin with the day), or one of a
// later moment of the same day (the device's clock set back since, or a take
// kept from a run that started at the same moment).
TEST_F(SoundRecorderScreens, TheTakeJustMadeIsFirstAndDeletedWhateverTheNamesOfTheOlderOnes) {
    struct Case {
        const char* what;
        const char* older;  // a recording there before, an hour old
    };
    const Case cases[] = {
        {"of the last day of the month before", "31.05.2015, 18:00:00"},
        {"of the year before", "31.12.2014, 23:59:59"},
        {"of a later moment of the same day", "01.06.2015, 23:00:00"},
    };
    platform::media::Microphone::current().hearTone(440);
    auto& recorder = openRecorder();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        emptyFolder();
        const fs::path older = folder() / (std::string(c.older) + ".CAF");
        silent(older.filename().string(), 3);
        fs::last_write_time(older, fs::file_time_type::clock::now() - std::chrono::hours(1));
        const std::string kept = readFileOrEmpty(older);
        recorder.startButton()->tap();
        app.advance(1.2);
        recorder.stopButton()->tap();
        const std::string take = recorder.lastTake()->name().value_or("");
        auto* list = listOf(recorder);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(names(*list), (std::vector<std::string>{take, c.older}));
        ASSERT_TRUE(list->table()->swipeToDelete(IndexPath{0, 0}));
        ASSERT_TRUE(list->table()->tapDeleteConfirmation());
        ASSERT_NE(app.topAlert(), nullptr);
        app.topAlert()->tapButton("Yes");
        EXPECT_FALSE(fs::exists(folder() / (take + ".CAF")));
        EXPECT_TRUE(readFileOrEmpty(older) == kept) << "the older recording is kept as it was";
        list->dismissViewController(false);
        app.runUntilIdle();
    }
}

TEST_F(SoundRecorderScreens, ATakeUnderWayIsNeverListedOnlyTheStoredTake) {
    fs::create_directories(folder());
    silent("d_temp.CAF", 2);  // a leftover of an earlier run is listed as it stands
    auto take = CCRecording::initWithName("now", std::string());
    take->startRecording();
    app.advance(2);
    ASSERT_TRUE(fs::exists(folder() / "now_temp.CAF"));
    auto& list = openList();
    EXPECT_EQ(names(list), (std::vector<std::string>{"d_temp"}));
    // Appearing again lists the folder again: still not the take under way.
    list.viewWillAppear(false);
    EXPECT_EQ(names(list), (std::vector<std::string>{"d_temp"}));

    take->stopRecording();
    take->saveFile();
    list.updateRecordings();
    EXPECT_EQ(names(list), (std::vector<std::string>{"now", "d_temp"}));
    EXPECT_EQ(detail(list, 0), "00:00:02");
}

TEST_F(SoundRecorderScreens, PreviousAndNextStepThroughTheRowsWithoutWrapping) {
    fs::create_directories(folder());
    for (const char* n : {"a.CAF", "b.CAF", "c.CAF"}) silent(n, 1);
    auto& list = openList();
    auto selected = [&] {
        auto p = list.table()->indexPathForSelectedRow();
        return p ? p->row : -1;
    };
    list.nextButton()->tap();
    EXPECT_EQ(selected(), 0);
    list.previousEntryWithButton();
    EXPECT_EQ(selected(), 0);
    list.table()->selectRowAtIndexPath(std::nullopt, false);
    list.previousButton()->tap();
    EXPECT_EQ(selected(), 2);
    list.nextEntryWithButton();
    EXPECT_EQ(selected(), 2);
}

TEST_F(SoundRecorderScreens, PlayShowsProgressOnThePlayingRowAndNextPausesIt) {
    fs::create_directories(folder());
    silent("a.CAF", 2);
    silent("b.CAF", 90);
    auto& list = openList();  // rows: b, a
    list.playStopButton()->tap();
    EXPECT_EQ(list.playButtonImage(), "stop.png");
    EXPECT_FALSE(list.table()->indexPathForSelectedRow().has_value());  // row 0 plays without being selected
    app.advance(65.2);
    EXPECT_EQ(detail(list, 0), "00:01:05 / 00:01:30");
    // A reload while it plays: the row still shows its progress.
    list.updateRecordings();
    app.advance(1.0);
    EXPECT_EQ(detail(list, 0), "00:01:06 / 00:01:30");
    list.nextButton()->tap();
    EXPECT_EQ(list.playButtonImage(), "ply.png");
    EXPECT_FALSE(list.playRequested());
    EXPECT_EQ(list.table()->indexPathForSelectedRow()->row, 0);
    EXPECT_EQ(detail(list, 0), "00:01:30");
    // Play again: the selected row from its start; at its end the button shows play.
    list.playStopButton()->tap();
    app.advance(0.5);
    EXPECT_EQ(detail(list, 0), "00:00:00 / 00:01:30");
}

TEST_F(SoundRecorderScreens, AnEndedRecordingResetsThePlayButton) {
    fs::create_directories(folder());
    silent("a.CAF", 2);
    auto& list = openList();
    list.playStopButton()->tap();
    app.advance(2.5);
    EXPECT_EQ(list.playButtonImage(), "ply.png");
    EXPECT_TRUE(list.playRequested());
    EXPECT_EQ(detail(list, 0), "00:00:02");
}

TEST_F(SoundRecorderScreens, ARecordingThatCannotBeDecodedLeavesTheListIdle) {
    fs::create_directories(folder());
    silent("whole.CAF", 2);
    const std::string whole = readFileOrEmpty(folder() / "whole.CAF");
    fs::remove(folder() / "whole.CAF");
    // Empty, text, and a file cut off before its sound begins.
    const std::pair<std::string, std::string> files[] = {
        {"empty", ""}, {"notes", "Not a recording.\n"}, {"cut", whole.substr(0, whole.find("data"))}};
    auto& list = openList();
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        writeFile(folder() / (name + ".CAF"), bytes);
        list.updateRecordings();
        list.playStopButton()->tap();
        EXPECT_EQ(list.playButtonImage(), "ply.png");
        EXPECT_FALSE(list.playRequested());
        app.advance(3);
        EXPECT_EQ(detail(list, 0), "00:00:00");  // no progress, ever
        fs::remove(folder() / (name + ".CAF"));
    }
}

// What the end of a run leaves of a take under way: the app ended (its
// objects destroyed) or the process killed outright. The next run lists the
// take with its length, and it plays what was recorded.
TEST_F(SoundRecorderScreens, ATakeCutByTheRunsEndIsListedWithItsLengthAndPlays) {
    for (bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed" : "ended");
        app.relaunch();
        fs::remove_all(folder());
        if (killed) {
            ASSERT_TRUE(recordInAChildThatIsKilled(3.5));
        } else {
            startATake();
            app.advance(3.5);
        }
        app.relaunch();
        auto& list = openList();
        ASSERT_EQ(list.listedRecordings().size(), 1u);
        const std::string name = list.listedRecordings()[0]->name().value_or("");
        EXPECT_EQ(name, platform::formatDate(platform::currentDate(), platform::DateStyle::Medium,
                                             platform::DateStyle::Medium, "de-DE") +
                            "_temp");
        EXPECT_EQ(detail(list, 0), "00:00:03");
        list.playStopButton()->tap();
        ASSERT_TRUE(list.listedRecordings()[0]->player());
        // All that was recorded, a tenth of a second short at most.
        EXPECT_GE(list.listedRecordings()[0]->player()->duration(), 3.39);
        EXPECT_LE(list.listedRecordings()[0]->player()->duration(), 3.51);
        app.advance(2.2);
        EXPECT_EQ(detail(list, 0), "00:00:02 / 00:00:03");
        app.advance(1.5);
        // Played to its end: the button shows play again, no decoding error came.
        EXPECT_EQ(list.playButtonImage(), "ply.png");
        EXPECT_TRUE(list.playRequested());
    }
}

// A take cut before its first sound was written leaves a file of no sound
// (none at all, or the header alone, when the run ended): it is not offered.
// A stored recording is listed whatever it holds.
TEST_F(SoundRecorderScreens, ALeftoverTakeWithNothingInItIsNotOffered) {
    fs::create_directories(folder());
    silent("a_temp.CAF", 1);
    writeFile(folder() / "empty_temp.CAF", "");
    {
        auto take = platform::media::AudioRecorder::create(platform::Url::fileUrl((folder() / "b.CAF").string()),
                                                           CCRecording::recordSettings());
        ASSERT_TRUE(take && take->record());
        writeFile(folder() / "killed_temp.CAF", readFileOrEmpty(folder() / "b.CAF"));
        take->stop();
        fs::copy_file(folder() / "b.CAF", folder() / "ended_temp.CAF");
    }
    writeFile(folder() / "c.CAF", "");
    auto& list = openList();
    EXPECT_EQ(names(list), (std::vector<std::string>{"c", "b", "a_temp"}));
}

TEST_F(SoundRecorderScreens, DeletionAsksFirstAndMailAttachesTheFile) {
    fs::create_directories(folder());
    silent("a.CAF", 1);
    silent("b.CAF", 1);
    auto& list = openList();  // rows: b, a
    ASSERT_TRUE(list.table()->swipeToDelete(IndexPath{0, 1}));
    ASSERT_TRUE(list.table()->tapDeleteConfirmation());
    ASSERT_NE(app.topAlert(), nullptr);
    EXPECT_EQ(app.topAlert()->describe(),
              "\"Confimation\" | \"Do you really want to delete the file\" | [\"No\", \"Yes\"]");
    app.topAlert()->tapButton("No");
    EXPECT_TRUE(fs::exists(folder() / "a.CAF"));
    list.table()->swipeToDelete(IndexPath{0, 1});
    list.table()->tapDeleteConfirmation();
    app.topAlert()->tapButton("Yes");
    EXPECT_FALSE(fs::exists(folder() / "a.CAF"));
    EXPECT_EQ(names(list), std::vector<std::string>{"b"});

    auto* mail =
        dynamic_cast<Button*>(list.table()->cellForRowAtIndexPath(IndexPath{0, 0})->contentView()->viewWithTag(99));
    ASSERT_NE(mail, nullptr);
    ComposeAccounts::current().mail = false;
    mail->tap();
    ASSERT_NE(app.topAlert(), nullptr);
    EXPECT_EQ(app.topAlert()->describe(), "\"error\" | \"No mail account setup on device\" | [\"Cancel\"]");
    app.topAlert()->tapButton("Cancel");
    EXPECT_TRUE(fs::exists(folder() / "b.CAF"));
    ComposeAccounts::current().mail = true;
    mail->tap();
    app.runUntilIdle();
    auto* composer = dynamic_cast<MailComposer*>(app.topScreen());
    ASSERT_NE(composer, nullptr);
    ASSERT_EQ(composer->attachments().size(), 1u);
    EXPECT_EQ(composer->attachments()[0].fileName, "b.caf");
    EXPECT_EQ(composer->attachments()[0].mimeType, "audio/caf");
    EXPECT_EQ(composer->attachments()[0].data.substr(0, 4), "caff");
    EXPECT_EQ(composer->messageBody(), "Please take a moment to listen to my new");
    EXPECT_EQ(mail->backgroundImage(ControlState::Highlighted)->name, "open-mailBox.png");
    composer->finish(ComposeAnswer::Send);
    app.runUntilIdle();
    EXPECT_EQ(app.topScreen(), &list);
}

}  // namespace
}  // namespace tovimar::test
