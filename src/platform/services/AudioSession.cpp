/*
 * Holds the shared audio session's settings and interruption state, and counts audio uses through
 * tokens. beginUse returns a shared token whose deleter runs the use-ended listener. uses_ keeps
 * only weak references, so a use counts just while its token lives. usesKeepingAppRunning filters
 * the live uses by what the current category allows. Of the setters, only setCategory can return
 * false, and only while the refuse switch is on.
 */
#include "platform/services/AudioSession.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/core/Environment.h"
#include "platform/core/NotificationCenter.h"

namespace platform {

const char* audioCategoryName(AudioCategory c) {
    switch (c) {
        case AudioCategory::SoloAmbient: return "solo-ambient";
        case AudioCategory::Ambient: return "ambient";
        case AudioCategory::Playback: return "playback";
        case AudioCategory::Record: return "record";
        case AudioCategory::PlayAndRecord: return "play-and-record";
    }
    return "unknown";
}

AudioSession& AudioSession::sharedInstance() { return Environment::current().service<AudioSession>(); }

const char* audioUseName(AudioUse use) { return use == AudioUse::Playback ? "audio playback" : "recording"; }

std::shared_ptr<void> AudioSession::beginUse(AudioUse use) {
    // alive_ is owned by the session alone, so this weak copy expires when the session is
    // destroyed; the deleter checks it before touching this.
    std::weak_ptr<int> alive = alive_;
    // The session outlives no environment, so the token's end asks first whether it is still there.
    std::shared_ptr<void> token(new int(0), [this, alive](int* p) {
        delete p;
        if (alive.expired() || !useEnded_) return;
        // The listener is copied before the call, so a listener that replaces itself through
        // setUseEndedListener does not destroy the function while it runs.
        auto listener = useEnded_;
        listener();
    });
    // Entries of ended uses are dropped on each new use, so uses_ does not keep growing with uses
    // long over.
    std::erase_if(uses_, [](const Use& u) { return u.alive.expired(); });
    uses_.push_back({use, token});
    return token;
}

std::vector<AudioUse> AudioSession::usesKeepingAppRunning() const {
    const bool playback = category_ == AudioCategory::Playback || category_ == AudioCategory::PlayAndRecord;
    const bool recording = category_ == AudioCategory::Record || category_ == AudioCategory::PlayAndRecord;
    std::vector<AudioUse> out;
    for (const auto& u : uses_) {
        if (u.alive.expired()) continue;
        bool allowed = u.use == AudioUse::Playback ? playback : recording;
        // Each kind appears once: two live playback tokens under Playback give just {Playback},
        // and a recording token under Playback is left out.
        if (allowed && std::find(out.begin(), out.end(), u.use) == out.end()) out.push_back(u.use);
    }
    return out;
}

bool AudioSession::inUse(AudioUse use) const {
    return std::any_of(uses_.begin(), uses_.end(), [use](const Use& u) { return u.use == use && !u.alive.expired(); });
}

bool AudioSession::setCategory(AudioCategory category, std::string* error) { return setCategory(category, 0, error); }

bool AudioSession::setCategory(AudioCategory category, unsigned options, std::string* error) {
    // A refused change leaves the category and options as they were.
    if (refuse_) {
        if (error) *error = "the audio session refused the category";
        return false;
    }
    category_ = category;
    options_ = options;
    return true;
}

bool AudioSession::setMode(const std::string& mode, std::string* error) {
    mode_ = mode;
    return true;
}

bool AudioSession::setActive(bool active, std::string* error) {
    active_ = active;
    return true;
}

bool AudioSession::overrideOutputAudioPort(AudioRouteOverride route, std::string* error) {
    route_ = route;
    return true;
}

void AudioSession::beginInterruption() {
    interrupted_ = true;
    // Beginning an interruption deactivates the session; ending one leaves active_ false, so
    // reactivating is up to the caller through setActive.
    active_ = false;
    NotificationCenter::defaultCenter().post(kAudioSessionInterruptionNotification, {},
                                             {{kAudioSessionInterruptionTypeKey, kAudioSessionInterruptionBegan}});
}

void AudioSession::endInterruption(bool shouldResume) {
    interrupted_ = false;
    NotificationCenter::defaultCenter().post(
        kAudioSessionInterruptionNotification, {},
        {{kAudioSessionInterruptionTypeKey, kAudioSessionInterruptionEnded},
         {kAudioSessionInterruptionOptionKey, shouldResume ? kAudioSessionInterruptionOptionShouldResume : 0}});
}

}  // namespace platform
