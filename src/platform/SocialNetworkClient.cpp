/*
 * Answers the app's social-network hooks by recording each call, in order, as a text that can be
 * read back.
 */
#include "platform/SocialNetworkClient.h"

#include "platform/Environment.h"

namespace platform {

SocialNetworkClient& SocialNetworkClient::shared() { return Environment::current().service<SocialNetworkClient>(); }

bool SocialNetworkClient::applicationDidFinishLaunching(const nlohmann::json&) {
    calls_.emplace_back("launch");
    return true;
}

// The source application and the annotation are not used; only the scheme decides.
bool SocialNetworkClient::openURL(const Url& url, const std::string&, const nlohmann::json&) {
    calls_.push_back("openURL " + url.absoluteString());
    // Case-insensitive prefix test: "FBabc" and "fbauth" match, "https" does not.
    return asciiLower(url.scheme()).rfind("fb", 0) == 0;
}

void SocialNetworkClient::activateApp() { calls_.emplace_back("activateApp"); }

void SocialNetworkClient::closeActiveSession() { calls_.emplace_back("closeActiveSession"); }

}  // namespace platform
