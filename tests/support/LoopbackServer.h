#pragma once
// Loopback servers that stand for every network peer in tests. A LoopbackServer
// is an HTTP server on 127.0.0.1 on a free port, serving on its own threads from
// construction to destruction. It records every request, answers with scripted
// replies per path, can require Basic or Digest credentials on a path, and can
// hold requests unanswered (for time-outs and retries) until the test releases
// them or the server stops. Made with test certificates, it speaks TLS (https)
// under the server certificate they hold. Nothing here sleeps: waits are on
// condition variables with a real-time limit.
//
// RawReplyServer answers every connection with fixed bytes (or none) and closes
// it, for peers that do not speak HTTP properly.

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/net/Http.h"

namespace tovimar::test {

struct ServerReply {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
    platform::Headers headers;
    // Media: true answers a Range request with 206 and the bytes asked for
    // (Content-Range); false answers the whole body, chunked, whatever was
    // asked; none leaves ranges to the server library.
    std::optional<bool> ranges{};
    // The body goes out at this pace (0: as fast as it can).
    double bytesPerSecond = 0;
    // After this many bytes of the body the reply stalls until release(path)
    // or the server stops.
    std::optional<std::size_t> stallAfterBytes{};
    // The body compressed (gzip or Brotli) when the client accepts it; by
    // default it goes as given.
    bool compressed = false;
};

// A reply of an HTML page.
inline ServerReply htmlReply(std::string body) {
    ServerReply reply;
    reply.body = std::move(body);
    reply.contentType = "text/html; charset=utf-8";
    return reply;
}

struct ServerFormPart {
    std::string name;
    std::string fileName;
    std::string contentType;
    std::string data;
};

struct ServerRequest {
    std::string method;
    std::string path;   // decoded, without the query
    std::string query;  // raw, without "?"
    platform::Headers headers;
    std::string body;  // multipart/form-data bodies come as `parts` instead
    std::vector<ServerFormPart> parts;

    std::optional<std::string> header(const std::string& name) const;  // any case
    const ServerFormPart* part(const std::string& name) const;
};

class TestCertificates;

class LoopbackServer {
public:
    LoopbackServer();
    // An https server presenting the server certificate of `tls`.
    explicit LoopbackServer(const TestCertificates& tls);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const;
    // "http://127.0.0.1:<port>" (https for a TLS server) followed by `pathAndQuery`.
    std::string url(const std::string& pathAndQuery = "/") const;

    // What `path` answers (exact path, without the query).
    void reply(const std::string& path, ServerReply reply);
    // What every other path answers (200 "ok" unless set).
    void defaultReply(ServerReply reply);
    // `path` answers 401 with a Basic (or Digest) challenge for `realm` until a
    // request carries these credentials; then it answers its reply.
    void requireBasicAuth(const std::string& path, const std::string& user, const std::string& password,
                          const std::string& realm);
    void requireDigestAuth(const std::string& path, const std::string& user, const std::string& password,
                           const std::string& realm);
    // Requests to `path` get no answer until release(path) or the server stops.
    void hold(const std::string& path);
    // The first `count` requests to `path` are held; later ones are answered.
    void holdFirst(const std::string& path, std::size_t count);
    // Answers the requests held on `path` and stops holding new ones; replies
    // stalled on `path` go on.
    void release(const std::string& path);

    // Requests held on `path` right now.
    std::size_t heldCount(const std::string& path) const;
    // Waits (real time) until `count` requests are held on `path`.
    bool waitForHeld(const std::string& path, std::size_t count, double realTimeout = 5) const;
    // Waits (real time) until `count` requests have arrived in all.
    bool waitForRequests(std::size_t count, double realTimeout = 5) const;
    // Waits (real time) until `count` requests to `path` have arrived.
    bool waitForRequestsTo(const std::string& path, std::size_t count, double realTimeout = 5) const;

    std::vector<ServerRequest> requests() const;
    std::vector<ServerRequest> requestsTo(const std::string& path) const;
    std::size_t requestCount() const;

    // A loopback port on which nothing listens: connecting is refused.
    static int refusedPort();
    // "http://127.0.0.1:<refusedPort>" followed by `path` as given.
    static std::string refusedUrl(const std::string& path = "");
    // A loopback port that takes connections and never answers: a request
    // sent there waits for its time-out (a server, or a proxy, gone silent).
    static int silentPort();

private:
    struct Impl;
    void start();
    std::unique_ptr<Impl> impl_;
};

class RawReplyServer {
public:
    // Reads each request's head, writes `reply` (possibly nothing) and closes.
    explicit RawReplyServer(std::string reply);
    ~RawReplyServer();
    RawReplyServer(const RawReplyServer&) = delete;
    RawReplyServer& operator=(const RawReplyServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& pathAndQuery = "/") const;
    std::size_t connections() const { return connections_; }

private:
    void serve();
    std::string reply_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> connections_{0};
    std::thread thread_;
};

}  // namespace tovimar::test
