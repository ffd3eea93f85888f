/*
 * Serves HTTP or HTTPS on a loopback port for tests, through an embedded httplib server whose
 * accept loop runs on its own thread. Every request, whatever its method, goes to Impl::handle,
 * which records it and then applies the PathRule for its path. The rule may hold the request until
 * release or shutdown, demand Basic or Digest credentials, and answer with the path's reply or the
 * fallback, either at once or streamed at a pace, stalling, or with ranges. One mutex guards
 * rules, requests and stopping, and one condition variable wakes held requests, stalled streams
 * and test waits alike. RawReplyServer and the refused and silent ports use plain sockets for
 * lower-level cases.
 */
#include "support/LoopbackServer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <map>
#include <mutex>
#include <stdexcept>

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "host/ReplyAsGiven.h"
#include "platform/net/Url.h"
#include "platform/net/UrlConnection.h"
#include "platform/text/Crypto.h"
#include "support/TestCertificates.h"

namespace tovimar::test {

namespace {

// ASCII lowercase on both sides, as header names and auth scheme words are matched without case.
bool equalsIgnoreCase(const std::string& a, const std::string& b) {
    return platform::asciiLower(a) == platform::asciiLower(b);
}

// Headers the server library adds to a request for its own use.
bool isServerPseudoHeader(const std::string& name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

std::chrono::duration<double> seconds(double s) { return std::chrono::duration<double>(s); }

enum class AuthKind { None, Basic, Digest };

// Everything set for one path. rules[path] creates it on first mention, including a request to a
// path never configured, which then gets no reply of its own, no auth and no hold.
struct PathRule {
    std::optional<ServerReply> reply;
    AuthKind auth = AuthKind::None;
    std::string user, password, realm;
    // holdAll holds every request until release(); holdFirst holds only the next that many,
    // counted down in handle.
    bool holdAll = false;
    std::size_t holdFirst = 0;
    std::uint64_t releases = 0;  // bumped by release(): wakes the held requests
    // The number of requests waiting on this rule right now, read by heldCount and waitForHeld.
    std::size_t held = 0;
};

}  // namespace

// Returns the first header whose name matches without case; later repeats of the same name are not
// seen.
std::optional<std::string> ServerRequest::header(const std::string& name) const {
    for (const auto& [n, v] : headers)
        if (equalsIgnoreCase(n, name)) return v;
    return std::nullopt;
}

const ServerFormPart* ServerRequest::part(const std::string& name) const {
    for (const auto& p : parts)
        if (p.name == name) return &p;
    return nullptr;
}

struct LoopbackServer::Impl {
    // `server` refers into `owned`, which is declared first and so is built first.
    explicit Impl(std::unique_ptr<httplib::Server> s) : owned(std::move(s)), server(*owned) {}
    std::unique_ptr<httplib::Server> owned;
    httplib::Server& server;
    std::string scheme = "http";
    std::thread thread;
    int port = 0;
    // The Digest nonce, set once in start(), sent in each challenge and required back in
    // authorized().
    std::string nonce;
    // Set by the listen thread when its loop returns, so that start() stops waiting even if
    // listening ends at once.
    std::atomic<bool> listenEnded{false};

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::map<std::string, PathRule> rules;
    ServerReply fallback{200, "ok", "text/plain", {}};
    std::vector<ServerRequest> requests;
    bool stopping = false;

    void handle(const httplib::Request& req, httplib::Response& res) {
        ServerRequest recorded;
        recorded.method = req.method;
        recorded.path = req.path;
        // The query is cut from the raw target at the first '?', as sent, rather than rebuilt from
        // parsed parameters.
        if (auto q = req.target.find('?'); q != std::string::npos) recorded.query = req.target.substr(q + 1);
        for (const auto& [name, value] : req.headers)
            if (!isServerPseudoHeader(name)) recorded.headers.emplace_back(name, value);
        recorded.body = req.body;
        for (const auto& [name, file] : req.files)
            recorded.parts.push_back({file.name, file.filename, file.content_type, file.content});

        // The request is recorded and announced before any hold, so waitForRequests also counts
        // requests still held.
        std::unique_lock<std::mutex> lock(mutex);
        requests.push_back(recorded);
        changed.notify_all();

        // operator[] makes a rule for an unknown path. The reference stays valid across the wait
        // below because std::map never moves its nodes.
        PathRule& rule = rules[req.path];
        bool holdThis = rule.holdAll;
        if (!holdThis && rule.holdFirst > 0) {
            --rule.holdFirst;
            holdThis = true;
        }
        if (holdThis) {
            // The wait ends on a change of `releases`, not of holdAll, so a hold() set again after
            // release() cannot trap a request already freed. For example, with releases at 3 when
            // held, release() makes it 4 and the wait ends.
            std::uint64_t generation = rule.releases;
            ++rule.held;
            changed.notify_all();
            changed.wait(lock, [&] { return stopping || rule.releases != generation; });
            --rule.held;
            changed.notify_all();
            // A request freed by shutdown answers 503 and skips auth and the reply.
            if (stopping) {
                res.status = 503;
                res.set_content("stopping", "text/plain");
                return;
            }
        }
        // Credentials are checked after the hold, so a released request can still be challenged.
        if (rule.auth != AuthKind::None && !authorized(req, rule)) {
            res.status = 401;
            // The Digest challenge names qop "auth", this server's nonce and MD5, matching what
            // authorized() recomputes.
            if (rule.auth == AuthKind::Basic)
                res.set_header("WWW-Authenticate", "Basic realm=\"" + rule.realm + "\"");
            else
                res.set_header("WWW-Authenticate", "Digest realm=\"" + rule.realm + "\", qop=\"auth\", nonce=\"" +
                                                       nonce + "\", algorithm=MD5");
            res.set_content("authorization required", "text/plain");
            return;
        }
        // Read under handle's lock, which is held until return, so a concurrent reply() cannot
        // change the reply while it is copied out.
        const ServerReply& reply = rule.reply ? *rule.reply : fallback;
        for (const auto& [name, value] : reply.headers) res.set_header(name, value);
        // Only a reply with no ranges setting, no pace and no stall point goes out whole here;
        // every other reply goes to streamReply.
        if (!reply.ranges && reply.bytesPerSecond <= 0 && !reply.stallAfterBytes) {
            res.status = reply.status;
            if (reply.compressed)
                res.set_content(reply.body, reply.contentType);
            else
                host::setReplyAsGiven(res, reply.body, reply.contentType);
            return;
        }
        // The generation passed is the releases count at this moment, so only a release() after
        // this point resumes a stall.
        streamReply(req.path, reply, rule.releases, res);
    }

    // A body sent piece by piece: at a pace, stalling, with or without ranges.
    void streamReply(const std::string& path, const ServerReply& reply, std::uint64_t generation,
                     httplib::Response& res) {
        // Copied into a shared string because the providers run after handle returns and its lock
        // is gone, when reply() may already have replaced the rule's reply.
        auto body = std::make_shared<const std::string>(reply.body);
        const double pace = reply.bytesPerSecond;
        // With no stall point this is one past the end, which no offset reaches inside the body,
        // so nothing stalls.
        const std::size_t stallAt = reply.stallAfterBytes.value_or(body->size() + 1);
        auto write = [this, path, body, pace, stallAt, generation](std::size_t offset, std::size_t length,
                                                                   httplib::DataSink& sink) {
            if (offset >= body->size()) return false;
            length = std::min(length, body->size() - offset);
            // A paced body goes at most a second's worth at a time (a byte a
            // second goes a byte at a time).
            const std::size_t most =
                pace > 0 ? std::clamp<std::size_t>(static_cast<std::size_t>(pace), 1, 1024) : 16384;
            std::size_t piece = std::min<std::size_t>(length, most);
            // A piece crossing the stall point is cut to end there: stall at 100, offset 90 and a
            // 16384-byte piece give 10 bytes, and the next call, at offset 100, waits.
            if (offset < stallAt && offset + piece > stallAt) piece = stallAt - offset;
            // Waits for release() of this path or shutdown; on shutdown the body ends short by
            // returning false.
            if (offset >= stallAt) {
                std::unique_lock<std::mutex> lock(mutex);
                PathRule& rule = rules[path];
                changed.wait(lock, [&] { return stopping || rule.releases != generation; });
                if (stopping) return false;
            }
            if (piece == 0) return true;
            if (!sink.write(body->data() + offset, piece)) return false;
            if (pace > 0) {
                // The pause between pieces ends early when the server stops.
                std::unique_lock<std::mutex> lock(mutex);
                // wait_for returns true only if stopping became true, which ends the body early;
                // otherwise it returns after piece/pace seconds, such as 300/300 = 1 second.
                if (changed.wait_for(lock, seconds(static_cast<double>(piece) / pace), [&] { return stopping; }))
                    return false;
            }
            return true;
        };
        // Ranges set to false gives a chunked body with no length, written from each offset to the
        // end; ranges unset or true gives a provider of known length below.
        if (reply.ranges == false) {
            res.status = reply.status;
            res.set_chunked_content_provider(reply.contentType, [body, write](std::size_t offset,
                                                                             httplib::DataSink& sink) {
                if (offset >= body->size()) {
                    sink.done();
                    return true;
                }
                return write(offset, body->size() - offset, sink);
            });
            return;
        }
        // A 200 left unset lets the library answer a Range request with 206.
        if (reply.status != 200 || reply.ranges != true) res.status = reply.status;
        res.set_content_provider(body->size(), reply.contentType, write);
    }

    // Basic compares the text after the scheme word with base64 of user:password; Digest
    // recomputes the MD5 response from the rule, this server's nonce and the client's fields.
    bool authorized(const httplib::Request& req, const PathRule& rule) const {
        std::string given = req.get_header_value("Authorization");
        if (rule.auth == AuthKind::Basic) {
            auto space = given.find(' ');
            if (space == std::string::npos || !equalsIgnoreCase(given.substr(0, space), "Basic")) return false;
            return given.substr(space + 1) == platform::crypto::base64Encode(rule.user + ":" + rule.password);
        }
        auto items = platform::parseAuthHeader(given);
        // There must be exactly one item and it must be Digest; any key it lacks reads as empty
        // below.
        if (items.size() != 1 || !equalsIgnoreCase(items[0].scheme, "Digest")) return false;
        auto& p = items[0].params;
        auto get = [&](const std::string& key) {
            auto it = p.find(key);
            return it == p.end() ? std::string() : it->second;
        };
        // A nonce from another server instance fails here, since each instance makes its own.
        if (get("username") != rule.user || get("realm") != rule.realm || get("nonce") != nonce) return false;
        using platform::crypto::md5Hex;
        std::string ha1 = md5Hex(rule.user + ":" + rule.realm + ":" + rule.password);
        std::string ha2 = md5Hex(req.method + ":" + get("uri"));
        // With qop, the client's nc, cnonce and qop join the hash; without it, the shorter
        // ha1:nonce:ha2 form is used. The uri comes from the header, not from the request path.
        std::string expected =
            get("qop").empty()
                ? md5Hex(ha1 + ":" + nonce + ":" + ha2)
                : md5Hex(ha1 + ":" + nonce + ":" + get("nc") + ":" + get("cnonce") + ":" + get("qop") + ":" + ha2);
        return get("response") == expected;
    }
};

LoopbackServer::LoopbackServer() : impl_(std::make_unique<Impl>(std::make_unique<httplib::Server>())) { start(); }

LoopbackServer::LoopbackServer(const TestCertificates& tls)
    : impl_(std::make_unique<Impl>(std::make_unique<httplib::SSLServer>(tls.certificateFile().c_str(),
                                                                         tls.keyFile().c_str()))) {
    // An unusable certificate or key leaves the server invalid; throwing here stops start() from
    // binding a server that cannot serve.
    if (!impl_->server.is_valid()) throw std::runtime_error("loopback server: the test certificate is not usable");
    impl_->scheme = "https";
    start();
}

void LoopbackServer::start() {
    // A client that gave up closes its socket; answering it must not end the tests.
    std::signal(SIGPIPE, SIG_IGN);
    auto& s = impl_->server;
    // Held requests each keep a thread; leave room for the others.
    s.new_task_queue = [] { return new httplib::ThreadPool(32); };
    s.set_keep_alive_timeout(1);
    // Captures a raw pointer to Impl, which stays valid as long as impl_ lives.
    auto handler = [impl = impl_.get()](const httplib::Request& req, httplib::Response& res) {
        impl->handle(req, res);
    };
    // The pattern matches every path, so each of these methods reaches the same handler and the
    // rules are looked up only by path.
    s.Get(".*", handler);
    s.Post(".*", handler);
    s.Put(".*", handler);
    s.Patch(".*", handler);
    s.Delete(".*", handler);
    s.Options(".*", handler);
    // Mixes this object's address with the clock, so two servers alive in one test get different
    // nonces.
    impl_->nonce =
        platform::crypto::md5Hex(std::to_string(reinterpret_cast<std::uintptr_t>(this)) +
                                 std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    impl_->port = s.bind_to_any_port("127.0.0.1");
    if (impl_->port <= 0) throw std::runtime_error("loopback server: no free port");
    // The socket is listening already; connections wait in its backlog until
    // the accept loop runs.
    impl_->thread = std::thread([impl = impl_.get()] {
        impl->server.listen_after_bind();
        impl->listenEnded = true;
    });
    // stop() only takes effect once the accept loop runs: wait for it (a few
    // microseconds), so a server destroyed at once still stops.
    while (!impl_->server.is_running() && !impl_->listenEnded) std::this_thread::yield();
}

// stopping is set under the lock before the notify, so no held request or stall can miss the
// wake-up between its check and its wait. Held requests answer 503 and streams end; then the
// server stops and the listen thread is joined.
LoopbackServer::~LoopbackServer() {
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->changed.notify_all();
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

int LoopbackServer::port() const { return impl_->port; }

std::string LoopbackServer::url(const std::string& pathAndQuery) const {
    // A missing leading slash is added: "a?b=1" becomes "/a?b=1", and "" becomes "/".
    std::string tail = pathAndQuery.empty() || pathAndQuery[0] != '/' ? "/" + pathAndQuery : pathAndQuery;
    return impl_->scheme + "://127.0.0.1:" + std::to_string(impl_->port) + tail;
}

void LoopbackServer::reply(const std::string& path, ServerReply reply) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Sets only the reply; auth and hold settings for the same path stay as they were.
    impl_->rules[path].reply = std::move(reply);
}

void LoopbackServer::defaultReply(ServerReply reply) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->fallback = std::move(reply);
}

void LoopbackServer::requireBasicAuth(const std::string& path, const std::string& user, const std::string& password,
                                      const std::string& realm) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto& rule = impl_->rules[path];
    rule.auth = AuthKind::Basic;
    rule.user = user;
    rule.password = password;
    rule.realm = realm;
}

void LoopbackServer::requireDigestAuth(const std::string& path, const std::string& user, const std::string& password,
                                       const std::string& realm) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto& rule = impl_->rules[path];
    rule.auth = AuthKind::Digest;
    rule.user = user;
    rule.password = password;
    rule.realm = realm;
}

void LoopbackServer::hold(const std::string& path) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->rules[path].holdAll = true;
}

void LoopbackServer::holdFirst(const std::string& path, std::size_t count) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Replaces any count left over. holdFirst(path, 2) holds the next two requests, and any
    // further ones pass.
    impl_->rules[path].holdFirst = count;
}

// Clears both kinds of hold and bumps releases, which wakes every request held on the path and
// every stream stalled on it; later requests pass.
void LoopbackServer::release(const std::string& path) {
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        auto& rule = impl_->rules[path];
        rule.holdAll = false;
        rule.holdFirst = 0;
        ++rule.releases;
    }
    impl_->changed.notify_all();
}

std::size_t LoopbackServer::heldCount(const std::string& path) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto it = impl_->rules.find(path);
    return it == impl_->rules.end() ? 0 : it->second.held;
}

// True once at least `count` requests are held on the path, or false after realTimeout seconds of
// real time.
bool LoopbackServer::waitForHeld(const std::string& path, std::size_t count, double realTimeout) const {
    std::unique_lock<std::mutex> lock(impl_->mutex);
    return impl_->changed.wait_for(lock, seconds(realTimeout), [&] {
        auto it = impl_->rules.find(path);
        return it != impl_->rules.end() && it->second.held >= count;
    });
}

bool LoopbackServer::waitForRequests(std::size_t count, double realTimeout) const {
    std::unique_lock<std::mutex> lock(impl_->mutex);
    return impl_->changed.wait_for(lock, seconds(realTimeout), [&] { return impl_->requests.size() >= count; });
}

// Counts every recorded request to the path, held ones included, since recording comes before the
// hold.
bool LoopbackServer::waitForRequestsTo(const std::string& path, std::size_t count, double realTimeout) const {
    std::unique_lock<std::mutex> lock(impl_->mutex);
    return impl_->changed.wait_for(lock, seconds(realTimeout), [&] {
        return static_cast<std::size_t>(std::count_if(impl_->requests.begin(), impl_->requests.end(),
                                                      [&](const ServerRequest& r) { return r.path == path; })) >= count;
    });
}

std::vector<ServerRequest> LoopbackServer::requests() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->requests;
}

std::vector<ServerRequest> LoopbackServer::requestsTo(const std::string& path) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    std::vector<ServerRequest> out;
    for (const auto& r : impl_->requests)
        if (r.path == path) out.push_back(r);
    return out;
}

std::size_t LoopbackServer::requestCount() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->requests.size();
}

namespace {

// A socket bound to a loopback port: never listening, connections to the port
// are refused for as long as the process runs, and no other program can take
// the port meanwhile; listening, the system takes up to `backlog`
// connections whether or not anyone accepts them.
int bindLoopback(int& port, bool listening, int backlog = 16) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("loopback socket");
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, read back through getsockname below.
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        (listening && ::listen(fd, backlog) != 0)) {
        ::close(fd);
        throw std::runtime_error("loopback bind");
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

}  // namespace

int LoopbackServer::refusedPort() {
    // Bound once per process, on the first call, and never closed, so the same port stays refused
    // for every later caller.
    static int port = [] {
        int p = 0;
        bindLoopback(p, false);  // kept open on purpose
        return p;
    }();
    return port;
}

std::string LoopbackServer::refusedUrl(const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(refusedPort()) + path;
}

int LoopbackServer::silentPort() {
    static int port = [] {
        int p = 0;
        // Listening and never accepting: the system completes each connection
        // (past the backlog, it lets the client's handshake wait) and nobody
        // reads or answers. Kept open on purpose.
        bindLoopback(p, true, SOMAXCONN);
        return p;
    }();
    return port;
}

// ---- raw replies ----

RawReplyServer::RawReplyServer(std::string reply) : reply_(std::move(reply)) {
    // The reply is sent as raw bytes, so it need not be valid HTTP.
    std::signal(SIGPIPE, SIG_IGN);
    listenFd_ = bindLoopback(port_, true);
    thread_ = std::thread([this] { serve(); });
}

RawReplyServer::~RawReplyServer() {
    // Set before the shutdown, so serve() sees it when accept fails and returns instead of
    // treating the failure as an error.
    stopping_ = true;
    // Wakes the blocked accept().
    ::shutdown(listenFd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    ::close(listenFd_);
}

std::string RawReplyServer::url(const std::string& pathAndQuery) const {
    std::string tail = pathAndQuery.empty() || pathAndQuery[0] != '/' ? "/" + pathAndQuery : pathAndQuery;
    return "http://127.0.0.1:" + std::to_string(port_) + tail;
}

void RawReplyServer::serve() {
    while (!stopping_) {
        // Serves one connection at a time: each is read, answered and closed before the next is
        // accepted.
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (stopping_) return;
            // An interrupted or aborted accept is retried; any other error ends serving.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        ++connections_;
        // Read the request's head (bounded in size and time), then answer.
        timeval tv{2, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        std::string head;
        char buffer[4096];
        // Reads up to the blank line ending the head, or up to 64 KiB. The head is only waited
        // for, not parsed.
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            head.append(buffer, static_cast<std::size_t>(n));
        }
        std::size_t sent = 0;
        // send may take only part of the reply, so the loop sends the rest. MSG_NOSIGNAL keeps a
        // client that has closed its socket from raising SIGPIPE.
        while (sent < reply_.size()) {
            ssize_t n = ::send(fd, reply_.data() + sent, reply_.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }
}

}  // namespace tovimar::test
