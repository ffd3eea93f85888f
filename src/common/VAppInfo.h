#pragma once
// The app-folder object of the media screens: the app's home, Documents, the
// video player's own folders under Library/Caches and Library/Preferences, and
// the bundle. One per running app, created on first use; creating it makes every
// missing folder (with its parents).

#include <string>

namespace tovimar {

class VAppInfo {
public:
    // Name of the video player's own folder under Library/Caches and Library/Preferences.
    static constexpr const char* kPlayerFolder = "VideoPlayer";

    VAppInfo();
    static VAppInfo& sharedInstance();

    const std::string& homePath() const { return homePath_; }
    const std::string& docmentsPath() const { return docmentsPath_; }
    const std::string& cachesPath() const { return cachesPath_; }
    const std::string& preferencesPath() const { return preferencesPath_; }
    const std::string& bundlePath() const { return bundlePath_; }

private:
    std::string homePath_;
    std::string docmentsPath_;
    std::string cachesPath_;
    std::string preferencesPath_;
    std::string bundlePath_;
};

}  // namespace tovimar
