#include "platform/net/Http.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <random>
#include <sstream>
#include <string_view>

#include <curl/curl.h>
#include <openssl/rand.h>

#include "platform/core/Environment.h"
#include "platform/core/Queues.h"
#include "platform/core/Recorder.h"
#include "platform/core/RunLoop.h"
#include "platform/net/HttpToken.h"
#include "platform/net/RequestRecord.h"
#include "platform/net/TlsTrust.h"
#include "platform/net/Url.h"
#include "platform/text/Crypto.h"

namespace platform {

namespace {

void initCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The network library (and the TLS library under it) is set up before main
// runs. Its clean-up at exit is then registered before the worker queues
// exist, so it runs only after they have been joined, never under a worker
// still in an exchange.
const bool g_curlReady = (initCurl(), true);

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && asciiLower(a) == asciiLower(b);
}

bool startsAt(std::string_view text, std::size_t pos, std::string_view prefix) {
    return pos <= text.size() && text.substr(pos).starts_with(prefix);
}

std::string trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
    return std::string(s.substr(b, e - b));
}

// Whether `s` is an HTTP token (a method or header name): not empty, token characters only.
bool isToken(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!isTokenChar(c)) return false;
    return true;
}

bool holdsLineBreak(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// The scheme, lower-cased ("" when the text does not start with one).
std::string schemeOf(const std::string& url) {
    std::size_t i = 0;
    if (url.empty() || !std::isalpha(static_cast<unsigned char>(url[0]))) return "";
    while (i < url.size() &&
           (std::isalnum(static_cast<unsigned char>(url[i])) || url[i] == '+' || url[i] == '-' || url[i] == '.'))
        ++i;
    if (i >= url.size() || url[i] != ':') return "";
    return asciiLower(url.substr(0, i));
}

// ---- one exchange on libcurl ----

// What an exchange takes besides the request: the caller's cancel flag, the
// certificate authorities it trusts (none: the system's), and the run loop its
// answer goes to (none for a blocking exchange): an exchange is abandoned once
// it is cancelled or that loop is gone.
struct ExchangeContext {
    const std::atomic<bool>* cancelled = nullptr;
    std::optional<std::string> authorities;
    const MainThreadLink* owner = nullptr;
    bool abandoned() const { return (cancelled && cancelled->load()) || (owner && !owner->alive()); }
};

struct Transfer {
    std::string body;
    Headers headers;
    bool answered = false;  // a final status line arrived
    const ExchangeContext* context = nullptr;
    std::size_t maxBody = kDefaultMaxBodyBytes;
    bool tooLarge = false;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    if (t->body.size() + size * count > t->maxBody) {
        t->tooLarge = true;
        return 0;  // the library ends the exchange with a write error
    }
    t->body.append(data, size * count);
    return size * count;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        // A new response begins (after a redirect, a challenge or an interim
        // answer): only the last one's headers are kept.
        t->headers.clear();
        auto sp = line.find(' ');
        t->answered = sp != std::string_view::npos && !line.substr(sp + 1).starts_with("1");
    } else if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
        if (!t->headers.empty()) t->headers.back().second += " " + trim(line);
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        t->headers.emplace_back(std::string(line.substr(0, colon)), trim(line.substr(colon + 1)));
    }
    return size * count;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    // Cancelled, or the app whose loop would take the answer has ended: nobody would hear it.
    if (t->context->abandoned()) return 1;
    return queuesShuttingDown() ? 1 : 0;
}

long timeoutMillis(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) seconds = kDefaultRequestTimeout;
    double ms = std::ceil(seconds * 1000);
    return ms > 86400000.0 ? 86400000L : static_cast<long>(ms);
}

// Hosts never reached through a proxy: the ones named in no_proxy, and always
// this machine (a proxy elsewhere cannot reach our own loopback servers).
// The text is never destroyed: exchanges on worker threads may still read it
// while the process exits.
const std::string& noProxyHosts() {
    static const std::string& hosts = *new std::string([] {
        std::string list = "localhost,127.0.0.1,::1";
        for (const char* name : {"no_proxy", "NO_PROXY"}) {
            if (const char* v = std::getenv(name); v && *v) {
                list = std::string(v) == "*" ? "*" : std::string(v) + "," + list;
                break;
            }
        }
        return list;
    }());
    return hosts;
}

HttpResponse failure(int code, std::string message) {
    HttpResponse r;
    r.error = code;
    r.errorMessage = std::move(message);
    return r;
}

// Checks what curl must never see: unsupported schemes, a broken method,
// headers that would split into more headers.
std::optional<HttpResponse> refuse(const HttpRequest& request) {
    if (request.url.empty()) return failure(http_error::BadURL, "the address is empty");
    if (request.url.find('\0') != std::string::npos) return failure(http_error::BadURL, "the address is not valid");
    std::string scheme = schemeOf(request.url);
    if (scheme != "http" && scheme != "https") return failure(http_error::UnsupportedURL, "unsupported URL");
    if (!request.method.empty() && !isToken(request.method))
        return failure(http_error::BadURL, "the request method is not valid");
    for (const auto& [name, value] : request.headers) {
        if (!isToken(name) || holdsLineBreak(value))
            return failure(http_error::BadURL, "a request header is not valid");
    }
    return std::nullopt;
}

// The request's header lines.
curl_slist* headerLines(const HttpRequest& request) {
    curl_slist* headerList = nullptr;
    bool hasExpect = false;
    for (const auto& [name, value] : request.headers) {
        if (equalsIgnoreCase(name, "Expect")) hasExpect = true;
        // "Name:" alone would remove a header; "Name;" sends it empty.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        headerList = curl_slist_append(headerList, line.c_str());
    }
    // No "Expect: 100-continue" wait before large bodies.
    if (!hasExpect) headerList = curl_slist_append(headerList, "Expect:");
    return headerList;
}

// The address, the schemes it may use, the peers it trusts and the time-outs.
void setAddressAndTimeouts(CURL* curl, const HttpRequest& request, const std::optional<std::string>& authorities) {
    // With an inactivity time-out the whole exchange may take as long as bytes
    // keep moving, unless a limit is set as well.
    bool watchesInactivity = request.inactivityTimeout > 0 && std::isfinite(request.inactivityTimeout);
    long timeout = watchesInactivity && request.timeout <= 0 ? 0 : timeoutMillis(request.timeout);
    long connectTimeout = timeout;
    if (watchesInactivity) {
        long idle = timeoutMillis(request.inactivityTimeout);
        if (connectTimeout == 0 || idle < connectTimeout) connectTimeout = idle;
    }

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_NOPROXY, noProxyHosts().c_str());
    verifyPeersOf(curl, authorities);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeout);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectTimeout);
    // The inactivity time-out is watched by performWatched, not by the
    // library's low-speed limit: that one compares a speed averaged over the
    // last five seconds, so after an upload a silent server was given five
    // seconds more than the limit.
}

// Redirects, headers, and where the answer and the progress go.
void setTransfer(CURL* curl, const HttpRequest& request, curl_slist* headerList, char* errorBuffer,
                 Transfer& transfer) {
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(kMaxRequestRedirects));
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
}

void setMethodAndBody(CURL* curl, const HttpRequest& request, const std::string& method) {
    if (method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (method == "GET" && request.body.empty()) {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
        if (!request.body.empty() || method == "POST" || method == "PUT" || method == "PATCH") {
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        }
        if (method != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
}

void setCredentials(CURL* curl, const HttpRequest& request) {
    if (!request.credentials) return;
    curl_easy_setopt(curl, CURLOPT_USERNAME, request.credentials->first.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, request.credentials->second.c_str());
    long auth = CURLAUTH_BASIC | CURLAUTH_DIGEST;
    if (request.authScheme == AuthScheme::Basic) auth = CURLAUTH_BASIC;
    if (request.authScheme == AuthScheme::Digest) auth = CURLAUTH_DIGEST;
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, auth);
}

// The answer of a finished exchange, or its error.
HttpResponse responseOf(CURL* curl, CURLcode rc, const HttpRequest& request, Transfer& transfer,
                        const char* errorBuffer) {
    HttpResponse response;
    response.answered = transfer.answered;
    if (rc == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        char* effective = nullptr;
        curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
        response.status = static_cast<int>(status);
        response.effectiveUrl = effective ? effective : request.url;
        response.headers = std::move(transfer.headers);
        response.body = std::move(transfer.body);
        return response;
    }
    response.effectiveUrl = request.url;
    response.error = detail::httpErrorForCurlCode(rc);
    // The library also calls an answer that is not HTTP at all (no status
    // line) an unsupported protocol; the address itself was checked above,
    // so that is the server's fault. After a status line it is a redirect
    // to a scheme we do not fetch.
    if (rc == CURLE_UNSUPPORTED_PROTOCOL && !transfer.answered) response.error = http_error::BadServerResponse;
    if (rc == CURLE_ABORTED_BY_CALLBACK)
        response.errorMessage = "cancelled";
    else if (transfer.tooLarge) {
        response.error = http_error::DataLengthExceedsMaximum;
        response.errorMessage = "the answer is longer than " + std::to_string(transfer.maxBody) + " bytes";
    } else
        response.errorMessage = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
    return response;
}

// How often a running exchange is looked at (idle, cancelled) while nothing
// happens on its connection.
constexpr int kWatchMillis = 100;

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The bytes the exchange has moved so far, either way, headers included.
std::uint64_t bytesMoved(CURL* curl) {
    curl_off_t sent = 0, received = 0;
    long headers = 0;
    curl_easy_getinfo(curl, CURLINFO_SIZE_UPLOAD_T, &sent);
    curl_easy_getinfo(curl, CURLINFO_SIZE_DOWNLOAD_T, &received);
    curl_easy_getinfo(curl, CURLINFO_HEADER_SIZE, &headers);
    return static_cast<std::uint64_t>(std::max<curl_off_t>(0, sent)) +
           static_cast<std::uint64_t>(std::max<curl_off_t>(0, received)) +
           static_cast<std::uint64_t>(std::max(0L, headers));
}

// Runs the exchange to its end, looking at it at least every kWatchMillis:
// one whose bytes stop moving for the request's inactivity time-out ends
// then as a time-out (`idle` set), and one that is abandoned (cancelled, or
// its app gone) ends then too, whether or not its connection moves.
CURLcode performWatched(CURL* curl, const HttpRequest& request, const ExchangeContext& context, bool& idle) {
    idle = false;
    const bool watches = request.inactivityTimeout > 0 && std::isfinite(request.inactivityTimeout);
    std::optional<detail::IdleWatch> watch;
    if (watches) watch.emplace(request.inactivityTimeout, steadySeconds());
    CURLM* multi = curl_multi_init();
    if (!multi) return CURLE_OUT_OF_MEMORY;
    CURLcode rc = CURLE_OK;
    if (curl_multi_add_handle(multi, curl) != CURLM_OK) {
        curl_multi_cleanup(multi);
        return CURLE_OUT_OF_MEMORY;
    }
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            rc = CURLE_OUT_OF_MEMORY;
            break;
        }
        if (running == 0) {
            int left = 0;
            rc = CURLE_RECV_ERROR;  // ended without a result: treated as a lost connection
            while (CURLMsg* message = curl_multi_info_read(multi, &left))
                if (message->msg == CURLMSG_DONE && message->easy_handle == curl) rc = message->data.result;
            break;
        }
        if (context.abandoned()) {
            rc = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        if (watch && watch->idle(steadySeconds(), bytesMoved(curl))) {
            idle = true;
            rc = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        if (curl_multi_poll(multi, nullptr, 0, kWatchMillis, nullptr) != CURLM_OK) {
            rc = CURLE_OUT_OF_MEMORY;
            break;
        }
    }
    curl_multi_remove_handle(multi, curl);
    curl_multi_cleanup(multi);
    return rc;
}

HttpResponse exchangeOnce(const HttpRequest& request, const ExchangeContext& context) {
    initCurl();
    CURL* curl = curl_easy_init();
    if (!curl) return failure(http_error::BadServerResponse, "the network library could not start");

    Transfer transfer;
    transfer.context = &context;
    transfer.maxBody = request.maxBodyBytes > 0 ? request.maxBodyBytes : kDefaultMaxBodyBytes;
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    curl_slist* headerList = headerLines(request);
    const std::string method = request.method.empty() ? "GET" : request.method;
    setAddressAndTimeouts(curl, request, context.authorities);
    setTransfer(curl, request, headerList, errorBuffer, transfer);
    setMethodAndBody(curl, request, method);
    setCredentials(curl, request);

    bool idle = false;
    CURLcode rc = performWatched(curl, request, context, idle);
    HttpResponse response = responseOf(curl, rc, request, transfer, errorBuffer);
    if (idle) {
        std::ostringstream message;
        message << "no byte moved in " << request.inactivityTimeout << " s";
        response.errorMessage = message.str();
    }
    curl_slist_free_all(headerList);
    curl_easy_cleanup(curl);
    return response;
}

// The whole exchange: retried after a failure to connect or a time-out that
// came before any answer, never after the server answered.
HttpResponse runExchange(const HttpRequest& request, const ExchangeContext& context) {
    if (auto refused = refuse(request)) {
        refused->effectiveUrl = request.url;
        refused->attempts = 0;
        return *refused;
    }
    int allowed = 1 + std::max(0, request.retries);
    HttpResponse response;
    for (int attempt = 1;; ++attempt) {
        response = exchangeOnce(request, context);
        response.attempts = attempt;
        bool retryable = !response.answered &&
                         (response.error == http_error::CannotConnectToHost || response.error == http_error::TimedOut);
        if (!retryable || attempt >= allowed) break;
        if (context.abandoned()) break;
    }
    return response;
}

// Records the request where the recorder lives: at once on the main thread,
// through the main run loop from any other thread.
// Texts the request record masks (keys carried in query strings).
struct RequestSecrets {
    std::vector<std::string> texts;
    static RequestSecrets& current() { return Environment::current().service<RequestSecrets>(); }
};

// The request line with every named secret marked, for the recorder to mask.
void recordMasked(const std::string& text) {
    MarkedText line;
    const auto& secrets = RequestSecrets::current().texts;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t at = std::string::npos, length = 0;
        for (const auto& secret : secrets)
            if (auto found = text.find(secret, from); found < at) at = found, length = secret.size();
        if (at == std::string::npos) break;
        line.append(std::string_view(text).substr(from, at - from))
            .appendSecret(std::string_view(text).substr(at, length));
        from = at + length;
    }
    line.append(std::string_view(text).substr(from));
    record("request", line);
}

void recordRequest(const HttpRequest& request) {
    std::string text =
        (request.method.empty() ? std::string("GET") : request.method) + " " + urlWithoutCredentials(request.url);
    if (!onQueueWorker() && Environment::hasCurrent() && Environment::current().runLoop().isMainThread()) {
        recordMasked(text);
        return;
    }
    dispatchMain([text] { recordMasked(text); });
}

// Asynchronous exchanges that have not ended. Never destroyed: workers still
// finishing while the process ends may touch it.
struct InFlight {
    std::mutex mutex;
    std::condition_variable cv;
    std::uint64_t started = 0;  // exchanges started since the program started
    std::uint64_t ended = 0;    // ... and ended
    std::size_t count = 0;
};
InFlight& inFlightState() {
    static InFlight* state = new InFlight;
    return *state;
}

std::string randomBoundary() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        std::random_device rd;
        for (auto& b : bytes) b = static_cast<unsigned char>(rd());
    }
    return "Boundary-" + crypto::toHex(bytes, sizeof bytes);
}

// Quotes and line breaks in a name would end its header; browsers write them as
// percent escapes, and so do we.
std::string escapeFormName(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out.push_back(c);
    }
    return out;
}

std::string unescapeFormName(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            std::string code = asciiLower(s.substr(i + 1, 2));
            char c = code == "22" ? '"' : code == "0d" ? '\r' : code == "0a" ? '\n' : '\0';
            if (c) {
                out.push_back(c);
                i += 2;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

std::string withoutLineBreaks(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != '\r' && c != '\n') out.push_back(c);
    return out;
}

// Parameters of a Content-Disposition value: `form-data; name="a"; filename="b"`.
// Gives no value when a quoted value is not closed.
std::optional<std::vector<std::pair<std::string, std::string>>> dispositionParams(std::string_view v) {
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t i = v.find(';');
    while (i != std::string_view::npos && i < v.size()) {
        ++i;  // past ';'
        while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
        std::size_t eq = i;
        while (eq < v.size() && v[eq] != '=' && v[eq] != ';') ++eq;
        std::string key = asciiLower(trim(v.substr(i, eq - i)));
        std::string value;
        if (eq < v.size() && v[eq] == '=') {
            std::size_t j = eq + 1;
            while (j < v.size() && (v[j] == ' ' || v[j] == '\t')) ++j;
            if (j < v.size() && v[j] == '"') {
                std::size_t close = v.find('"', j + 1);
                if (close == std::string_view::npos) return std::nullopt;
                value = std::string(v.substr(j + 1, close - j - 1));
                i = v.find(';', close + 1);
            } else {
                std::size_t end = v.find(';', j);
                value = trim(v.substr(j, end == std::string_view::npos ? std::string_view::npos : end - j));
                i = end;
            }
        } else {
            i = eq < v.size() ? eq : std::string_view::npos;
        }
        if (!key.empty()) out.emplace_back(key, value);
    }
    return out;
}

}  // namespace

std::optional<std::string> HttpResponse::header(const std::string& name) const {
    for (const auto& [n, v] : headers)
        if (equalsIgnoreCase(n, name)) return v;
    return std::nullopt;
}

namespace {

std::string trimBlanks(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
    return std::string(text.substr(b, e - b));
}

}  // namespace

std::string HttpResponse::mimeType() const {
    std::string type = header("Content-Type").value_or("");
    return asciiLower(trimBlanks(std::string_view(type).substr(0, type.find(';'))));
}

std::string HttpResponse::textEncodingName() const {
    std::string type = header("Content-Type").value_or("");
    for (std::size_t semi = type.find(';'); semi != std::string::npos; semi = type.find(';', semi + 1)) {
        std::string_view rest = std::string_view(type).substr(semi + 1);
        std::string parameter = trimBlanks(rest.substr(0, rest.find(';')));
        auto eq = parameter.find('=');
        if (eq == std::string::npos || asciiLower(trimBlanks(std::string_view(parameter).substr(0, eq))) != "charset")
            continue;
        std::string value = trimBlanks(std::string_view(parameter).substr(eq + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        return asciiLower(value);
    }
    return "";
}

// ---- multipart forms ----

MultipartForm::MultipartForm() : boundary_(randomBoundary()) {}

MultipartForm::MultipartForm(std::string boundary) : boundary_(std::move(boundary)) {}

void MultipartForm::addField(const std::string& name, const std::string& value) {
    body_ += "--" + boundary_ + "\r\n";
    body_ += "Content-Disposition: form-data; name=\"" + escapeFormName(name) + "\"\r\n\r\n";
    body_ += value;
    body_ += "\r\n";
}

void MultipartForm::addFile(const std::string& name, const std::string& fileName, const std::string& contentType,
                            const std::string& data) {
    std::string type = withoutLineBreaks(contentType);
    if (type.empty()) type = "application/octet-stream";
    body_ += "--" + boundary_ + "\r\n";
    body_ += "Content-Disposition: form-data; name=\"" + escapeFormName(name) + "\"; filename=\"" +
             escapeFormName(fileName) + "\"\r\n";
    body_ += "Content-Type: " + type + "\r\n\r\n";
    body_ += data;
    body_ += "\r\n";
}

std::string MultipartForm::contentType() const { return "multipart/form-data; boundary=" + boundary_; }

std::string MultipartForm::body() const { return body_ + "--" + boundary_ + "--\r\n"; }

void MultipartForm::applyTo(HttpRequest& request) const {
    request.method = "POST";
    request.body = body();
    std::erase_if(request.headers, [](const auto& h) { return equalsIgnoreCase(h.first, "Content-Type"); });
    request.headers.emplace_back("Content-Type", contentType());
}

std::optional<std::vector<FormPart>> parseMultipart(const std::string& body, const std::string& boundary) {
    if (boundary.empty()) return std::nullopt;
    const std::string delimiter = "--" + boundary;
    const std::string inner = "\r\n" + delimiter;
    std::size_t pos;
    if (startsAt(body, 0, delimiter)) {
        pos = 0;
    } else {
        pos = body.find(inner);  // after a preamble
        if (pos == std::string::npos) return std::nullopt;
        pos += 2;
    }
    std::vector<FormPart> parts;
    for (;;) {
        pos += delimiter.size();
        if (startsAt(body, pos, "--")) return parts;  // the closing delimiter
        while (pos < body.size() && (body[pos] == ' ' || body[pos] == '\t')) ++pos;
        if (!startsAt(body, pos, "\r\n")) return std::nullopt;
        pos += 2;

        std::string_view headerText;
        std::size_t dataStart;
        if (startsAt(body, pos, "\r\n")) {
            dataStart = pos + 2;
        } else {
            std::size_t end = body.find("\r\n\r\n", pos);
            if (end == std::string::npos) return std::nullopt;
            headerText = std::string_view(body).substr(pos, end - pos);
            dataStart = end + 4;
        }
        std::size_t next = body.find(inner, dataStart);
        if (next == std::string::npos) return std::nullopt;

        FormPart part;
        bool named = false;
        std::size_t lineStart = 0;
        while (lineStart <= headerText.size()) {
            std::size_t lineEnd = headerText.find("\r\n", lineStart);
            if (lineEnd == std::string_view::npos) lineEnd = headerText.size();
            std::string_view line = headerText.substr(lineStart, lineEnd - lineStart);
            lineStart = lineEnd + 2;
            auto colon = line.find(':');
            if (colon == std::string_view::npos) continue;
            std::string name = asciiLower(trim(line.substr(0, colon)));
            std::string_view value = line.substr(colon + 1);
            if (name == "content-type") {
                part.contentType = trim(value);
            } else if (name == "content-disposition") {
                if (!asciiLower(trim(value)).starts_with("form-data")) return std::nullopt;
                auto params = dispositionParams(value);
                if (!params) return std::nullopt;
                for (const auto& [key, v] : *params) {
                    if (key == "name") {
                        part.name = unescapeFormName(v);
                        named = true;
                    } else if (key == "filename") {
                        part.fileName = unescapeFormName(v);
                    }
                }
            }
        }
        if (!named) return std::nullopt;
        part.data = body.substr(dataStart, next - dataStart);
        parts.push_back(std::move(part));
        pos = next + 2;
    }
}

// ---- the client ----

std::string urlWithoutCredentials(const std::string& url) {
    std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos) return url;
    std::size_t start = schemeEnd + 3;
    std::size_t end = url.find_first_of("/?#", start);
    if (end == std::string::npos) end = url.size();
    if (end == start) return url;
    std::size_t at = url.rfind('@', end - 1);
    if (at == std::string::npos || at < start) return url;
    return url.substr(0, start) + url.substr(at + 1);
}

std::string loggedAddress(const std::string& url) {
    auto address = Url::parse(url);
    if (address && address->isWebUrl()) return urlWithoutCredentials(url);
    if (address && (address->isFileUrl() || asciiLower(address->scheme()) == "about")) return url;
    auto colon = url.find(':');
    return colon == std::string::npos ? "(an address with no scheme)" : url.substr(0, colon + 1) + "...";
}

bool detail::IdleWatch::idle(double now, std::uint64_t moved) {
    if (moved != moved_) {
        moved_ = moved;
        lastMove_ = now;
        return false;
    }
    return now - lastMove_ >= limit_;
}

int detail::httpErrorForCurlCode(int curlCode) {
    switch (static_cast<CURLcode>(curlCode)) {
        case CURLE_OK: return http_error::None;
        case CURLE_UNSUPPORTED_PROTOCOL: return http_error::UnsupportedURL;
        case CURLE_URL_MALFORMAT: return http_error::BadURL;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return http_error::CannotFindHost;
        case CURLE_COULDNT_CONNECT: return http_error::CannotConnectToHost;
        case CURLE_OPERATION_TIMEDOUT: return http_error::TimedOut;
        case CURLE_ABORTED_BY_CALLBACK: return http_error::Cancelled;
        case CURLE_PEER_FAILED_VERIFICATION: return http_error::ServerCertificateUntrusted;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_USE_SSL_FAILED:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CLIENTCERT: return http_error::SecureConnectionFailed;
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE:
        case CURLE_GOT_NOTHING: return http_error::NetworkConnectionLost;
        default: return http_error::BadServerResponse;
    }
}

namespace {
std::atomic<std::size_t> g_sendsOnMainThread{0};
}  // namespace

HttpResponse HttpClient::send(const HttpRequest& request) {
    if (Environment::hasCurrent() && RunLoop::main().isMainThread()) ++g_sendsOnMainThread;
    recordRequest(request);
    return runExchange(request, ExchangeContext{nullptr, testCertificateAuthorityFile()});
}

void HttpClient::Handle::cancel() {
    if (state_) state_->cancelled = true;
}

bool HttpClient::Handle::active() const { return state_ && !state_->cancelled && !state_->delivered; }

HttpClient::Handle HttpClient::sendAsync(HttpRequest request, std::function<void(const HttpResponse&)> done) {
    Handle handle;
    handle.state_ = std::make_shared<Handle::State>();
    recordRequest(request);
    MainThreadLink link = MainThreadLink::current();
    {
        auto& f = inFlightState();
        std::lock_guard<std::mutex> lock(f.mutex);
        ++f.count;
        ++f.started;
    }
    // Settings are read here, on the caller's thread, never on the worker.
    dispatchGlobal([request = std::move(request), done = std::move(done), state = handle.state_, link,
                    authorities = testCertificateAuthorityFile()]() mutable {
        HttpResponse response = runExchange(request, ExchangeContext{&state->cancelled, authorities, &link});
        if (!state->cancelled) {
            link.dispatch([done = std::move(done), state, response = std::move(response)] {
                if (state->cancelled) return;
                state->delivered = true;
                if (done) done(response);
            });
        }
        done = nullptr;
        auto& f = inFlightState();
        {
            std::lock_guard<std::mutex> lock(f.mutex);
            --f.count;
            ++f.ended;
        }
        f.cv.notify_all();
    });
    return handle;
}

std::size_t HttpClient::sendsOnMainThread() { return g_sendsOnMainThread; }

std::uint64_t HttpClient::exchangesStarted() {
    auto& f = inFlightState();
    std::lock_guard<std::mutex> lock(f.mutex);
    return f.started;
}

std::uint64_t HttpClient::exchangesEnded() {
    auto& f = inFlightState();
    std::lock_guard<std::mutex> lock(f.mutex);
    return f.ended;
}

std::size_t HttpClient::inFlight() {
    auto& f = inFlightState();
    std::lock_guard<std::mutex> lock(f.mutex);
    return f.count;
}

bool HttpClient::waitForAll(double timeoutSeconds) {
    auto& f = inFlightState();
    std::unique_lock<std::mutex> lock(f.mutex);
    return f.cv.wait_for(lock, std::chrono::duration<double>(std::max(0.0, timeoutSeconds)),
                         [&] { return f.count == 0; });
}

void maskInRequestRecord(const std::string& secret) {
    if (secret.empty()) return;
    auto& texts = RequestSecrets::current().texts;
    if (std::find(texts.begin(), texts.end(), secret) == texts.end()) texts.push_back(secret);
}

}  // namespace platform
