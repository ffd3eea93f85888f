#pragma once
// One sound recording, known by its name and stored as one CAF file of the
// recordings folder (Documents/Recordings/<name>.CAF). The recorder screen
// makes one per take and starts and stops it; the recordings list makes one
// per stored file and plays it, hearing of its progress as its delegate. The
// recording owns the recorder and the player it drives and knows no screen.
// Main thread only.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/media/AudioDataPlayer.h"
#include "platform/media/AudioRecorder.h"

namespace tovimar {

// What a recording tells of its playback, and of a take that ended by itself.
// Every operation is optional: the recording asks whether the delegate answers
// one before it calls it.
class CCRecordingDelegate {
public:
    virtual ~CCRecordingDelegate() = default;
    virtual bool answersStatedPlaying() const { return false; }
    virtual bool answersStoppedPlaying() const { return false; }
    virtual bool answersCurrentTime() const { return false; }
    virtual bool answersStoppedRecording() const { return false; }
    // Playback has just started.
    virtual void statedPlaying() {}
    // Playback stopped: true for a stop, a pause or the end; false when the sound could not be decoded.
    virtual void stoppedPlaying(bool stopped) {}
    // The player's position in seconds: at once when playback starts, then every second.
    virtual void currentTime(double seconds) {}
    // The take ended by itself before a stop (no room left, the size a take may
    // have, a write that failed; the recorder's error says which): its file
    // holds what was recorded, and stopRecording and saveFile store it as
    // after a stop.
    virtual void stoppedRecording(const platform::ui::Error& why) {}
};

class CCRecording : public platform::media::AudioDataPlayerDelegate,
                    public platform::media::AudioRecorderDelegate,
                    public std::enable_shared_from_this<CCRecording> {
public:
    // The recorder's settings: IMA 4:1 ADPCM at 44.1 kHz in two channels, with
    // the linear-PCM settings 16 bits, little-endian, integer samples.
    static platform::media::AudioRecordSettings recordSettings();

    static std::shared_ptr<CCRecording> initWithName(std::optional<std::string> name,
                                                     std::optional<std::string> audioData);
    static std::shared_ptr<CCRecording> initWithName(std::optional<std::string> name);
    static std::shared_ptr<CCRecording> init();
    ~CCRecording() override;
    CCRecording(const CCRecording&) = delete;
    CCRecording& operator=(const CCRecording&) = delete;

    // Keyed coding: the name under "name", the data under "audioData".
    using KeyedValues = std::map<std::string, std::optional<std::string>>;
    void encodeWithCoder(KeyedValues& coder) const;
    static std::shared_ptr<CCRecording> initWithCoder(const KeyedValues& coder);

    // The recordings folder, or none without a documents folder.
    static std::optional<std::string> recodingsDirectory();
    // Makes the recordings folder (with parents); false, and a log line, when it cannot.
    static bool createPath();
    // Whether `path` is the temporary file of a take under way (started and not
    // yet stopped): a file still being written, which no list may offer.
    static bool isTakeUnderWay(const std::string& path);
    // Whether `path` is the temporary file of a take that an earlier run left
    // (its end cut the take short) holding no sound: the take was cut before
    // its first sound was written. Such a file is no recording.
    static bool isEmptyLeftoverTake(const std::string& path);
    // Whether a recording named `name` is in the recordings folder: its stored
    // file, or the temporary file of a take (under way, or left by a run that
    // ended during it and listed as a recording of its own), in any case of
    // the extension, as the folder's file system finds them. A new take never
    // takes such a name: its temporary file would be written over the one
    // there, and its stop would move it over the stored file.
    static bool isNameTaken(const std::string& name);

    // ---- properties ----
    const std::optional<std::string>& name() const { return name_; }
    // A name is a file name: "/" and NUL bytes become "-".
    void setName(std::optional<std::string> name);
    // The encoded sound; read from the stored file when none is held (a held
    // buffer of length 0 is kept). After a take's stop it is the take's sound,
    // read from where the stop put its file.
    const std::optional<std::string>& audioData();
    void setAudioData(std::optional<std::string> data) { audioData_ = std::move(data); }
    std::weak_ptr<CCRecordingDelegate> delegate;
    const std::shared_ptr<platform::media::AudioDataPlayer>& player() const { return player_; }
    const std::shared_ptr<platform::media::AudioRecorder>& recorder() const { return recorder_; }
    bool isEnd = false;
    const std::string& tempFilePath() const { return tempFilePath_; }

    // ---- files ----
    // The stored file's path (the folder is made first); none without a documents folder.
    std::optional<std::string> filePath();
    // Writes the held data to the stored file atomically (a stopped take's file
    // is moved there); nothing without data. Whether the sound is in the
    // stored file now.
    bool saveFile();
    void deleteFile();

    // ---- recording ----
    // Starts a take. False when it cannot start (its file cannot be made, or
    // the device has no room for it; the recorder's error says which, when
    // there is a recorder): nothing is recorded, nothing is left behind, and
    // the recording holds no data, so a stop and saveFile store nothing.
    bool startRecording();
    // Ends the take. Its sound is the recording's data from here on, as if read
    // into memory: the finished file is moved out of its temporary name to a
    // temporary of the app's own (platform::moveToTemporary: in the app's tmp
    // folder, or beside the stored file when tmp lies on another file system;
    // no list offers it either way), and saveFile moves it into place, so that
    // a take of any length costs no memory. A recording destroyed unsaved
    // removes it.
    void stopRecording();

    // ---- playback ----
    void startPlayback();
    void stopPlayback();
    void pausePlayback();
    void fetchCurrentTimeWithTimer();

    // ---- durations of the stored file (0 when it cannot be read) ----
    unsigned durationInSeconds();
    unsigned durationInMinutes();
    unsigned durationInHours();

    // ---- the player's delegate ----
    void audioPlayerDidFinishPlaying(platform::media::AudioDataPlayer& player, bool successfully) override;
    void audioPlayerDecodeErrorDidOccur(platform::media::AudioDataPlayer& player,
                                        const platform::ui::Error& error) override;
    // ---- the recorder's delegate ----
    void audioRecorderDidFinishRecording(platform::media::AudioRecorder& recorder, bool successfully) override;

private:
    CCRecording(std::optional<std::string> name, std::optional<std::string> audioData);
    // Makes the recorder and prepares its file; whether both were done.
    bool initializeRecorder();
    void initializePlayer();
    std::optional<std::string> pathWithSuffix(const std::string& suffix) const;
    // The file of `folder` named `fileName` in any case of its letters, as
    // the device's file system finds it ("a.CAF" finds "a.caf"); none when
    // there is none.
    static std::optional<std::filesystem::path> fileInAnyCase(const std::filesystem::path& folder,
                                                              const std::string& fileName);
    // The sound the recording holds apart from its stored file: the data held,
    // else the stopped take's, read from its file; none when neither is there.
    std::optional<std::string> unstoredSound() const;
    std::shared_ptr<CCRecordingDelegate> answering(bool (CCRecordingDelegate::*answers)() const) const;
    // The take's temporary file is no longer being written.
    void endTake();
    // Removes the sound of a stopped take that was not stored.
    void dropStoppedTake();

    std::optional<std::string> name_;
    std::optional<std::string> audioData_;
    std::shared_ptr<platform::media::AudioDataPlayer> player_;
    std::shared_ptr<platform::media::AudioRecorder> recorder_;
    std::string tempFilePath_;
    // The sound of the last take since its stop, until it is stored: a
    // temporary file where stopRecording moved it; empty when none.
    std::string stoppedTake_;
    platform::ScopedTimer currentTimeFetch_;
    platform::ScopedTimer firstFetch_;
};

}  // namespace tovimar
