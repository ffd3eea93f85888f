#include "platform/services/AudioSession.h"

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

bool AudioSession::setCategory(AudioCategory category, std::string* error) { return setCategory(category, 0, error); }

bool AudioSession::setCategory(AudioCategory category, unsigned options, std::string* error) {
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
