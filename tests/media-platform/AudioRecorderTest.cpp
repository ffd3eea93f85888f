// The audio recorder's file while a take runs: what a program killed at any
// moment leaves is a recording of what was captured, and a take that would
// outgrow its room ends by itself, its file holding what it recorded.

#include <cmath>
#include <filesystem>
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

TEST_F(AudioRecorderTest, ATakeThatWouldOutgrowItsRoomEndsByItselfKeepingWhatItRecorded) {
    struct Case {
        const char* setting;
        const char* value;
        double seconds;  // about what the take holds
    };
    // An IMA take grows by 46,856 bytes a second.
    for (const Case& c : {Case{media::kRecorderMaxTakeBytesKey, "100000", 2.1},
                          Case{media::kRecorderFreeSpaceReserveKey, "1e18", 0}}) {
        SCOPED_TRACE(c.setting);
        env().settings().set(c.setting, c.value);
        const fs::path file = documents() / "take.caf";
        auto recorder = recorderFor(file);
        ASSERT_TRUE(recorder->record());
        loop().advance(5);

        EXPECT_FALSE(recorder->isRecording());
        ASSERT_TRUE(recorder->error());
        EXPECT_EQ(recorder->error()->description, "no room left for the recording");
        EXPECT_FALSE(AudioSession::sharedInstance().inUse(AudioUse::Recording));
        EXPECT_NEAR(recorder->currentTime(), c.seconds, 0.1);
        if (c.seconds > 0) EXPECT_LE(fs::file_size(file), 100000u);
        // The file is finished: it holds the take as recorded, and a stop changes nothing.
        const std::string finished = readFileOrEmpty(file);
        recorder->stop();
        EXPECT_EQ(readFileOrEmpty(file), finished);
        EXPECT_TRUE(recorder->error());
        media::DecodedAudio sound = decode(finished);
        EXPECT_FALSE(sound.failedPartway);
        EXPECT_NEAR(static_cast<double>(sound.frames) / 44100, recorder->currentTime(), 0.002);
        env().settings().unset(c.setting);
    }
}

}  // namespace
