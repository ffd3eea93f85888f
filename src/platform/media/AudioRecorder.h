#pragma once
// The audio recorder: records what the microphone hears into a Core Audio
// Format file, encoded as the settings say (IMA 4:1 ADPCM, "ima4", or linear
// PCM, "lpcm"). Recording is paced by the app's own time (the run loop's
// awake time): while it records, the samples of the time that passed are taken
// from the microphone and encoded a tenth of a second at a time, so the file
// grows as the recording goes on; stopping encodes the rest and finishes the
// file. While the app is suspended the recorder captures nothing, as on the
// device: that stretch is missing from the recording.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/net/Url.h"
#include "platform/ui/Error.h"

namespace platform::media {

// The six settings a recording is made with.
struct AudioRecordSettings {
    std::string formatID = "ima4";  // "ima4" or "lpcm"
    double sampleRate = 44100;      // only the microphone's 44.1 kHz
    int numberOfChannels = 2;       // 1 or 2
    int linearPCMBitDepth = 16;     // linear PCM: 16 (or 32 for float)
    bool linearPCMIsBigEndian = false;
    bool linearPCMIsFloat = false;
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

    // Creates the file and writes its header; false when it cannot.
    bool prepareToRecord();
    // Starts or resumes recording (preparing first when needed).
    bool record();
    void pause();
    // Ends the recording and finishes the file.
    void stop();
    // Removes the file; false while recording or when nothing was removed.
    bool deleteRecording();

    bool isRecording() const { return recording_; }
    // Seconds recorded so far.
    double currentTime() const;
    const Url& url() const { return url_; }
    const AudioRecordSettings& settings() const { return settings_; }

    struct Encoder;

private:
    AudioRecorder(Url url, AudioRecordSettings settings);
    // Encodes the microphone's samples up to the run loop's now.
    void catchUp();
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
};

}  // namespace platform::media
