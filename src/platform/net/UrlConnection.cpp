/*
 * Runs one HTTP request through HttpClient for a delegate, following redirects itself when the
 * request does not let the client follow them, and answering Basic and Digest challenges. start
 * lists the connection in an environment-wide registry that keeps it alive; send, onResponse,
 * redirect, challenge and answer form a loop that ends in deliver or fail, and both call finish to
 * leave the registry. On a 401 it first tries a stored credential, once per protection space, and
 * otherwise gives the delegate an AuthChallenge whose sender answers through a challenge id that
 * goes stale with each new challenge. The delegate is held weakly, and state_ is checked again
 * after each call out because the delegate may cancel from any callback.
 */
#include "platform/net/UrlConnection.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/Environment.h"
#include "platform/net/HttpToken.h"
#include "platform/net/Url.h"

namespace platform {

namespace {

// Connections that are running, kept alive by the environment until they end.
struct ConnectionRegistry {
    // Owning pointers: a connection lives at least as long as it is listed here, and finish
    // removes it.
    std::vector<std::shared_ptr<UrlConnection>> live;
};

// The address `reference` (a Location header) names, seen from `base`; none
// when either cannot be read as a URL.
std::optional<std::string> resolveReference(const std::string& base, const std::string& reference) {
    // A reference that parses and has its own scheme is used as given.
    if (auto absolute = Url::parse(reference); absolute && !absolute->scheme().empty()) return reference;
    auto from = Url::parse(base);
    if (!from || from->scheme().empty() || from->host().empty()) return std::nullopt;
    std::string result;
    if (reference.rfind("//", 0) == 0) {
        // A network-path reference ("//other/x") takes only the base's scheme.
        result = from->scheme() + ":" + reference;
    } else {
        // Url keeps an IPv6 host without brackets, so they are put back before it goes into an
        // address.
        std::string host = from->host().find(':') != std::string::npos ? "[" + from->host() + "]" : from->host();
        // The port appears only when the base wrote one.
        std::string origin = from->scheme() + "://" + host + (from->port() ? ":" + std::to_string(*from->port()) : "");
        const std::string& path = from->rawPath().empty() ? std::string("/") : from->rawPath();
        if (!reference.empty() && reference[0] == '/')
            result = origin + reference;
        else if (!reference.empty() && reference[0] == '?')
            result = origin + path + reference;
        else
            result = origin + path.substr(0, path.rfind('/') + 1) + reference;
    }
    // The joined text must parse, so a reference holding blanks or other characters parse refuses
    // gives none.
    if (!Url::parse(result)) return std::nullopt;
    return result;
}

void skipSpaces(std::string_view s, std::size_t& i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
}

// Reads the longest run of token characters; empty, with i unchanged, when s[i] is not one.
std::string readToken(std::string_view s, std::size_t& i) {
    std::size_t start = i;
    while (i < s.size() && isTokenChar(s[i])) ++i;
    return std::string(s.substr(start, i - start));
}

// A quoted string starting at s[i] == '"'; backslash escapes the next character.
// An unclosed quote runs to the end.
std::string readQuoted(std::string_view s, std::size_t& i) {
    std::string out;
    ++i;
    while (i < s.size() && s[i] != '"') {
        // A backslash takes the next character literally, so \" reads as a quote; a lone backslash
        // at the very end is kept as itself.
        if (s[i] == '\\' && i + 1 < s.size()) ++i;
        out.push_back(s[i++]);
    }
    if (i < s.size()) ++i;  // closing quote
    return out;
}

// The protection space a 401 answer names, or none when it offers neither Basic
// nor Digest. Digest is preferred when both are offered.
std::optional<ProtectionSpace> protectionSpaceOf(const HttpResponse& response, const std::string& requestUrl) {
    // Over every WWW-Authenticate header (names compared case-insensitively), the first Basic item
    // and the first Digest item are kept.
    std::optional<AuthHeaderItem> basic, digest;
    for (const auto& [name, value] : response.headers) {
        if (asciiLower(name) != "www-authenticate") continue;
        for (auto& item : parseAuthHeader(value)) {
            std::string scheme = asciiLower(item.scheme);
            if (scheme == "digest" && !digest) digest = item;
            if (scheme == "basic" && !basic) basic = item;
        }
    }
    const std::optional<AuthHeaderItem>& chosen = digest ? digest : basic;
    if (!chosen) return std::nullopt;

    // The address after redirects is preferred; the request's address is the fallback when there
    // is none or it has no host.
    auto url = Url::parse(response.effectiveUrl.empty() ? requestUrl : response.effectiveUrl);
    if (!url || url->host().empty()) url = Url::parse(requestUrl);
    if (!url || url->host().empty()) return std::nullopt;

    ProtectionSpace space;
    space.protocol = asciiLower(url->scheme());
    space.host = asciiLower(url->host());
    // With no explicit port, 443 for https and 80 for anything else.
    space.port = url->port().value_or(space.protocol == "https" ? 443 : 80);
    auto realm = chosen->params.find("realm");
    if (realm != chosen->params.end()) space.realm = realm->second;
    // The scheme is written "Digest" or "Basic" whatever case the server used.
    space.scheme = digest ? "Digest" : "Basic";
    return space;
}

ConnectionRegistry& registry() { return Environment::current().service<ConnectionRegistry>(); }

}  // namespace

// ---- header parsing ----

std::vector<AuthHeaderItem> parseAuthHeader(std::string_view s) {
    std::vector<AuthHeaderItem> items;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == ',')) ++i;
        if (i >= s.size()) break;
        AuthHeaderItem item;
        item.scheme = readToken(s, i);
        // A scheme that is not a token ends the whole parse; the items read so far are still
        // returned.
        if (item.scheme.empty()) break;  // not a scheme: stop at what cannot be read
        for (;;) {
            // 'Digest realm="x", nonce=abc, Basic realm="y"' reads realm and nonce, then finds
            // "Basic" not followed by '=', goes back to the comma and leaves the loop, so the
            // outer loop reads Basic as a second item.
            std::size_t save = i;
            while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == ',')) ++i;
            std::string name = readToken(s, i);
            skipSpaces(s, i);
            // A token not followed by '=' is not a parameter, so i goes back to before it for the
            // outer loop.
            if (name.empty() || i >= s.size() || s[i] != '=') {
                // The next scheme begins here (or a token68, which Basic and
                // Digest challenges do not use).
                i = save;
                break;
            }
            ++i;
            skipSpaces(s, i);
            std::string value = (i < s.size() && s[i] == '"') ? readQuoted(s, i) : readToken(s, i);
            // Names are lower-cased, and a repeated name keeps its last value.
            item.params[asciiLower(name)] = value;
            skipSpaces(s, i);
        }
        items.push_back(std::move(item));
    }
    return items;
}

// ---- protection spaces and stored credentials ----

bool ProtectionSpace::sameSpace(const ProtectionSpace& other) const {
    // Protocol and scheme are not compared, so a credential stored for a Basic challenge also
    // matches a Digest one with the same host, port and realm.
    return asciiLower(host) == asciiLower(other.host) && port == other.port && realm == other.realm;
}

CredentialStorage& CredentialStorage::shared() { return Environment::current().service<CredentialStorage>(); }

void CredentialStorage::setCredential(const Credential& credential, const ProtectionSpace& space) {
    // Credentials with None persistence are never stored; a matching space has its credential
    // replaced, so setCredential keeps one entry per space.
    if (credential.persistence == CredentialPersistence::None) return;
    for (auto& [s, c] : entries_) {
        if (s.sameSpace(space)) {
            c = credential;
            return;
        }
    }
    entries_.emplace_back(space, credential);
}

std::optional<Credential> CredentialStorage::credentialFor(const ProtectionSpace& space) const {
    // The first matching entry wins.
    for (const auto& [s, c] : entries_)
        if (s.sameSpace(space)) return c;
    return std::nullopt;
}

void CredentialStorage::removeCredential(const ProtectionSpace& space) {
    // Removes every entry that matches.
    std::erase_if(entries_, [&](const auto& e) { return e.first.sameSpace(space); });
}

// ---- the challenge's sender ----

void AuthChallengeSender::useCredential(const Credential& credential) {
    // Does nothing once the connection is gone; answer also ignores it unless the connection still
    // waits on this very challenge.
    if (auto c = connection_.lock()) c->answer(challengeId_, UrlConnection::Answer::UseCredential, &credential);
}

void AuthChallengeSender::continueWithoutCredential() {
    if (auto c = connection_.lock()) c->answer(challengeId_, UrlConnection::Answer::ContinueWithout, nullptr);
}

void AuthChallengeSender::cancel() {
    if (auto c = connection_.lock()) c->answer(challengeId_, UrlConnection::Answer::Cancel, nullptr);
}

void UrlConnectionDelegate::didReceiveAuthenticationChallenge(UrlConnection&, const AuthChallenge& challenge) {
    // The default answer, which ends in the 401 response being delivered as an ordinary response.
    if (challenge.sender) challenge.sender->continueWithoutCredential();
}

// ---- the connection ----

std::shared_ptr<UrlConnection> UrlConnection::start(HttpRequest request,
                                                    std::weak_ptr<UrlConnectionDelegate> delegate) {
    // Created before the registry, so the storage outlives every connection.
    CredentialStorage::shared();
    auto connection = std::make_shared<UrlConnection>(Passkey{}, std::move(request), std::move(delegate));
    // Listed before send, so the connection has an owner while its first request is in flight even
    // if the caller drops the returned pointer.
    registry().live.push_back(connection);
    connection->send();
    return connection;
}

UrlConnection::UrlConnection(Passkey, HttpRequest request, std::weak_ptr<UrlConnectionDelegate> delegate)
    : request_(std::move(request)), delegate_(std::move(delegate)), url_(request_.url) {}

// Cancels any exchange still in flight; its callback would find the weak pointer expired anyway.
UrlConnection::~UrlConnection() { exchange_.cancel(); }

// The delegate is told nothing: finish only marks the connection done and takes it out of the
// registry.
void UrlConnection::cancel() {
    if (state_ == State::Done) return;
    exchange_.cancel();
    challengeTimer_.cancel();
    finish();
}

void UrlConnection::send() {
    state_ = State::Loading;
    // After a redirect the request the delegate chose replaces the original; url_ overrides its
    // address, since a 401 may have moved it.
    HttpRequest attempt = redirected_ ? *redirected_ : request_;
    attempt.url = url_;
    if (credential_) {
        attempt.credentials = std::make_pair(credential_->user, credential_->password);
        attempt.authScheme = credentialScheme_;
    }
    // The callback holds only a weak pointer, so a response that arrives after the connection is
    // gone is dropped.
    std::weak_ptr<UrlConnection> weak = weak_from_this();
    exchange_ = HttpClient::sendAsync(std::move(attempt), [weak](const HttpResponse& response) {
        if (auto self = weak.lock()) self->onResponse(response);
    });
}

void UrlConnection::onResponse(const HttpResponse& response) {
    // Responses are taken only while Loading; a cancelled, finished or challenged connection
    // ignores a late one.
    if (state_ != State::Loading) return;
    // self keeps the connection alive through finish, which may drop the registry's reference.
    auto self = shared_from_this();
    auto delegate = delegate_.lock();
    if (!delegate) {
        finish();
        return;
    }
    if (response.error != http_error::None) {
        fail(response.error, response.errorMessage);
        return;
    }
    // When the client does not follow redirects, the connection does; a 3xx without a usable
    // Location falls through and is handled as a normal response.
    if (!request_.followRedirects && redirect(response)) return;
    if (response.status == 401) {
        if (auto space = protectionSpaceOf(response, url_)) {
            // Answers go where the challenge came from (after redirects), so a
            // credential only ever reaches the server that asked for it.
            if (!response.effectiveUrl.empty()) url_ = response.effectiveUrl;
            // The same space refusing again means the credential just sent failed.
            if (credential_ && credentialSpace_.sameSpace(*space)) {
                ++failures_;
            } else if (credential_) {
                // A new protection space: the credential sent was not for it.
                credential_.reset();
                failures_ = 0;
                triedStored_ = false;
            }
            // The stored credential is tried once per protection space; if it fails too, the
            // delegate decides.
            if (!triedStored_) {
                // The delegate is asked about storage once per connection, and the answer is kept.
                if (!useStorage_) useStorage_ = delegate->connectionShouldUseCredentialStorage(*this);
                // The delegate may have cancelled from inside that call.
                if (state_ != State::Loading) return;
                if (*useStorage_) {
                    auto stored = CredentialStorage::shared().credentialFor(*space);
                    // A stored credential equal to the one just refused is not sent again.
                    if (stored && !(credential_ && *credential_ == *stored)) {
                        triedStored_ = true;
                        credential_ = stored;
                        credentialSpace_ = *space;
                        credentialScheme_ = space->scheme == "Digest" ? AuthScheme::Digest : AuthScheme::Basic;
                        send();
                        return;
                    }
                }
            }
            // No stored credential left to try: the delegate gets the challenge with failures_ as
            // its previous failure count.
            challenge(*space, response);
            return;
        }
    }
    deliver(response);
}

bool UrlConnection::redirect(const HttpResponse& response) {
    const int status = response.status;
    // Only these five statuses redirect; anything else, or a redirect whose Location is missing or
    // does not resolve, returns false.
    if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308) return false;
    auto location = response.header("Location");
    if (!location) return false;
    auto target = resolveReference(url_, *location);
    if (!target) return false;
    auto delegate = delegate_.lock();
    if (!delegate) {
        finish();
        return true;
    }
    // The count rises before the check, so at most kMaxRequestRedirects redirects are followed.
    if (++redirects_ > kMaxRequestRedirects) {
        fail(http_error::HTTPTooManyRedirects, "too many redirects");
        return true;
    }
    // Each hop starts from the last request sent, so a method already changed to GET stays GET.
    HttpRequest next = redirected_ ? *redirected_ : request_;
    next.url = *target;
    // 303 always becomes a GET without body, as do 301 and 302 after a POST; 307 and 308 keep
    // method and body.
    if (status == 303 || ((status == 301 || status == 302) && next.method == "POST")) {
        next.method = "GET";
        next.body.clear();
    }
    auto self = shared_from_this();
    // The delegate may change the request, or return none to stop; with none, the redirect
    // response itself is delivered.
    auto chosen = delegate->willSendRequest(*this, next, response);
    if (state_ == State::Done) return true;  // cancelled from the callback
    if (!chosen) {
        deliver(response);
        return true;
    }
    // Credentials go only to the host that asked for them.
    auto from = Url::parse(url_), to = Url::parse(chosen->url);
    // Hosts compare case-insensitively; a host change, or an address that does not parse, drops
    // the credential and resets the failure count and the stored-credential attempt.
    if (!from || !to || asciiLower(from->host()) != asciiLower(to->host())) {
        credential_.reset();
        failures_ = 0;
        triedStored_ = false;
    }
    url_ = chosen->url;
    // Later attempts and redirects start from this request.
    redirected_ = std::move(*chosen);
    send();
    return true;
}

void UrlConnection::challenge(const ProtectionSpace& space, const HttpResponse& response) {
    auto delegate = delegate_.lock();
    if (!delegate) {
        finish();
        return;
    }
    state_ = State::Challenged;
    space_ = space;
    challengeResponse_ = response;
    auto sender = std::make_shared<AuthChallengeSender>();
    sender->connection_ = weak_from_this();
    // Each challenge takes a new id, so a sender from an earlier challenge no longer answers.
    sender->challengeId_ = ++challengeId_;

    AuthChallenge challenge;
    challenge.protectionSpace = space;
    challenge.previousFailureCount = failures_;
    challenge.proposedCredential = credential_;
    challenge.failureResponse = response;
    challenge.sender = sender;

    double timeout = request_.timeout;
    // A missing, infinite, NaN or non-positive timeout falls back to kDefaultRequestTimeout.
    if (!std::isfinite(timeout) || timeout <= 0) timeout = kDefaultRequestTimeout;
    std::weak_ptr<UrlConnection> weak = weak_from_this();
    std::uint64_t id = challengeId_;
    // Armed before the delegate hears of the challenge, so an answer given from inside that call
    // cancels it; when it fires it fails the connection only if this same challenge is still open.
    challengeTimer_ = Environment::current().runLoop().after(timeout, [weak, id] {
        auto self = weak.lock();
        if (!self || self->state_ != State::Challenged || self->challengeId_ != id) return;
        self->fail(http_error::TimedOut, "the request timed out");
    });
    delegate->didReceiveAuthenticationChallenge(*this, challenge);
}

void UrlConnection::answer(std::uint64_t challengeId, Answer kind, const Credential* credential) {
    // Stale or repeated answers are ignored: after the first answer, state_ is no longer
    // Challenged.
    if (state_ != State::Challenged || challengeId != challengeId_) return;
    auto self = shared_from_this();
    challengeTimer_.cancel();
    switch (kind) {
        case Answer::UseCredential:
            // credential is non-null for this kind, as the senders pass nullptr only with the
            // other two; it is stored only if its persistence allows, and is used for the resend
            // either way.
            if (credential->persistence != CredentialPersistence::None)
                CredentialStorage::shared().setCredential(*credential, space_);
            credential_ = *credential;
            credentialSpace_ = space_;
            credentialScheme_ = space_.scheme == "Digest" ? AuthScheme::Digest : AuthScheme::Basic;
            send();
            break;
        case Answer::ContinueWithout:
            state_ = State::Loading;
            // The 401 response saved by challenge becomes the final response.
            deliver(challengeResponse_);
            break;
        case Answer::Cancel: fail(http_error::UserCancelledAuthentication, "the user cancelled authentication"); break;
    }
}

void UrlConnection::deliver(const HttpResponse& response) {
    auto self = shared_from_this();
    auto delegate = delegate_.lock();
    if (!delegate) {
        finish();
        return;
    }
    // The delegate may cancel from any of these calls; it then hears nothing more.
    state_ = State::Loading;
    delegate->didReceiveResponse(*this, response);
    if (state_ == State::Done) return;
    // didReceiveData is skipped for an empty body.
    if (!response.body.empty()) {
        delegate->didReceiveData(*this, response.body);
        if (state_ == State::Done) return;
    }
    // Finished before didFinishLoading, so the delegate sees the connection as done and a cancel
    // from there does nothing.
    finish();
    delegate->didFinishLoading(*this);
}

void UrlConnection::fail(int code, const std::string& description) {
    auto self = shared_from_this();
    auto delegate = delegate_.lock();
    // Finished before the delegate hears, as in deliver; the error names the original request's
    // address, passed through urlWithoutCredentials, not where redirects led.
    finish();
    if (delegate) delegate->didFailWithError(*this, UrlError{code, description, urlWithoutCredentials(request_.url)});
}

void UrlConnection::finish() {
    // finish can be reached more than once (a cancel after a failure, for one); only the first
    // call does anything.
    if (state_ == State::Done) return;
    state_ = State::Done;
    challengeTimer_.cancel();
    // Without a current environment the registry is not touched.
    if (!Environment::hasCurrent()) return;
    auto& live = registry().live;
    // Removing the entry can drop the last owning reference, which is why onResponse, redirect,
    // answer, deliver and fail take a shared_ptr to the connection first.
    std::erase_if(live, [this](const std::shared_ptr<UrlConnection>& c) { return c.get() == this; });
}

}  // namespace platform
