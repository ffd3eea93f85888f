#include "platform/services/SocialNetworkClient.h"

#include "platform/core/Environment.h"
#include "platform/core/Recorder.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Describe.h"

namespace platform {

SocialNetworkClient& SocialNetworkClient::shared() { return Environment::current().service<SocialNetworkClient>(); }

bool SocialNetworkClient::applicationDidFinishLaunching(const nlohmann::json&) {
    calls_.emplace_back("launch");
    return true;
}

bool SocialNetworkClient::openURL(const Url& url, const std::string&, const nlohmann::json&) {
    calls_.push_back("openURL " + url.absoluteString());
    return asciiLower(url.scheme()).rfind("fb", 0) == 0;
}

void SocialNetworkClient::activateApp() { calls_.emplace_back("activateApp"); }

void SocialNetworkClient::closeActiveSession() { calls_.emplace_back("closeActiveSession"); }

void SocialNetworkClient::setSession(bool open, std::set<std::string> permissions) {
    sessionOpen_ = open;
    permissions_ = open ? std::move(permissions) : std::set<std::string>{};
}

void SocialNetworkClient::requestNewPublishPermissions(const std::vector<std::string>& permissions,
                                                       const std::string& audience,
                                                       std::function<void(std::optional<std::string>)> handler) {
    std::string list;
    for (const auto& p : permissions) list += (list.empty() ? "" : ",") + p;
    calls_.push_back("requestPublishPermissions " + list + " " + audience);
    if (!sessionOpen_)
        throw SocialNetworkError("an attempt was made to request new permissions for a session that is not open");
    std::optional<std::string> error;
    if (grantsPermissions_)
        permissions_.insert(permissions.begin(), permissions.end());
    else
        error = "The user denied the permissions";
    RunLoop::main().post([handler = std::move(handler), error] {
        if (handler) handler(error);
    });
}

void SocialNetworkClient::postStatusUpdate(const std::string& message,
                                           std::function<void(std::optional<std::string>)> done) {
    calls_.emplace_back("postStatusUpdate");
    std::optional<std::string> error;
    if (!sessionOpen_)
        error = "The session is not open";
    else if (postError_)
        error = postError_;
    else if (!permissions_.count("publish_actions"))
        error = "The session has no permission to publish";
    if (!error) {
        posts_.push_back(message);
        record("facebook", "status update " + ui::quoteText(message));
    }
    RunLoop::main().post([done = std::move(done), error] {
        if (done) done(error);
    });
}

}  // namespace platform
