/*
 * Simulates a social-network client. Each call is recorded as text in calls_. Session state is an
 * open flag and a permission set. Every completion is posted to a later main-loop turn. Only one
 * login waits at a time: it is answered automatically from nextAnswer_, or by hand through
 * answerLogin(). A granted login stores a fresh random token in the keychain. Graph requests check
 * that stored token, not the session flag, so sessions and logins are independent.
 */
#include "platform/services/SocialNetworkClient.h"

#include <openssl/rand.h>

#include "platform/core/Environment.h"
#include "platform/core/Recorder.h"
#include "platform/core/RunLoop.h"
#include "platform/services/Keychain.h"
#include "platform/text/Crypto.h"
#include "platform/ui/Describe.h"

namespace platform {

SocialNetworkClient& SocialNetworkClient::shared() { return Environment::current().service<SocialNetworkClient>(); }

bool SocialNetworkClient::applicationDidFinishLaunching(const nlohmann::json&) {
    calls_.emplace_back("launch");
    return true;
}

bool SocialNetworkClient::openURL(const Url& url, const std::string&, const nlohmann::json&) {
    calls_.push_back("openURL " + url.absoluteString());
    // rfind at position 0 is a prefix test: only URLs whose scheme starts with "fb" (any case) are
    // handled.
    return asciiLower(url.scheme()).rfind("fb", 0) == 0;
}

void SocialNetworkClient::activateApp() { calls_.emplace_back("activateApp"); }

void SocialNetworkClient::closeActiveSession() { calls_.emplace_back("closeActiveSession"); }

// Closing the session also drops its permissions.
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
    // The call is recorded before the throw, so calls_ lists it even when the session is closed.
    if (!sessionOpen_)
        throw SocialNetworkError("an attempt was made to request new permissions for a session that is not open");
    std::optional<std::string> error;
    // Granted permissions are merged into the session's set. The handler is always posted, never
    // called synchronously.
    if (grantsPermissions_)
        permissions_.insert(permissions.begin(), permissions.end());
    else
        error = "The user denied the permissions";
    RunLoop::main().post([handler = std::move(handler), error] {
        if (handler) handler(error);
    });
}

void SocialNetworkClient::post(const std::string& what, PostCompletion done) {
    std::optional<std::string> error;
    // Checked in order: closed session, then the configured post error, then the "publish_actions"
    // permission.
    if (!sessionOpen_)
        error = "The session is not open";
    else if (postError_)
        error = postError_;
    else if (!permissions_.count("publish_actions"))
        error = "The session has no permission to publish";
    nlohmann::json result = nlohmann::json::object();
    if (!error) {
        // The id grows only for posts that succeed. A failed post gets an empty object.
        result["id"] = std::to_string(nextPostId_++);
        record("facebook", what + " posted, id " + result["id"].get<std::string>());
    }
    RunLoop::main().post([done = std::move(done), result, error] {
        if (done) done(result, error);
    });
}

void SocialNetworkClient::postStatusUpdate(const std::string& message, PostCompletion done) {
    calls_.emplace_back("postStatusUpdate");
    // This repeats post()'s checks, so posts_ holds only messages that were actually posted.
    bool ok = sessionOpen_ && !postError_ && permissions_.count("publish_actions");
    if (ok) posts_.push_back(message);
    post("status update " + ui::quoteText(message), std::move(done));
}

void SocialNetworkClient::uploadPhoto(const ui::Image& photo, PostCompletion done) {
    calls_.emplace_back("uploadPhoto");
    bool ok = sessionOpen_ && !postError_ && permissions_.count("publish_actions");
    if (ok) ++photos_;
    post("photo " + (photo.name.empty() ? std::string("(data)") : photo.name), std::move(done));
}

// ---- the current login generation ----

void SocialNetworkClient::logInWithReadPermissions(const std::vector<std::string>& readPermissions,
                                                   LoginHandler handler) {
    std::string list;
    for (const auto& p : readPermissions) list += (list.empty() ? "" : ",") + p;
    calls_.push_back("logIn " + list);
    // The displaced login's handler gets a cancelled result on a later turn.
    if (pendingLogin_) {
        // A second login while one is shown: the first ends as cancelled.
        auto first = std::move(pendingLogin_);
        pendingLogin_ = nullptr;
        SocialLoginResult cancelled;
        cancelled.cancelled = true;
        RunLoop::main().post([first, cancelled] { first(cancelled, std::nullopt); });
    }
    requested_ = readPermissions;
    // An empty handler is replaced, so a non-empty pendingLogin_ reliably means a login is
    // waiting. answerLogin and finishLogin depend on that.
    if (!handler) handler = [](const SocialLoginResult&, std::optional<std::string>) {};
    pendingLogin_ = std::move(handler);
    record("facebook", "login asks for " + list);
    if (nextAnswer_) {
        SocialLoginAnswer answer = *nextAnswer_;
        // The task checks pendingLogin_ when it runs. If answerLogin answered first, it does
        // nothing; if a newer login replaced this one, it answers the newer login.
        RunLoop::main().post([this, answer] {
            if (pendingLogin_) finishLogin(answer);
        });
    }
}

bool SocialNetworkClient::answerLogin(SocialLoginAnswer answer) {
    if (!pendingLogin_) return false;
    finishLogin(answer);
    return true;
}

void SocialNetworkClient::finishLogin(SocialLoginAnswer answer) {
    // pendingLogin_ is cleared before the result is built, so no second answer can reach the same
    // handler.
    auto handler = std::move(pendingLogin_);
    pendingLogin_ = nullptr;
    SocialLoginResult result;
    std::optional<std::string> error;
    if (answer == SocialLoginAnswer::Error) {
        error = "The login could not be completed";
        record("facebook", "login failed");
    } else if (answer == SocialLoginAnswer::Cancel) {
        result.cancelled = true;
        record("facebook", "login cancelled");
    } else {
        // Each requested permission goes to the declined set if it is in declined_, otherwise to
        // the granted set.
        for (const auto& p : requested_)
            (declined_.count(p) ? result.declinedPermissions : result.grantedPermissions).insert(p);
        // If the token cannot be stored, the result still carries the permissions but an error is
        // added.
        if (!keepNewAccessToken())
            error = "The access token could not be kept";
        else
            record("facebook", "login granted");
    }
    RunLoop::main().post([handler, result, error] { handler(result, error); });
}

std::optional<std::string> SocialNetworkClient::currentAccessToken() const {
    auto token = Keychain::shared().passwordForService(kKeychainService, kKeychainAccount);
    // An empty stored token counts as having no token.
    if (token && token->empty()) return std::nullopt;
    return token;
}

bool SocialNetworkClient::keepNewAccessToken() {
    // A fresh random token, kept only in the keychain.
    unsigned char bytes[16];
    // RAND_bytes returns 1 on success. The 16 bytes become 32 hex digits after the fixed prefix.
    if (RAND_bytes(bytes, sizeof bytes) != 1) return false;
    std::string token = "EAA" + crypto::toHex(bytes, sizeof bytes);
    return Keychain::shared().setPassword(token, kKeychainService, kKeychainAccount);
}

void SocialNetworkClient::clearAccessToken() { Keychain::shared().deletePassword(kKeychainService, kKeychainAccount); }

// Only the stored token is removed; the session flag and permissions stay as they are.
void SocialNetworkClient::logOut() {
    calls_.emplace_back("logOut");
    clearAccessToken();
    record("facebook", "logged out");
}

void SocialNetworkClient::startGraphRequest(const std::string& path, const nlohmann::json&, GraphCompletion done) {
    calls_.push_back("graph " + path);
    nlohmann::json result = nlohmann::json::object();
    std::optional<std::string> error;
    // The parameters are ignored, and "me" is the only path that can succeed.
    if (!currentAccessToken())
        error = "An active access token must be used to query information about the current user";
    else if (path == "me" && meError_)
        error = meError_;
    else if (path == "me")
        result = me_;
    else
        error = "Unsupported request: " + path;
    RunLoop::main().post([done = std::move(done), result, error] {
        if (done) done(result, error);
    });
}

}  // namespace platform
