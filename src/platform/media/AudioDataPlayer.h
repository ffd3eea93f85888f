#pragma once
// The audio player for sound held in memory: made from encoded bytes, which
// are decoded whole when the player is made (read from memory without any
// protocol), and played against the run loop's clock. At the end it tells its
// delegate that playback finished; bytes that stop decoding partway play up to
// that point and then report a decoding error. Bytes with no sound that can be
// decoded make no player at all.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/media/MediaOutput.h"
#include "platform/ui/Error.h"

namespace platform::media {

class AudioDataPlayer;

class AudioDataPlayerDelegate {
public:
    virtual ~AudioDataPlayerDelegate() = default;
    virtual void audioPlayerDidFinishPlaying(AudioDataPlayer& player, bool successfully) {}
    virtual void audioPlayerDecodeErrorDidOccur(AudioDataPlayer& player, const ui::Error& error) {}
};

class AudioDataPlayer : public std::enable_shared_from_this<AudioDataPlayer> {
public:
    // None, with the error, when the bytes hold no sound that can be decoded.
    static std::shared_ptr<AudioDataPlayer> create(std::string data, ui::Error* error = nullptr);

    std::weak_ptr<AudioDataPlayerDelegate> delegate;
    float volume() const { return volume_; }
    void setVolume(float v) { volume_ = v; }

    bool prepareToPlay() { return true; }
    // Plays from the current position; true when it plays.
    bool play();
    void pause();
    // Stops and goes back to the start.
    void stop();
    bool isPlaying() const { return playing_; }
    // Seconds from the start.
    double currentTime() const;
    double duration() const { return duration_; }
    // Audio samples per channel the bytes decoded to (44.1 kHz).
    std::int64_t decodedFrames() const { return frames_; }

private:
    AudioDataPlayer(double duration, std::int64_t frames, bool failsAtEnd, std::string error);
    void reachedEnd();

    double duration_ = 0;
    std::int64_t frames_ = 0;
    bool failsAtEnd_ = false;  // decoding stopped partway: the end is a decoding error
    std::string error_;
    float volume_ = 1;
    bool playing_ = false;
    double position_ = 0;   // where a pause left it
    double startedAt_ = 0;  // run-loop time playing resumed
    ScopedTimer end_;
    std::shared_ptr<void> audioUse_;  // the audio session's playback use, while playing
    std::shared_ptr<void> output_;  // its registration with the media output
};

}  // namespace platform::media
