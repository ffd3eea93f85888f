// One sound recording: a take from the microphone stored as a CAF file of IMA
// ADPCM, its durations, playback with its delegate's reports, and sound that
// cannot be decoded.

#include <filesystem>
#include <set>

extern "C" {
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include "media/CCRecording.h"
#include "platform/core/Sandbox.h"
#include "platform/media/AudioRecorder.h"
#include "platform/media/MediaInput.h"
#include "platform/media/Microphone.h"
#include "platform/services/DeviceStorage.h"
#include "support/MediaFiles.h"
#include "support/ReadOnlyFolder.h"
#include "support/ScratchEnvironment.h"

namespace tovimar::test {
namespace {

namespace fs = std::filesystem;

// What a delegate heard, in order; whether it answers stoppedPlaying is chosen.
class Heard : public CCRecordingDelegate {
public:
    // Only stoppedPlaying's answer can be chosen; every other answers* method returns true.
    explicit Heard(bool stopped = true) : answersStopped(stopped) {}
    bool answersStopped;
    // Each report is kept as a short text in arrival order, so a test compares the whole sequence
    // at once.
    std::vector<std::string> events;
    bool answersStatedPlaying() const override { return true; }
    bool answersStoppedPlaying() const override { return answersStopped; }
    bool answersCurrentTime() const override { return true; }
    bool answersStoppedRecording() const override { return true; }
    void statedPlaying() override { events.push_back("started"); }
    // The end's code is recorded as a number, so tests compare it with an AudioRecorderEnd value
    // cast to int.
    void stoppedRecording(const platform::ui::Error& why) override {
        events.push_back("ended " + std::to_string(why.code));
    }
    void stoppedPlaying(bool stopped) override { events.push_back(stopped ? "stopped" : "failed"); }
    // The time is truncated to whole seconds: 1.7 is recorded as "at 1".
    void currentTime(double seconds) override { events.push_back("at " + std::to_string(static_cast<int>(seconds))); }
};

class CCRecordingTest : public ::testing::Test {
protected:
    // The recorder screen's command makes the folder before any take.
    void SetUp() override { fs::create_directories(folder()); }
    // The folder lies under the scratch sandbox's Documents, so each test gets its own.
    fs::path folder() { return scratch.env().sandbox().documents() / "Recordings"; }
    // A take of `seconds` of a tone, stopped and saved.
    std::shared_ptr<CCRecording> take(const std::string& name, double seconds) {
        // A 440 Hz tone on the microphone gives the take sound to record; the virtual loop's
        // advance is the take's length.
        platform::media::Microphone::current().hearTone(440);
        auto recording = CCRecording::initWithName(name, std::string());
        recording->startRecording();
        scratch.loop().advance(seconds);
        recording->stopRecording();
        recording->saveFile();
        return recording;
    }
    ScratchEnvironment scratch;
};

TEST_F(CCRecordingTest, ATakeIsStoredAsAnImaAdpcmCafFileUnderItsNameUnchanged) {
    // A name with commas, colons and blanks is used as it stands in both file names.
    const std::string name = "01.06.2015, 14:00:00";
    auto recording = CCRecording::initWithName(name, std::string());
    recording->startRecording();
    // While a take runs it writes to the name plus "_temp.CAF" in the recordings folder.
    EXPECT_EQ(recording->tempFilePath(), (folder() / (name + "_temp.CAF")).string());
    scratch.loop().advance(1.0);
    EXPECT_TRUE(fs::exists(recording->tempFilePath()));  // the take is written while it runs
    scratch.loop().advance(2.9);
    recording->stopRecording();
    // After stop the temp file is gone and no final file exists yet: the sound waits for saveFile.
    EXPECT_FALSE(fs::exists(recording->tempFilePath()));
    EXPECT_FALSE(fs::exists(folder() / (name + ".CAF")));
    recording->saveFile();
    ASSERT_TRUE(fs::exists(folder() / (name + ".CAF")));
    // The stored file has no group read permission.
    EXPECT_EQ((fs::status(folder() / (name + ".CAF")).permissions() & fs::perms::group_read), fs::perms::none);

    platform::MediaOpenOptions options;
    // The file is reopened through the media layer to check its stream: a CAF container, IMA ADPCM
    // in its QuickTime form, 44100 Hz and two channels.
    auto input = platform::MediaInput::open((folder() / (name + ".CAF")).string(), options);
    ASSERT_TRUE(input);
    EXPECT_EQ(input->formatName(), "caf");
    const AVCodecParameters* audio = input->context()->streams[input->bestAudioStream()]->codecpar;
    EXPECT_EQ(audio->codec_id, AV_CODEC_ID_ADPCM_IMA_QT);
    EXPECT_EQ(audio->sample_rate, 44100);
    EXPECT_EQ(audio->ch_layout.nb_channels, 2);
    // 3.9 seconds count as 3.
    EXPECT_EQ(recording->durationInSeconds(), 3u);
    // Minutes are whole minutes as well, so 3 s gives 0.
    EXPECT_EQ(recording->durationInMinutes(), 0u);
}

// A take that runs out of room stops growing; Stop stores what it recorded.
TEST_F(CCRecordingTest, ATakeOutOfRoomIsStoredWithWhatItRecorded) {
    // A cap of 150000 bytes stops a 10 s take after about 3 s. audioData's size matches the stored
    // file, which stays within the cap.
    scratch.env().settings().set(platform::media::kRecorderMaxTakeBytesKey, "150000");
    auto recording = take("full", 10);
    EXPECT_FALSE(fs::exists(recording->tempFilePath()));
    EXPECT_EQ(recording->durationInSeconds(), 3u);
    EXPECT_EQ(recording->audioData()->size(), fs::file_size(folder() / "full.CAF"));
    EXPECT_LE(fs::file_size(folder() / "full.CAF"), 150000u);
}

// A take that ends by itself tells the delegate why, once; Stop then stores it.
TEST_F(CCRecordingTest, ATakeThatEndsByItselfTellsItsDelegateWhy) {
    // The delegate hears nothing in the first 3 s. By 10 s it has heard one end with the SizeCap
    // code, and stop and save add no second report.
    scratch.env().settings().set(platform::media::kRecorderMaxTakeBytesKey, "150000");
    platform::media::Microphone::current().hearTone(440);
    auto recording = CCRecording::initWithName("capped", std::string());
    auto heard = std::make_shared<Heard>();
    recording->delegate = heard;
    recording->startRecording();
    scratch.loop().advance(3.0);
    EXPECT_TRUE(heard->events.empty());
    scratch.loop().advance(7.0);
    EXPECT_EQ(heard->events, std::vector<std::string>{
                                 "ended " + std::to_string(static_cast<int>(platform::media::AudioRecorderEnd::SizeCap))});
    recording->stopRecording();
    recording->saveFile();
    EXPECT_EQ(recording->durationInSeconds(), 3u);
    EXPECT_EQ(heard->events.size(), 1u);
}

// The files in `folder`, by name.
std::set<std::string> filesIn(const fs::path& folder);

// A take that cannot start (no room on the device, the recordings folder
// read-only) says so and leaves nothing: no file, no take under way, nothing
// that a stop stores, and its delegate hears no end.
TEST_F(CCRecordingTest, ATakeThatCannotStartLeavesNothing) {
    // Two passes: the first with zero free bytes on the device, the second with the recordings
    // folder made read-only.
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "the folder read-only" : "no room on the device");
        platform::media::Microphone::current().hearTone(440);
        auto recording = CCRecording::initWithName("none", std::string());
        auto heard = std::make_shared<Heard>();
        recording->delegate = heard;
        {
            std::optional<ReadOnlyFolder> folderReadOnly;
            if (readOnly)
                folderReadOnly.emplace(folder());
            else
                platform::DeviceStorage::current().setFreeBytes(0);
            EXPECT_FALSE(recording->startRecording());
            // Free space is restored straight after the start attempt, so it cannot affect the
            // checks below or the next pass.
            platform::DeviceStorage::current().setFreeBytes(std::nullopt);
        }
        // A recorder exists even when starting fails, and it carries the error: NoRoom for no
        // space, WriteFailed for the read-only folder.
        ASSERT_TRUE(recording->recorder());
        ASSERT_TRUE(recording->recorder()->error());
        EXPECT_EQ(recording->recorder()->error()->code,
                  static_cast<int>(readOnly ? platform::media::AudioRecorderEnd::WriteFailed
                                            : platform::media::AudioRecorderEnd::NoRoom));
        // isTakeUnderWay is asked by the temp file's path.
        EXPECT_FALSE(CCRecording::isTakeUnderWay(recording->tempFilePath()));
        EXPECT_EQ(filesIn(folder()), std::set<std::string>{});
        // Time passing and a stop after a failed start still give a failed save, no file in the
        // folder or tmp, and no delegate report.
        scratch.loop().advance(3);
        recording->stopRecording();
        EXPECT_FALSE(recording->saveFile());
        EXPECT_EQ(filesIn(folder()), std::set<std::string>{});
        EXPECT_EQ(filesIn(scratch.env().sandbox().tmp()), std::set<std::string>{});
        EXPECT_TRUE(heard->events.empty());
    }
}

// The error_code overloads make a missing or unreadable folder give an empty set instead of
// throwing; reading stops at the first error.
std::set<std::string> filesIn(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.insert(it->path().filename().string());
    return names;
}

// From its stop a take's sound is the recording's data, as if read into
// memory: it is what saveFile stores (or what replaces it) and what the
// recording is coded with, and it goes with a recording that is never saved.
// Nothing is left behind either way.
TEST_F(CCRecordingTest, AStoppedTakeIsTheRecordingsDataUntilStored) {
    const fs::path tmp = scratch.env().sandbox().tmp();
    platform::media::Microphone::current().hearTone(440);
    // Each take runs 1.5 s and is stopped. Neither the temp file nor the final file is there
    // afterwards.
    auto started = [&](const std::string& name) {
        auto recording = CCRecording::initWithName(name, std::string());
        recording->startRecording();
        scratch.loop().advance(1.5);
        recording->stopRecording();
        EXPECT_FALSE(fs::exists(recording->tempFilePath()));
        EXPECT_FALSE(fs::exists(folder() / (name + ".CAF")));
        return recording;
    };
    auto read = started("read");
    const std::optional<std::string> sound = read->audioData();
    ASSERT_TRUE(sound);
    // The sound starts with the CAF marker "caff" and is over 60000 bytes for 1.5 s.
    EXPECT_EQ(sound->substr(0, 4), "caff");
    EXPECT_GT(sound->size(), 60000u);
    read->saveFile();
    // The saved file holds exactly the bytes audioData returned.
    EXPECT_EQ(platform::readFile(folder() / "read.CAF"), sound);

    auto moved = started("moved");
    moved->saveFile();
    // This second take of the same length is compared by size only.
    EXPECT_EQ(platform::readFile(folder() / "moved.CAF")->size(), sound->size());
    EXPECT_EQ((fs::status(folder() / "moved.CAF").permissions() & fs::perms::group_read), fs::perms::none);
    EXPECT_EQ(moved->durationInSeconds(), 1u);

    auto replaced = started("replaced");
    // Data set before saving replaces what saveFile writes.
    replaced->setAudioData(std::string("other bytes"));
    replaced->saveFile();
    EXPECT_EQ(platform::readFile(folder() / "replaced.CAF"), "other bytes");

    // Coded unsaved, it carries the take's sound; then it goes unsaved.
    auto unsaved = started("unsaved");
    CCRecording::KeyedValues coded;
    // Coding an unsaved recording puts the take's sound under the "audioData" key.
    unsaved->encodeWithCoder(coded);
    ASSERT_TRUE(coded["audioData"]);
    EXPECT_EQ(coded["audioData"]->size(), sound->size());
    EXPECT_EQ(coded["audioData"]->substr(0, 4), "caff");
    // Dropping the last reference destroys the recording. Only the three saved files remain and
    // tmp is empty.
    unsaved.reset();
    EXPECT_EQ(filesIn(folder()), (std::set<std::string>{"moved.CAF", "read.CAF", "replaced.CAF"}));
    EXPECT_EQ(filesIn(tmp), std::set<std::string>{}) << "nothing is left in the app's tmp folder";
}

// A recording opened by name without data reads its durations from the stored file, each
// truncated. 59.9 s gives 59 s and 0 min; 3599 gives 59 min and 0 h; 3600 gives 60 min and 1 h.
TEST_F(CCRecordingTest, DurationsAreWholeSecondsMinutesAndHoursOfTheStoredFile) {
    struct Case {
        double seconds;
        unsigned s, m, h;
    };
    for (const Case& c : {Case{3599, 3599, 59, 0}, Case{3600, 3600, 60, 1}, Case{59.9, 59, 0, 0}}) {
        SCOPED_TRACE(c.seconds);
        ASSERT_TRUE(writeSilentCaf(folder() / "long.CAF", c.seconds));
        auto recording = CCRecording::initWithName("long");
        EXPECT_EQ(recording->durationInSeconds(), c.s);
        EXPECT_EQ(recording->durationInMinutes(), c.m);
        EXPECT_EQ(recording->durationInHours(), c.h);
    }
    // A recording with no stored file has a duration of 0.
    EXPECT_EQ(CCRecording::initWithName("missing")->durationInSeconds(), 0u);
}

// Playback reports "started", then one "at N" per second from 0, so 1.5 s gives "at 0" and "at 1".
// With this delegate, pause sets isEnd and stops the reports.
TEST_F(CCRecordingTest, PlaybackReportsEverySecondAndAlwaysStartsOver) {
    take("tone", 2.5);
    auto recording = CCRecording::initWithName("tone");
    auto heard = std::make_shared<Heard>();
    recording->delegate = heard;
    recording->startPlayback();
    scratch.loop().advance(1.5);
    EXPECT_EQ(heard->events, (std::vector<std::string>{"started", "at 0", "at 1"}));
    recording->pausePlayback();
    EXPECT_TRUE(recording->isEnd);
    heard->events.clear();
    scratch.loop().advance(3.0);
    EXPECT_TRUE(heard->events.empty());
    // Started again after a pause: from the beginning, with a new player.
    recording->startPlayback();
    EXPECT_FALSE(recording->isEnd);
    scratch.loop().advance(3.0);
    // Restarted, the 2.5 s take plays from 0 to its end within 3 s, then reports "stopped" and
    // sets isEnd.
    EXPECT_EQ(heard->events, (std::vector<std::string>{"started", "at 0", "at 1", "at 2", "stopped"}));
    EXPECT_TRUE(recording->isEnd);
}

// With a delegate that does not answer stoppedPlaying, pause reports nothing after "started" and
// leaves isEnd false. With one that does, stop reports "stopped" yet also leaves isEnd false.
TEST_F(CCRecordingTest, APauseTellsOnlyADelegateThatAnswersAndStopLeavesIsEnd) {
    take("tone", 1.0);
    auto recording = CCRecording::initWithName("tone");
    auto quiet = std::make_shared<Heard>(false);
    recording->delegate = quiet;
    recording->startPlayback();
    recording->pausePlayback();
    EXPECT_FALSE(recording->isEnd);
    EXPECT_EQ(quiet->events, std::vector<std::string>{"started"});
    auto heard = std::make_shared<Heard>();
    recording->delegate = heard;
    recording->startPlayback();
    recording->stopPlayback();
    EXPECT_FALSE(recording->isEnd);
    EXPECT_EQ(heard->events, (std::vector<std::string>{"started", "stopped"}));
}

TEST_F(CCRecordingTest, SoundThatCannotBeDecodedReportsAFailedStopOnly) {
    // Three sounds are tried: empty, plain text, and 4096 bytes of 0x7f. Each reports only
    // "failed", never "started" or a time, and leaves player() null.
    for (std::string data : {std::string(), std::string("not a sound at all"), std::string(4096, '\x7f')}) {
        auto recording = CCRecording::initWithName("bad", data);
        auto heard = std::make_shared<Heard>();
        recording->delegate = heard;
        recording->startPlayback();
        scratch.loop().advance(2.0);
        EXPECT_EQ(heard->events, std::vector<std::string>{"failed"});
        EXPECT_EQ(recording->player(), nullptr);
    }
}

TEST_F(CCRecordingTest, NamesStayInsideTheFolderAndTheDataIsReadOnFirstUse) {
    auto sneaky = CCRecording::initWithName("../../escape/x");
    // Each '/' becomes '-', so "../../escape/x" is stored as one file name directly in the
    // recordings folder.
    EXPECT_EQ(sneaky->name(), "..-..-escape-x");
    EXPECT_EQ(fs::path(*sneaky->filePath()).parent_path(), folder());
    take("kept", 0.5);
    auto stored = CCRecording::initWithName("kept");
    // A recording opened by name without data reads its stored file on first use.
    ASSERT_TRUE(stored->audioData().has_value());
    EXPECT_EQ(stored->audioData()->substr(0, 4), "caff");
    // A held empty buffer is not replaced by the file.
    EXPECT_EQ(CCRecording::initWithName("kept", std::string())->audioData(), std::string());
    CCRecording::KeyedValues coded;
    stored->encodeWithCoder(coded);
    // initWithCoder restores the name and data that encodeWithCoder wrote.
    auto copy = CCRecording::initWithCoder(coded);
    EXPECT_EQ(copy->name(), "kept");
    EXPECT_EQ(copy->audioData(), stored->audioData());
    // deleteFile removes the stored CAF file.
    stored->deleteFile();
    EXPECT_FALSE(fs::exists(folder() / "kept.CAF"));
}

}  // namespace
}  // namespace tovimar::test
