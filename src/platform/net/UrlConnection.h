#pragma once
// A URL connection for HTTP logins: it runs a request in the background and,
// when the server asks for credentials (401 with WWW-Authenticate, Basic or
// Digest), hands the challenge to its delegate on the main thread. The delegate
// answers through the challenge's sender, at once or later (after asking the
// user): a credential repeats the request with it; continuing without one
// delivers the 401 answer; cancelling fails the connection. An unanswered
// challenge ends with a time-out (-1001) after the request's time-out interval,
// counted on the main run loop's clock.
//
// Credentials kept for the session live in the environment's CredentialStorage,
// in memory only; they are never written anywhere or logged.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/net/Http.h"

namespace platform {

enum class CredentialPersistence { None, ForSession, Permanent };

struct Credential {
    std::string user;
    std::string password;
    // None: used for this answer only. ForSession and Permanent: kept in the
    // credential storage until the app ends (nothing is kept on disk).
    CredentialPersistence persistence = CredentialPersistence::ForSession;

    bool operator==(const Credential& o) const { return user == o.user && password == o.password; }
};

// Where a server asks for credentials.
struct ProtectionSpace {
    std::string host;  // lower-case
    int port = 0;
    std::string realm;
    std::string scheme;    // the authentication scheme: "Basic" or "Digest"
    std::string protocol;  // "http" or "https"

    // A credential answers only challenges of its own space: same host (in any
    // case), port and realm.
    bool sameSpace(const ProtectionSpace& other) const;
};

// Credentials per protection space for the running app (an environment service).
class CredentialStorage {
public:
    static CredentialStorage& shared();

    // Keeps `credential` for `space`, replacing the one kept for it; a credential
    // whose persistence is None is not kept.
    void setCredential(const Credential& credential, const ProtectionSpace& space);
    std::optional<Credential> credentialFor(const ProtectionSpace& space) const;
    void removeCredential(const ProtectionSpace& space);
    std::size_t size() const { return entries_.size(); }

private:
    std::vector<std::pair<ProtectionSpace, Credential>> entries_;
};

class UrlConnection;

// Answers one challenge. Only the first answer counts; answers to a challenge
// the connection no longer waits for are ignored.
class AuthChallengeSender {
public:
    void useCredential(const Credential& credential);
    void continueWithoutCredential();
    void cancel();

private:
    friend class UrlConnection;
    std::weak_ptr<UrlConnection> connection_;
    std::uint64_t challengeId_ = 0;
};

struct AuthChallenge {
    ProtectionSpace protectionSpace;
    int previousFailureCount = 0;                  // credentials of this connection the server refused
    std::optional<Credential> proposedCredential;  // the last one refused, if any
    HttpResponse failureResponse;                  // the 401 answer
    std::shared_ptr<AuthChallengeSender> sender;
};

struct UrlError {
    int code = 0;  // an http_error code
    std::string description;
    std::string failingUrl;
};

// Every call comes on the main thread. Defaults: a challenge is answered by
// continuing without credentials; stored credentials are used.
class UrlConnectionDelegate {
public:
    virtual ~UrlConnectionDelegate() = default;
    virtual void didReceiveAuthenticationChallenge(UrlConnection& connection, const AuthChallenge& challenge);
    virtual bool connectionShouldUseCredentialStorage(UrlConnection& connection) { return true; }
    // A redirect (a 3xx answer with a Location) of a request that does not
    // follow redirects by itself (HttpRequest::followRedirects false): the
    // delegate gets the request the connection would send next and answers the
    // one to send, or none to take the redirect answer as the final one. It may
    // also cancel the connection here. The default follows the redirect.
    virtual std::optional<HttpRequest> willSendRequest(UrlConnection& connection, const HttpRequest& request,
                                                       const HttpResponse& redirectResponse) {
        return request;
    }
    virtual void didReceiveResponse(UrlConnection& connection, const HttpResponse& response) {}
    virtual void didReceiveData(UrlConnection& connection, const std::string& data) {}
    virtual void didFinishLoading(UrlConnection& connection) {}
    virtual void didFailWithError(UrlConnection& connection, const UrlError& error) {}
};

class UrlConnection : public std::enable_shared_from_this<UrlConnection> {
    struct Passkey {};

public:
    // Starts the request at once (on the main thread of the current environment).
    // The environment keeps the connection alive until it finishes, fails or is
    // cancelled; callers need not keep it. When the delegate is gone, the
    // connection ends without calling anyone.
    static std::shared_ptr<UrlConnection> start(HttpRequest request, std::weak_ptr<UrlConnectionDelegate> delegate);

    UrlConnection(Passkey, HttpRequest request, std::weak_ptr<UrlConnectionDelegate> delegate);
    ~UrlConnection();
    UrlConnection(const UrlConnection&) = delete;
    UrlConnection& operator=(const UrlConnection&) = delete;

    // Stops the connection; the delegate hears nothing more.
    void cancel();
    const HttpRequest& originalRequest() const { return request_; }
    bool isFinished() const { return state_ == State::Done; }

private:
    friend class AuthChallengeSender;
    enum class State { Loading, Challenged, Done };
    enum class Answer { UseCredential, ContinueWithout, Cancel };

    void send();
    void onResponse(const HttpResponse& response);
    // Asks the delegate about a redirect to `target`; true when it was handled.
    bool redirect(const HttpResponse& response);
    void challenge(const ProtectionSpace& space, const HttpResponse& response);
    void answer(std::uint64_t challengeId, Answer kind, const Credential* credential);
    void deliver(const HttpResponse& response);
    void fail(int code, const std::string& description);
    void finish();

    HttpRequest request_;
    // The request as the last redirect the delegate allowed left it.
    std::optional<HttpRequest> redirected_;
    int redirects_ = 0;
    std::weak_ptr<UrlConnectionDelegate> delegate_;
    State state_ = State::Loading;
    HttpClient::Handle exchange_;
    ScopedTimer challengeTimer_;
    std::string url_;                       // where the running attempt goes
    std::optional<Credential> credential_;  // sent with the running attempt
    ProtectionSpace credentialSpace_;       // the space credential_ answers
    AuthScheme credentialScheme_ = AuthScheme::Any;
    std::optional<bool> useStorage_;
    bool triedStored_ = false;
    int failures_ = 0;
    std::uint64_t challengeId_ = 0;
    ProtectionSpace space_;
    HttpResponse challengeResponse_;
};

// One challenge or credentials header (WWW-Authenticate, Authorization) split
// into schemes and their parameters. Parameter names are lower-cased; quoted
// values are unquoted. Malformed text gives what could be read before it.
struct AuthHeaderItem {
    std::string scheme;
    std::map<std::string, std::string> params;
};
std::vector<AuthHeaderItem> parseAuthHeader(std::string_view text);

}  // namespace platform
