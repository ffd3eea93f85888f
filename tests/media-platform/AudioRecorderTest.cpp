// The audio recorder's file while a take runs: what a program killed at any
// moment leaves is a recording of what was captured, and a take that would
// outgrow its room ends by itself, its file holding what it recorded.

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "media-platform/MediaTestSupport.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "platform/media/AudioDecoding.h"
#include "platform/media/AudioRecorder.h"
#include "platform/media/Microphone.h"
#include "platform/media/MovieFiles.h"
#include "platform/services/AudioSession.h"
#include "platform/services/DeviceStorage.h"
#include "support/FileSizeLimit.h"
#include "support/ReadOnlyFolder.h"
#include "support/TempFiles.h"

using namespace platform;
using namespace tovimar::test;
namespace fs = std::filesystem;

namespace {

class AudioRecorderTest : public MediaTest {
protected:
    std::shared_ptr<media::AudioRecorder> recorderFor(const fs::path& file, const media::AudioRecordSettings& s = {}) {
        fs::create_directories(file.parent_path());
        media::Microphone::current().hearTone(440);
        auto recorder = media::AudioRecorder::create(Url::fileUrl(file.string()), s);
        EXPECT_TRUE(recorder);
        return recorder;
    }
    // The sound in the bytes of a file, decoded as the recordings list plays it.
    media::DecodedAudio decode(const std::string& bytes) {
        MediaOpenOptions options;
        auto input = MediaInput::openMemory(bytes, options);
        if (!input) return {};
        return media::decodeAllAudio(*input, false);
    }
    // What a program killed now leaves of `file`, copied beside it as `copy`.
    std::string leftByAKill(const fs::path& file, const fs::path& copy) {
        std::string bytes = readFileOrEmpty(file);
        writeFile(copy, bytes);
        return bytes;
    }
};

TEST_F(AudioRecorderTest, AKillAtAnyMomentLeavesARecordingOfWhatWasCaptured) {
    struct Case {
        const char* name;
        media::AudioRecordSettings settings;
    };
    media::AudioRecordSettings mono16, stereoFloat;
    mono16.formatID = stereoFloat.formatID = "lpcm";
    mono16.numberOfChannels = 1;
    stereoFloat.linearPCMIsFloat = true;
    stereoFloat.linearPCMBitDepth = 32;
    for (const Case& c : {Case{"ima4", {}}, Case{"lpcm16-mono", mono16}, Case{"lpcm-float", stereoFloat}}) {
        SCOPED_TRACE(c.name);
        const fs::path file = documents() / (std::string(c.name) + "_temp.caf");
        auto recorder = recorderFor(file, c.settings);
        ASSERT_TRUE(recorder->record());

        // Killed before the first tenth of a second: the header alone, a
        // recording of no sound.
        std::string bytes = leftByAKill(file, documents() / "cut0.caf");
        EXPECT_FALSE(bytes.empty());
        EXPECT_EQ(decode(bytes).frames, 0);

        // Killed after 2.35 s: the sound up to the last tenth of a second at
        // most, every packet whole, and its length told by its size.
        loop().advance(2.35);
        bytes = leftByAKill(file, documents() / "cut.caf");
        media::DecodedAudio cut = decode(bytes);
        EXPECT_FALSE(cut.failedPartway) << cut.error;
        EXPECT_GE(cut.frames, std::lround(2.25 * 44100));
        EXPECT_LE(cut.frames, std::lround(2.35 * 44100));
        EXPECT_NEAR(media::probeDurationSeconds(documents() / "cut.caf").value_or(0), 2.3, 0.06);

        // A stop finishes the file with the rest (its last frame filled with silence).
        recorder->stop();
        EXPECT_NEAR(media::probeDurationSeconds(file).value_or(0), 2.35, 0.025);
        EXPECT_FALSE(recorder->error());
    }
}

// What the recorder's delegate heard: one line per call, with the error's code.
class HeardEnd : public media::AudioRecorderDelegate {
public:
    std::vector<std::string> calls;
    void audioRecorderDidFinishRecording(media::AudioRecorder& recorder, bool successfully) override {
        calls.push_back(std::string(successfully ? "finished" : "failed") + " " +
                        std::to_string(recorder.error() ? recorder.error()->code : 0));
    }
};

TEST_F(AudioRecorderTest, ATakeThatOutgrowsItsRoomOrCannotBeWrittenEndsByItselfKeepingWhatItRecorded) {
    struct Case {
        const char* name;
        const char* setting;  // set to `value` for the take, when not null
        const char* value;
        rlim_t fileLimit;  // the most a file may grow to, when above 0
        double deviceFree;  // the device's free storage, when above 0
        media::AudioRecorderEnd why;
        double seconds;  // about what the take holds
        // How far its sound may fall short of its time: the step whose write
        // failed is counted, but only its packets written whole are kept.
        double shortBy = 0.002;
    };
    // An IMA take grows by 46,856 bytes a second.
    const Case cases[] = {
        {"its size cap", media::kRecorderMaxTakeBytesKey, "100000", 0, 0, media::AudioRecorderEnd::SizeCap, 2.1},
        {"the free space less the reserve, used up", media::kRecorderFreeSpaceReserveKey, "0", 0, 100000,
         media::AudioRecorderEnd::NoRoom, 2.1},
        {"a write that fails", nullptr, nullptr, 150000, 0, media::AudioRecorderEnd::WriteFailed, 3.2, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.setting) env().settings().set(c.setting, c.value);
        const fs::path file = documents() / "take.caf";
        fs::remove(file);
        if (c.deviceFree > 0) DeviceStorage::current().setFreeBytes(c.deviceFree);
        auto recorder = recorderFor(file);
        auto heard = std::make_shared<HeardEnd>();
        recorder->delegate = heard;
        ASSERT_TRUE(recorder->record());
        {
            std::optional<FileSizeLimit> limit;
            if (c.fileLimit > 0) limit.emplace(c.fileLimit);
            loop().advance(5);
        }

        EXPECT_FALSE(recorder->isRecording());
        ASSERT_TRUE(recorder->error());
        EXPECT_EQ(recorder->error()->code, static_cast<int>(c.why)) << recorder->error()->description;
        EXPECT_EQ(heard->calls, std::vector<std::string>{"failed " + std::to_string(static_cast<int>(c.why))})
            << "the delegate hears of the end once";
        EXPECT_FALSE(AudioSession::sharedInstance().inUse(AudioUse::Recording));
        EXPECT_NEAR(recorder->currentTime(), c.seconds, 0.1);
        EXPECT_LE(fs::file_size(file), 150000u);
        // The file is finished: it holds the take as recorded, and a stop changes nothing.
        const std::string finished = readFileOrEmpty(file);
        recorder->stop();
        EXPECT_EQ(readFileOrEmpty(file), finished);
        EXPECT_TRUE(recorder->error());
        EXPECT_EQ(heard->calls.size(), 1u) << "a stop after the end is no news";
        media::DecodedAudio sound = decode(finished);
        EXPECT_FALSE(sound.failedPartway) << "every packet is whole";
        EXPECT_NEAR(static_cast<double>(sound.frames) / 44100, recorder->currentTime(), c.shortBy);
        if (c.setting) env().settings().unset(c.setting);
        DeviceStorage::current().setFreeBytes(std::nullopt);
    }
}

// A take with no room for its first step, or whose file cannot be made, does
// not start: record() says false, the error says why, nothing is captured and
// the delegate hears nothing (its caller was told). A file the recorder could
// not prepare is not left behind; a device that was there stays as it was.
TEST_F(AudioRecorderTest, ATakeWithoutRoomOrAFileDoesNotStart) {
    struct Case {
        const char* name;
        const char* setting;  // set to `value` for the take, when not null
        const char* value;
        double deviceFree;    // the device's free storage, when 0 or above
        bool readOnly;        // the take's folder cannot be written in
        rlim_t fileLimit;     // the most a file may grow to, when above 0
        const char* file;     // the take's file, when not in the documents folder
        media::AudioRecorderEnd why;
        bool prepared;        // prepareToRecord succeeds
    };
    const Case cases[] = {
        {"no room above the reserve", media::kRecorderFreeSpaceReserveKey, "1e18", -1, false, 0, nullptr,
         media::AudioRecorderEnd::NoRoom, true},
        {"a device with nothing free", nullptr, nullptr, 0, false, 0, nullptr, media::AudioRecorderEnd::NoRoom, true},
        {"16 KB free", nullptr, nullptr, 16384, false, 0, nullptr, media::AudioRecorderEnd::NoRoom, true},
        {"a size cap below the first step", media::kRecorderMaxTakeBytesKey, "4200", -1, false, 0, nullptr,
         media::AudioRecorderEnd::SizeCap, true},
        {"a read-only folder", nullptr, nullptr, -1, true, 0, nullptr, media::AudioRecorderEnd::WriteFailed, false},
        {"a file that cannot take its header", nullptr, nullptr, -1, false, 10, nullptr,
         media::AudioRecorderEnd::WriteFailed, false},
        {"a file system with no room", nullptr, nullptr, -1, false, 0, "/dev/full", media::AudioRecorderEnd::NoRoom,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.setting) env().settings().set(c.setting, c.value);
        if (c.deviceFree >= 0) DeviceStorage::current().setFreeBytes(c.deviceFree);
        const fs::path folder = documents() / "takes";
        const fs::path file = c.file ? fs::path(c.file) : folder / "take.caf";
        if (!c.file) fs::create_directories(folder);
        media::Microphone::current().hearTone(440);
        auto recorder = media::AudioRecorder::create(Url::fileUrl(file.string()), {});
        ASSERT_TRUE(recorder);
        auto heard = std::make_shared<HeardEnd>();
        recorder->delegate = heard;
        {
            std::optional<ReadOnlyFolder> readOnly;
            if (c.readOnly) readOnly.emplace(folder);
            std::optional<FileSizeLimit> limit;
            if (c.fileLimit > 0) limit.emplace(c.fileLimit);
            EXPECT_EQ(recorder->prepareToRecord(), c.prepared);
            EXPECT_FALSE(recorder->record());
        }
        EXPECT_FALSE(recorder->isRecording());
        ASSERT_TRUE(recorder->error());
        EXPECT_EQ(recorder->error()->code, static_cast<int>(c.why)) << recorder->error()->description;
        EXPECT_FALSE(AudioSession::sharedInstance().inUse(AudioUse::Recording));
        loop().advance(2);
        EXPECT_EQ(recorder->currentTime(), 0);
        EXPECT_TRUE(heard->calls.empty());
        if (c.file) {
            EXPECT_TRUE(fs::is_character_file(file)) << "the device stays";
        } else {
            // Unprepared, nothing is left (a file begun is removed); prepared, the
            // file holds no sound and goes with a stop.
            EXPECT_EQ(fs::exists(file), c.prepared);
            recorder->stop();
            EXPECT_TRUE(recorder->deleteRecording() || !c.prepared);
            EXPECT_TRUE(fs::is_empty(folder));
        }
        if (c.setting) env().settings().unset(c.setting);
        DeviceStorage::current().setFreeBytes(std::nullopt);
        fs::remove_all(folder);
    }
}

// A stop is the caller's own end, even one whose last step finds no room (the
// device filled up since the recorder's last step): the take ends there with
// that error, and the delegate hears nothing of it either way.
TEST_F(AudioRecorderTest, AStopIsNotAnEndByItself) {
    for (const bool roomRunsOut : {false, true}) {
        SCOPED_TRACE(roomRunsOut ? "the stop's last step finds no room" : "a plain stop");
        auto recorder = recorderFor(documents() / "stopped.caf");
        auto heard = std::make_shared<HeardEnd>();
        recorder->delegate = heard;
        ASSERT_TRUE(recorder->record());
        // Halfway between two of the recorder's steps.
        loop().advance(1.05);
        if (roomRunsOut) DeviceStorage::current().setFreeBytes(0);
        recorder->stop();
        loop().advance(5);
        if (roomRunsOut) {
            ASSERT_TRUE(recorder->error());
            EXPECT_EQ(recorder->error()->code, static_cast<int>(media::AudioRecorderEnd::NoRoom));
        } else {
            EXPECT_FALSE(recorder->error());
        }
        EXPECT_TRUE(heard->calls.empty());
        DeviceStorage::current().setFreeBytes(std::nullopt);
    }
}

}  // namespace
