#pragma once
// The social-network client stand-in: the hooks an app calls at launch, when it
// is opened by URL, when it becomes active and when it ends. There is no
// social network here; the client records each call so tests and the host can
// see them.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Url.h"

namespace platform {

class SocialNetworkClient {
public:
    static SocialNetworkClient& shared();

    // The launch hook; answers whether launching may go on (always).
    bool applicationDidFinishLaunching(const nlohmann::json& launchOptions);
    // The open-URL handler: answers whether the URL was the client's own login
    // callback (a scheme starting with "fb").
    bool openURL(const Url& url, const std::string& sourceApplication, const nlohmann::json& annotation);
    // The app-events service's activation report.
    void activateApp();
    // Closes the active session of the older login interface.
    void closeActiveSession();

    // What the app called, in order: "launch", "openURL <url>", "activateApp", "closeActiveSession".
    const std::vector<std::string>& calls() const { return calls_; }

private:
    std::vector<std::string> calls_;
};

}  // namespace platform
