#include "platform/services/AudioSession.h"

#include "platform/core/Environment.h"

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

bool AudioSession::setCategory(AudioCategory category, std::string* error) {
    if (refuse_) {
        if (error) *error = "the audio session refused the category";
        return false;
    }
    category_ = category;
    return true;
}

bool AudioSession::setActive(bool active, std::string* error) {
    active_ = active;
    return true;
}

}  // namespace platform
