#pragma once
// One piece of media for the audio player: made from a URL, loaded (opened
// through the opening rule and decoded on a worker thread into a null sink)
// once a player takes it as its current item. It reports its status, duration,
// common metadata (title, artist, album, cover), timed metadata (a radio
// stream's ICY titles, as playback reaches them) and buffer state, and tells
// key-path observers of every change on the main run loop.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/media/MediaTime.h"
#include "platform/media/Metadata.h"
#include "platform/net/Url.h"

namespace platform {

enum class PlayerStatus { Unknown, ReadyToPlay, Failed };

// Key paths of the player and its items.
inline constexpr const char* kKeyPathStatus = "status";
inline constexpr const char* kKeyPathRate = "rate";
inline constexpr const char* kKeyPathCurrentItem = "currentItem";
inline constexpr const char* kKeyPathDuration = "duration";
inline constexpr const char* kKeyPathTimedMetadata = "timedMetadata";
inline constexpr const char* kKeyPathLoadedTimeRanges = "loadedTimeRanges";
inline constexpr const char* kKeyPathPlaybackLikelyToKeepUp = "playbackLikelyToKeepUp";
inline constexpr const char* kKeyPathPlaybackBufferFull = "playbackBufferFull";
inline constexpr const char* kKeyPathPlaybackBufferEmpty = "playbackBufferEmpty";

class AudioPlayer;

class AudioPlayerItem {
public:
    // Decoded media kept ahead of the playhead.
    static constexpr double kReadAheadSeconds = 10;
    // Buffered media ahead of the playhead at which playback is likely to keep up.
    static constexpr double kLikelyToKeepUpSeconds = 2;

    static std::shared_ptr<AudioPlayerItem> itemWithURL(const Url& url);
    // An item whose files may come only from `roots` (the opening rule's folders
    // for this item): a file anywhere else fails the item as a dead stream.
    static std::shared_ptr<AudioPlayerItem> itemWithURL(const Url& url, std::vector<std::filesystem::path> roots);
    explicit AudioPlayerItem(Url url, std::vector<std::filesystem::path> roots = {});
    ~AudioPlayerItem();
    AudioPlayerItem(const AudioPlayerItem&) = delete;
    AudioPlayerItem& operator=(const AudioPlayerItem&) = delete;

    const Url& url() const;
    PlayerStatus status() const;
    // Why the item failed (empty unless its status is Failed).
    const std::string& errorDescription() const;
    // Invalid until the item is ready; indefinite for a live stream.
    MediaTime duration() const;
    MediaTime currentTime() const;
    // The media's common metadata items, in order (empty until ready).
    const std::vector<MetadataItem>& commonMetadata() const;
    // The timed metadata items playback reached last.
    const std::vector<MetadataItem>& timedMetadata() const;
    // Seconds decoded from the start of the media (or from the last seek).
    double loadedSeconds() const;
    bool isPlaybackLikelyToKeepUp() const;
    bool isPlaybackBufferFull() const;
    bool isPlaybackBufferEmpty() const;
    // Samples per channel the decoder has delivered to the null sink so far
    // (44.1 kHz), and the loudest of them (0 to 32767).
    std::int64_t samplesDecoded() const;
    int peakLevel() const;

    // The host or a test: the stream sends an ICY metadata packet now (as a
    // radio does between its audio bytes); its items become the timed metadata
    // when playback is at the point it was read, which is the playhead.
    void receiveMetadataPacket(const std::string& packet);

    // Items of the current environment that a player is loading: opening, or
    // decoding up to their read-ahead. The host waits for them to settle before
    // it shows what happened, so a transcript never depends on the machine's speed.
    static std::size_t loadingCount();

    // Calls `handler` on the main run loop after each change of `keyPath`
    // (the notification's name is the key path); until the token goes.
    [[nodiscard]] ObserverToken addObserver(const std::string& keyPath, NotificationCenter::Handler handler);

    struct State;

private:
    friend class AudioPlayer;
    // The player that takes the item calls `changed` after each change that
    // moves playback (status, buffer, seek); loading starts (or resumes).
    void attach(std::function<void()> changed);
    // Loading stops; the item keeps its state and resumes from it when attached again.
    void detach();
    double position() const;
    void setRate(double rate);
    void setVolume(float volume);
    // Delivers timed metadata up to the position, updates the buffer flags and
    // tells the decoder where playback is. Returns the position.
    double advance();
    bool reachedEnd() const;
    // Clock time at which playback reaches `seconds`, or infinity.
    double timeReaching(double seconds) const;
    void seek(double seconds, double toleranceBefore, std::function<void(bool)> completion);

    std::shared_ptr<State> state_;
};

}  // namespace platform
