#pragma once
// The social-network client stand-in: the hooks an app calls at launch, when it
// is opened by URL, when it becomes active and when it ends; the older login
// session that posting needs (permissions, a request for publish permissions,
// status updates and photo uploads answered with a post id); and the current
// login generation (a login with read permissions answered by the host or a
// test, the access token kept in the keychain across launches and cleared at
// log-out, and Graph requests such as "me"). There is no social network here;
// the client records each call so tests and the host can see them, and tests
// set how the session and the network answer. The token is never recorded.

#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/net/Url.h"
#include "platform/ui/Image.h"

namespace platform {

// Raised by session calls that need an open login session when none is open.
class SocialNetworkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How the user answers the login screen of the current generation.
enum class SocialLoginAnswer { Grant, Cancel, Error };

// What a login of the current generation ends with (besides an error).
struct SocialLoginResult {
    bool cancelled = false;
    std::set<std::string> grantedPermissions;
    std::set<std::string> declinedPermissions;
};

class SocialNetworkClient {
public:
    // Where the access token is kept in the keychain.
    inline static constexpr const char* kKeychainService = "social-network";
    inline static constexpr const char* kKeychainAccount = "access-token";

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
    // with the reply ({"id": ...}) when the post went through. Without an open
    // session or the publish permission, or when a test made posts fail, it gets
    // an error and an empty reply.
    using PostCompletion = std::function<void(const nlohmann::json& result, std::optional<std::string> error)>;
    void postStatusUpdate(const std::string& message, PostCompletion done);
    // Uploads a photo, answered as a status update is.
    void uploadPhoto(const ui::Image& photo, PostCompletion done);
    void setPostError(std::optional<std::string> error) { postError_ = std::move(error); }
    // Status updates that went through, oldest first.
    const std::vector<std::string>& statusUpdates() const { return posts_; }
    std::size_t photoUploads() const { return photos_; }

    // ---- the current login generation ----
    using LoginHandler = std::function<void(const SocialLoginResult& result, std::optional<std::string> error)>;
    // Shows the login for `readPermissions`. The answer is the one set before
    // (setNextLoginAnswer) or, without one, waits for answerLogin. It arrives on
    // a later turn of the run loop. A grant keeps a new access token.
    void logInWithReadPermissions(const std::vector<std::string>& readPermissions, LoginHandler handler);
    bool loginPending() const { return static_cast<bool>(pendingLogin_); }
    // The user answers the login shown; false when none is shown.
    bool answerLogin(SocialLoginAnswer answer);
    // The answer the next login gets at once (the host's and tests' choice).
    void setNextLoginAnswer(std::optional<SocialLoginAnswer> answer) { nextAnswer_ = answer; }
    // Permissions the user declines while granting the others.
    void setDeclinedPermissions(std::set<std::string> declined) { declined_ = std::move(declined); }
    // The access token kept in the keychain, if any.
    std::optional<std::string> currentAccessToken() const;
    // Forgets the token (log-out and the app's own clearing).
    void clearAccessToken();
    // Keeps a fresh token, as a granted login does (the host's and tests' way to
    // start with the user logged in). False when the keychain cannot keep it.
    bool keepNewAccessToken();
    void logOut();
    // A Graph request; the completion runs on a later turn of the run loop.
    // "me" is answered with the user (setMeAnswer) or an error (setMeError);
    // without an access token every request fails.
    using GraphCompletion = std::function<void(const nlohmann::json& result, std::optional<std::string> error)>;
    void startGraphRequest(const std::string& path, const nlohmann::json& parameters, GraphCompletion done);
    void setMeAnswer(nlohmann::json user) { me_ = std::move(user); }
    void setMeError(std::optional<std::string> error) { meError_ = std::move(error); }

    // What the app called, in order: "launch", "openURL <url>", "activateApp",
    // "closeActiveSession", "requestPublishPermissions <list> <audience>",
    // "postStatusUpdate", "uploadPhoto", "logIn <list>", "logOut", "graph <path>".
    const std::vector<std::string>& calls() const { return calls_; }

private:
    std::vector<std::string> calls_;
    bool sessionOpen_ = false;
    std::set<std::string> permissions_;
    bool grantsPermissions_ = true;
    std::optional<std::string> postError_;
    std::vector<std::string> posts_;
    std::size_t photos_ = 0;
    std::size_t nextPostId_ = 1;
    // The current generation.
    void finishLogin(SocialLoginAnswer answer);
    void post(const std::string& what, PostCompletion done);
    LoginHandler pendingLogin_;
    std::vector<std::string> requested_;
    std::optional<SocialLoginAnswer> nextAnswer_;
    std::set<std::string> declined_;
    nlohmann::json me_ = {{"id", "1000000001"}, {"name", "Test User"}, {"email", "test.user@example.com"}};
    std::optional<std::string> meError_;
};

}  // namespace platform
