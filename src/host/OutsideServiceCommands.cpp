// Scenario commands for outside services: `serve KEY [PATH]` starts a loopback
// HTTP server in the host and points the settings key at it, so the app talks
// to it instead of the outside host the key names; `reply PATH STATUS BODY`
// scripts what the server last started answers on PATH. Unscripted paths
// answer 404. Replies go out as given, never compressed. `unreachable KEY`
// points the key at a loopback port where nothing listens, so the app's
// requests there fail at once, as for a server that cannot be reached. The
// servers and ports go with the app. In the transcript the address shows as
// <KEY>, so transcripts compare from one run to the next.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include "ads/AdSettings.h"
#include "common/AppSettings.h"
#include "common/MapHosts.h"
#include "feeds/FeedRequests.h"
#include "host/Host.h"
#include "host/ReplyAsGiven.h"
#include "platform/core/Environment.h"
#include "platform/core/Settings.h"

namespace tovimar::host {

namespace {

struct ScriptedReply {
    int status = 200;
    std::string body;
};

// One loopback server standing in for one outside host.
class ServedHost {
public:
    explicit ServedHost(std::string key) : key_(std::move(key)) {
        auto handler = [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); };
        server_.Get(".*", handler);
        server_.Post(".*", handler);
        server_.Put(".*", handler);
        server_.Delete(".*", handler);
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) return;
        thread_ = std::thread([this] {
            server_.listen_after_bind();
            ended_ = true;
        });
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!server_.is_running() && !ended_ && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    }
    ~ServedHost() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    ServedHost(const ServedHost&) = delete;
    ServedHost& operator=(const ServedHost&) = delete;

    bool running() const { return port_ > 0 && server_.is_running(); }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    const std::string& key() const { return key_; }
    void script(const std::string& path, ScriptedReply reply) {
        std::lock_guard<std::mutex> lock(mutex_);
        replies_[path] = std::move(reply);
    }

private:
    void answer(const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = replies_.find(req.path);
        if (it == replies_.end()) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        res.status = it->second.status;
        const std::string& body = it->second.body;
        char first = body.empty() ? ' ' : body.front();
        const char* type = first == '{' || first == '[' ? "application/json" : first == '<' ? "text/xml" : "text/plain";
        setReplyAsGiven(res, body, type);
    }

    std::string key_;
    httplib::Server server_;
    std::thread thread_;
    std::atomic<bool> ended_{false};
    int port_ = -1;
    std::mutex mutex_;
    std::map<std::string, ScriptedReply> replies_;
};

// A loopback port bound and never listening, for as long as the object
// lives: connections to it are refused, and no other program takes the port
// meanwhile.
class RefusedPort {
public:
    RefusedPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0) return;
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof addr;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &length) == 0)
            port_ = ntohs(addr.sin_port);
    }
    ~RefusedPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    RefusedPort(const RefusedPort&) = delete;
    RefusedPort& operator=(const RefusedPort&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// The servers and refused ports of one run, let go of when the run's environment ends.
struct ServedHosts {
    std::vector<std::unique_ptr<ServedHost>> hosts;
    std::vector<std::unique_ptr<RefusedPort>> refused;
    static ServedHosts& current() { return platform::Environment::current().service<ServedHosts>(); }
};

// Whether `key` names a host alone ("127.0.0.1:PORT"), not a whole address.
bool namesAHost(const std::string& key) { return key.size() >= 4 && key.compare(key.size() - 4, 4, "Host") == 0; }

// Points `key` at `address` ("http://127.0.0.1:PORT", with `path` for a key
// that holds a whole address), shown as <KEY> in the transcript.
void pointAt(const std::string& key, const std::string& address, const std::string& path) {
    platform::Settings::current().set(key, namesAHost(key) ? address.substr(7) : address + path);
    addTranscriptAlias(address, "<" + key + ">");
    addTranscriptAlias(address.substr(7), "<" + key + ">");
}

// Starts a server for `key` and points the key at it (a whole address with
// `path`, or "127.0.0.1:PORT" for a key that names a host); null when none starts.
ServedHost* startServer(Scenario& s, const std::string& key, const std::string& path) {
    auto host = std::make_unique<ServedHost>(key);
    if (!host->running()) {
        s.fail("serve could not start a loopback server");
        return nullptr;
    }
    pointAt(key, host->base(), path);
    s.out() << "  " << key << " is served by a loopback server\n";
    ServedHosts::current().hosts.push_back(std::move(host));
    return ServedHosts::current().hosts.back().get();
}

// The settings keys of the outside hosts and addresses the app reaches, which
// `serve` can stand in for, and one name that is no setting: a feed site that
// the scenario's pages name by its address (<feeds.sample>/feed.xml).
constexpr const char* kServedKeys[] = {
    settings::kBuilderServiceHost,
    settings::kBuilderDevelopmentHost,
    settings::kResellerServiceAddress,
    settings::kConnectivityCheckUrl,
    settings::kAppStoreLookupUrl,
    settings::kAppStoreSearchUrl,
    settings::kAppStoreWebHost,
    settings::kLastFmUrl,
    feeds::kGraphUrl,
    feeds::kYouTubeUrl,
    settings::kMapsWebHost,
    settings::kMapsSystemHost,
    ads::settings::kAdServer,
    ads::settings::kPublicIpPage,
    settings::kPaypalServiceHost,
    settings::kPaypalAppsHost,
    settings::kPayuCheckoutUrl,
    settings::kPayuTestCheckoutUrl,
    settings::kPayuTestSuccessUrl,
    settings::kPayuTestFailureUrl,
    settings::kWebsiteDetachedPage,
    settings::kCalendarSignInHost,
    settings::kCalendarAddress,
    "feeds.sample",
};

std::string servedKeyList() {
    std::string list;
    for (const char* key : kServedKeys) list += (list.empty() ? "" : ", ") + std::string(key);
    return list;
}

// Whether `key` is one of kServedKeys; if not, the line fails saying so.
bool knownKey(Scenario& s, const char* line, const std::string& key) {
    if (std::find(std::begin(kServedKeys), std::end(kServedKeys), key) != std::end(kServedKeys)) return true;
    s.fail(std::string(line) + " knows no key '" + shownInError(key) + "' (known: " + servedKeyList() + ")");
    return false;
}

bool serve(Scenario& s, const Arguments& args) {
    const std::string& key = args[0];
    const std::string& path = args[1];
    if (key.empty() || args.size() > 2 || (!path.empty() && path.front() != '/')) {
        s.fail("serve needs a settings key and, if the key holds a whole address, its path (serve KEY [/PATH])");
        return false;
    }
    if (!knownKey(s, "serve", key)) return false;
    return startServer(s, key, path) != nullptr;
}

bool unreachable(Scenario& s, const Arguments& args) {
    const std::string& key = args[0];
    const std::string& path = args[1];
    if (key.empty() || args.size() > 2 || (!path.empty() && path.front() != '/')) {
        s.fail("unreachable needs a settings key and, if the key holds a whole address, its path (unreachable KEY "
               "[/PATH])");
        return false;
    }
    if (!knownKey(s, "unreachable", key)) return false;
    auto port = std::make_unique<RefusedPort>();
    if (port->port() <= 0) {
        s.fail("unreachable could not hold a loopback port");
        return false;
    }
    pointAt(key, "http://127.0.0.1:" + std::to_string(port->port()), path);
    ServedHosts::current().refused.push_back(std::move(port));
    s.out() << "  " << key << " cannot be reached\n";
    return true;
}

bool reply(Scenario& s, const Arguments& args) {
    auto& hosts = ServedHosts::current().hosts;
    if (hosts.empty()) {
        s.fail("reply needs a server: start one with 'serve KEY' first");
        return false;
    }
    const std::string& path = args[0];
    const std::string& status = args[1];
    const std::string body = args.text(2);
    char* end = nullptr;
    long code = std::strtol(status.c_str(), &end, 10);
    if (path.empty() || path.front() != '/' || status.empty() || *end != '\0' || code < 100 || code > 599) {
        s.fail("reply needs PATH STATUS BODY (a path starting with /, a status from 100 to 599)");
        return false;
    }
    hosts.back()->script(path, ScriptedReply{static_cast<int>(code), body});
    return true;
}

const std::string kServeUsage =
    "serve KEY [/PATH]         a loopback server stands in for the outside host of settings key KEY, one of: " +
    servedKeyList();

const HostCommands registration{
    {"serve", kServeUsage, &serve},
    {"unreachable",
     "unreachable KEY [/PATH]   nothing listens where settings key KEY (one of serve's) leads: the app's requests "
     "there fail at once",
     &unreachable},
    {"reply", "reply PATH STATUS BODY    the server last started answers PATH with STATUS and BODY", &reply},
};

}  // namespace

bool serveReply(Scenario& s, const std::string& key, const std::string& path, int status, const std::string& body) {
    ServedHost* host = nullptr;
    for (auto& h : ServedHosts::current().hosts)
        if (h->key() == key) host = h.get();
    if (!host) host = startServer(s, key, path);
    if (!host) return false;
    host->script(path, ScriptedReply{status, body});
    return true;
}

}  // namespace tovimar::host
