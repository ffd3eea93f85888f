#pragma once
// The audio recorder: records what the microphone hears into a Core Audio
// Format file, encoded as the settings say (IMA 4:1 ADPCM, "ima4", or linear
// PCM, "lpcm"). Recording is paced by the app's own time (the run loop's
// awake time): while it records, the samples of the time that passed are taken
// from the microphone and encoded a tenth of a second at a time, so the file
// grows as the recording goes on; stopping encodes the rest and finishes the
// file. While the app is suspended the recorder captures nothing, as on the
// device: that stretch is missing from the recording.
//
// The file is written as it goes: its header when the recorder is prepared,
// then whole packets after every step of at most 4096 samples. Until stop
// writes the audio's size into the header, the header says the audio runs to
// the end of the file, so a file cut at any moment (the program killed) is a
// whole recording of what was written, a tenth of a second short at most, and
// its length can be read from its size.
//
// A take has the room the device's free storage (DeviceStorage) leaves above
// a reserve, and no more than a size cap when one is set. A take without room
// for its first step, or whose file cannot be made, does not start: record()
// says false and error() why. A take that would grow past its
// room, or whose file cannot be written, ends by itself with an error: the
// recorder stops capturing, finishes the file with what it holds, keeps why
// (error(), its code one of AudioRecorderEnd) and tells its delegate.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/net/Url.h"
#include "platform/ui/Error.h"

namespace platform::media {

// Settings keys (their standards and ranges in NumberSettings.h): the free
// space a take leaves on the device (DeviceStorage's free bytes for its file;
// 0 takes it all), and the most a take's file may hold.
inline constexpr const char* kRecorderFreeSpaceReserveKey = "recorder.freeSpaceReserveBytes";
inline constexpr const char* kRecorderMaxTakeBytesKey = "recorder.maxTakeBytes";

// The bytes a take whose file lies at `file` may still use: the device's free
// storage (DeviceStorage) less recorder.freeSpaceReserveBytes (below 0 when
// the device has less free); none when the free storage cannot be read.
std::optional<double> roomForTake(const std::filesystem::path& file);

// The six settings a recording is made with.
struct AudioRecordSettings {
    std::string formatID = "ima4";  // "ima4" or "lpcm"
    double sampleRate = 44100;      // only the microphone's 44.1 kHz
    int numberOfChannels = 2;       // 1 or 2
    int linearPCMBitDepth = 16;     // linear PCM: 16 (or 32 for float)
    bool linearPCMIsBigEndian = false;
    bool linearPCMIsFloat = false;
};

// Why a recording ended by itself, or could not start: the code of its error().
enum class AudioRecorderEnd {
    NoRoom = 1,       // the device's free storage, less the reserve, is used up
    SizeCap = 2,      // the take reached recorder.maxTakeBytes
    WriteFailed = 3,  // its file could not be written (or made)
};

class AudioRecorder;

class AudioRecorderDelegate {
public:
    virtual ~AudioRecorderDelegate() = default;
    // The recording ended by itself while it recorded (not by pause() or
    // stop()): `successfully` is false, and the recorder's error() says why.
    // Its file is finished and holds what was recorded. Called on the main
    // thread, from the recorder's own pace.
    virtual void audioRecorderDidFinishRecording(AudioRecorder& recorder, bool successfully) = 0;
};

class AudioRecorder : public std::enable_shared_from_this<AudioRecorder> {
public:
    // A recorder for the file URL; none, with the error, when the URL is not
    // a file or the settings ask for something it cannot record.
    static std::shared_ptr<AudioRecorder> create(const Url& url, const AudioRecordSettings& settings,
                                                 ui::Error* error = nullptr);
    ~AudioRecorder();
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    // Creates the file and writes its header; false when it cannot, with
    // error() saying why (no room on the file system, else a failed write),
    // and a file it made removed.
    bool prepareToRecord();
    // Starts or resumes recording (preparing first when needed). False, with
    // error() saying why, when the file cannot be prepared or the take has no
    // room for its first step (its room, as for every step, less the last
    // frame that stop adds): such a take does not start, and the prepared
    // file stays as it is for the caller to stop or remove.
    bool record();
    void pause();
    // Ends the recording and finishes the file.
    void stop();
    // Removes the file; false while recording or when nothing was removed.
    bool deleteRecording();

    std::weak_ptr<AudioRecorderDelegate> delegate;

    bool isRecording() const { return recording_; }
    // Why the recording ended by itself (no room left, a write that failed),
    // or why it could not start; none while it records or after a stop.
    const std::optional<ui::Error>& error() const { return error_; }
    // Seconds recorded so far.
    double currentTime() const;
    const Url& url() const { return url_; }
    const AudioRecordSettings& settings() const { return settings_; }

    struct Encoder;

private:
    AudioRecorder(Url url, AudioRecordSettings settings);
    // Encodes the microphone's samples up to the run loop's now.
    void catchUp();
    // The bytes the take's file may still grow by, and which limit sets them.
    std::int64_t room(AudioRecorderEnd& limit) const;
    // The recording ends by itself: capture stops and the file is finished.
    void endWithError(AudioRecorderEnd why);
    // Keeps why the recording ends or cannot start, and logs it.
    void fail(AudioRecorderEnd why, const char* when);
    // Capture stops (a pause, or an end), `recorded` seconds recorded.
    void stopCapturing(double recorded);
    void finish();

    Url url_;
    AudioRecordSettings settings_;
    std::unique_ptr<Encoder> encoder_;
    bool recording_ = false;
    double startedAt_ = 0;          // the run loop's awake time when the current stretch began
    double recordedBefore_ = 0;     // seconds of earlier stretches
    std::int64_t samplesTaken_ = 0; // per channel
    ScopedTimer pace_;
    std::shared_ptr<void> audioUse_;  // the audio session's recording use, while recording
    std::optional<ui::Error> error_;
};

}  // namespace platform::media
