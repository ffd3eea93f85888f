#pragma once
// The app's shared audio session: its category with its options, its mode,
// whether it is active, the loudspeaker override of the output route, and
// interruptions (a call, an alarm, another app's audio). A switch lets tests
// make category changes fail, as a busy device may refuse them.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class AudioCategory { SoloAmbient, Ambient, Playback, Record, PlayAndRecord };
const char* audioCategoryName(AudioCategory c);

// Category options, combined as bits.
enum AudioCategoryOption : unsigned {
    kAudioCategoryOptionMixWithOthers = 1u << 0,
    kAudioCategoryOptionDuckOthers = 1u << 1,
    kAudioCategoryOptionAllowBluetooth = 1u << 2,
    kAudioCategoryOptionDefaultToSpeaker = 1u << 3,
};

inline constexpr const char* kAudioSessionModeDefault = "Default";

enum class AudioRouteOverride { None, Speaker };

// What the app does with audio: players hold a playback use while they play,
// recorders a recording use while they record.
enum class AudioUse { Playback, Recording };
const char* audioUseName(AudioUse use);

// Posted on the default notification centre when an interruption begins or
// ends. User info: the type (began 1, ended 0) and, when it ended, the option
// (should-resume 1, else 0).
inline constexpr const char* kAudioSessionInterruptionNotification = "AudioSessionInterruptionNotification";
inline constexpr const char* kAudioSessionInterruptionTypeKey = "AudioSessionInterruptionTypeKey";
inline constexpr const char* kAudioSessionInterruptionOptionKey = "AudioSessionInterruptionOptionKey";
inline constexpr int kAudioSessionInterruptionEnded = 0;
inline constexpr int kAudioSessionInterruptionBegan = 1;
inline constexpr int kAudioSessionInterruptionOptionShouldResume = 1;

class AudioSession {
public:
    static AudioSession& sharedInstance();

    // False with a description in `error` when the change is refused.
    bool setCategory(AudioCategory category, std::string* error = nullptr);
    bool setCategory(AudioCategory category, unsigned options, std::string* error = nullptr);
    AudioCategory category() const { return category_; }
    unsigned categoryOptions() const { return options_; }
    bool setMode(const std::string& mode, std::string* error = nullptr);
    const std::string& mode() const { return mode_; }
    bool setActive(bool active, std::string* error = nullptr);
    bool active() const { return active_; }
    // Sends the output to the loudspeaker (or back to the default route).
    bool overrideOutputAudioPort(AudioRouteOverride route, std::string* error = nullptr);
    AudioRouteOverride outputOverride() const { return route_; }

    // The host or a test: another app takes the audio (the session goes
    // inactive and players pause) or gives it back.
    void beginInterruption();
    void endInterruption(bool shouldResume);
    bool interrupted() const { return interrupted_; }

    // Test hook: every later category change fails until switched off again.
    void setRefusesCategoryChanges(bool refuse) { refuse_ = refuse; }

    // Audio in use: the use lasts while the returned token lives. In the
    // background, a use keeps the app running when the category allows it
    // there: playback under Playback or PlayAndRecord, recording under Record
    // or PlayAndRecord.
    [[nodiscard]] std::shared_ptr<void> beginUse(AudioUse use);
    // The uses now under way that keep the app running in the background.
    std::vector<AudioUse> usesKeepingAppRunning() const;
    // Whether a use of this kind is under way, whatever the category.
    bool inUse(AudioUse use) const;
    // Called (on the main thread) whenever a use ends; the application object
    // listens, so that it is suspended once nothing keeps it running.
    void setUseEndedListener(std::function<void()> listener) { useEnded_ = std::move(listener); }

private:
    AudioCategory category_ = AudioCategory::SoloAmbient;
    unsigned options_ = 0;
    std::string mode_ = kAudioSessionModeDefault;
    AudioRouteOverride route_ = AudioRouteOverride::None;
    bool active_ = false;
    bool interrupted_ = false;
    bool refuse_ = false;
    struct Use {
        AudioUse use;
        std::weak_ptr<void> alive;
    };
    std::vector<Use> uses_;
    std::function<void()> useEnded_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace platform
