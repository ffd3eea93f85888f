#pragma once
// The app's shared audio session: its category and whether it is active. A
// switch lets tests make category changes fail, as a busy device may refuse them.

#include <string>

namespace platform {

enum class AudioCategory { SoloAmbient, Ambient, Playback, Record, PlayAndRecord };
const char* audioCategoryName(AudioCategory c);

class AudioSession {
public:
    static AudioSession& sharedInstance();

    // False with a description in `error` when the change is refused.
    bool setCategory(AudioCategory category, std::string* error = nullptr);
    AudioCategory category() const { return category_; }
    bool setActive(bool active, std::string* error = nullptr);
    bool active() const { return active_; }

    // Test hook: every later category change fails until switched off again.
    void setRefusesCategoryChanges(bool refuse) { refuse_ = refuse; }

private:
    AudioCategory category_ = AudioCategory::SoloAmbient;
    bool active_ = false;
    bool refuse_ = false;
};

}  // namespace platform
