#pragma once
// The social-network client stand-in: the hooks an app calls at launch, when it
// is opened by URL, when it becomes active and when it ends, and the parts of
// its login session that posting needs (permissions, a request for publish
// permissions, a status update). There is no social network here; the client
// records each call so tests and the host can see them, and tests set how the
// session and the network answer.

#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/net/Url.h"

namespace platform {

// Raised by session calls that need an open login session when none is open.
class SocialNetworkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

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

    // ---- the login session, as posting uses it ----
    // Whether a login session is open, and the permissions it holds.
    bool sessionOpen() const { return sessionOpen_; }
    const std::set<std::string>& sessionPermissions() const { return permissions_; }
    // Tests and the host open a session (the user logged in) or close it.
    void setSession(bool open, std::set<std::string> permissions = {});
    // Asks the user for more publish permissions for `audience`; the handler runs
    // on a later turn of the run loop with no error when they were granted.
    // Throws SocialNetworkError when no session is open.
    void requestNewPublishPermissions(const std::vector<std::string>& permissions, const std::string& audience,
                                      std::function<void(std::optional<std::string> error)> handler);
    // Whether the user grants the next permission requests (yes unless set).
    void setGrantsPermissions(bool grant) { grantsPermissions_ = grant; }
    // Posts a status update; the completion runs on a later turn of the run loop
    // with no error when the post went through. Without an open session, or when
    // a test made posts fail, it gets an error.
    void postStatusUpdate(const std::string& message, std::function<void(std::optional<std::string> error)> done);
    void setPostError(std::optional<std::string> error) { postError_ = std::move(error); }
    // Status updates that went through, oldest first.
    const std::vector<std::string>& statusUpdates() const { return posts_; }

    // What the app called, in order: "launch", "openURL <url>", "activateApp",
    // "closeActiveSession", "requestPublishPermissions <list> <audience>", "postStatusUpdate".
    const std::vector<std::string>& calls() const { return calls_; }

private:
    std::vector<std::string> calls_;
    bool sessionOpen_ = false;
    std::set<std::string> permissions_;
    bool grantsPermissions_ = true;
    std::optional<std::string> postError_;
    std::vector<std::string> posts_;
};

}  // namespace platform
