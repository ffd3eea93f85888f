/*
 * Builds a player from encoded bytes by decoding them once, only to count frames. Playback itself
 * is a timer on the main run loop that ends at the decoded duration. play, pause and stop move
 * position_ and startedAt_, and reachedEnd reports either success or the saved decode error to the
 * delegate.
 */
#include "platform/media/AudioDataPlayer.h"

#include <algorithm>

#include "platform/media/AudioDecoding.h"
#include "platform/media/MediaInput.h"
#include "platform/services/AudioSession.h"

namespace platform::media {

std::shared_ptr<AudioDataPlayer> AudioDataPlayer::create(std::string data, ui::Error* error) {
    MediaOpenOptions options;
    std::string why;
    // Empty bytes are not opened; why stays empty and becomes "no data".
    std::unique_ptr<MediaInput> input = data.empty() ? nullptr : MediaInput::openMemory(std::move(data), options, &why);
    DecodedAudio audio;
    if (input) {
        // Samples are not kept; only the frame count and any error are used.
        audio = decodeAllAudio(*input, false);
        why = audio.error;
    } else if (why.empty()) {
        why = "no data";
    }
    // Any frames make a player, even when decoding failed partway; that failure is reported at the
    // end of playback.
    if (audio.frames == 0) {
        if (error) *error = ui::Error{"AudioDataPlayer", -1, why.empty() ? "no sound" : why, ""};
        return nullptr;
    }
    // For example, 88200 frames give 2.0 seconds.
    double seconds = static_cast<double>(audio.frames) / kDecodedSampleRate;
    return std::shared_ptr<AudioDataPlayer>(
        new AudioDataPlayer(seconds, audio.frames, audio.failedPartway, audio.error));
}

AudioDataPlayer::AudioDataPlayer(double duration, std::int64_t frames, bool failsAtEnd, std::string error)
    : duration_(duration),
      frames_(frames),
      failsAtEnd_(failsAtEnd),
      error_(std::move(error)),
      output_(MediaOutput::addSound("sound player", [this] { return playing_; })) {}

double AudioDataPlayer::currentTime() const {
    if (!playing_) return position_;
    // Clamped so a late timer never reads past the end.
    return std::min(duration_, position_ + RunLoop::main().now() - startedAt_);
}

bool AudioDataPlayer::play() {
    if (playing_) return true;
    // A player at its end starts again from 0.
    if (position_ >= duration_) position_ = 0;
    playing_ = true;
    audioUse_ = AudioSession::sharedInstance().beginUse(AudioUse::Playback);
    startedAt_ = RunLoop::main().now();
    // The timer holds a weak pointer so it never keeps the player alive.
    std::weak_ptr<AudioDataPlayer> weak = weak_from_this();
    end_ = RunLoop::main().after(duration_ - position_, [weak] {
        if (auto p = weak.lock()) p->reachedEnd();
    });
    MediaOutput::changed();
    return true;
}

void AudioDataPlayer::pause() {
    if (!playing_) return;
    // Read before playing_ is cleared, since currentTime only adds elapsed time while playing.
    position_ = currentTime();
    playing_ = false;
    audioUse_.reset();
    end_.cancel();
    MediaOutput::changed();
}

void AudioDataPlayer::stop() {
    pause();
    position_ = 0;
}

void AudioDataPlayer::reachedEnd() {
    // Keeps the player alive while the delegate runs, even if the delegate drops its last
    // reference.
    auto keep = shared_from_this();
    position_ = duration_;
    playing_ = false;
    audioUse_.reset();
    MediaOutput::changed();
    auto d = delegate.lock();
    if (!d) return;
    if (failsAtEnd_)
        d->audioPlayerDecodeErrorDidOccur(*this, ui::Error{"AudioDataPlayer", -1, error_, ""});
    else
        d->audioPlayerDidFinishPlaying(*this, true);
}

}  // namespace platform::media
