#pragma once
// The HTTP client, on libcurl: synchronous requests with a time-out,
// asynchronous requests whose answer comes back on the main run loop, headers,
// bodies, multipart forms, retries and credentials. Every request is recorded
// (method and address, never the body) so the host can show what left the device.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

using Headers = std::vector<std::pair<std::string, std::string>>;

// Error codes of the URL-loading domain, as the platform reports them.
namespace http_error {
inline constexpr const char* Domain = "URLErrorDomain";
constexpr int None = 0;
constexpr int Cancelled = -999;
constexpr int BadURL = -1000;
constexpr int TimedOut = -1001;
constexpr int UnsupportedURL = -1002;
constexpr int CannotFindHost = -1003;
constexpr int CannotConnectToHost = -1004;
constexpr int NetworkConnectionLost = -1005;
constexpr int HTTPTooManyRedirects = -1007;
constexpr int NotConnectedToInternet = -1009;
constexpr int BadServerResponse = -1011;
constexpr int UserCancelledAuthentication = -1012;
constexpr int FileDoesNotExist = -1100;
constexpr int NoPermissionsToReadFile = -1102;
constexpr int DataLengthExceedsMaximum = -1103;
constexpr int SecureConnectionFailed = -1200;
// The peer's certificate is not vouched for by a trusted authority, or does not
// name the host asked for.
constexpr int ServerCertificateUntrusted = -1202;
}  // namespace http_error

// Which authentication the credentials of a request may use. Any lets the
// server's challenge choose between Basic and Digest (one extra round trip);
// Basic sends the credentials with the first request.
enum class AuthScheme { Any, Basic, Digest };

// Seconds a request gets when it names no time-out of its own.
inline constexpr double kDefaultRequestTimeout = 60;
// The most redirects one request follows.
inline constexpr int kMaxRequestRedirects = 16;
// The most body bytes an answer may bring when its request names no larger
// limit: every reply the app reads whole (service answers, look-ups, pages)
// fits in it many times over. Pictures and feeds name their own limits.
inline constexpr std::size_t kDefaultMaxBodyBytes = 4u << 20;

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    Headers headers;
    std::string body;
    double timeout =
        kDefaultRequestTimeout;  // seconds for the whole exchange (0 with an inactivity time-out: no limit)
    // Seconds without a byte moving either way (connecting included) after
    // which the exchange times out, ended within a tenth of a second of that
    // moment; 0: not watched.
    double inactivityTimeout = 0;
    int retries = 0;  // extra attempts after a failure to connect or a time-out
    bool followRedirects = true;
    std::optional<std::pair<std::string, std::string>> credentials;  // user, password (Basic/Digest)
    AuthScheme authScheme = AuthScheme::Any;
    // The most body bytes taken, counted after any content decoding (0: the
    // default). A longer answer is abandoned and reported as no answer, with
    // DataLengthExceedsMaximum, so a huge or endless answer cannot fill memory.
    std::size_t maxBodyBytes = kDefaultMaxBodyBytes;

    HttpRequest& header(const std::string& name, const std::string& value) {
        headers.emplace_back(name, value);
        return *this;
    }
};

struct HttpResponse {
    int status = 0;  // 0 when no answer arrived
    // Whether the server's answer began (its final status line came), even
    // when the exchange failed after that (cut short, past its cap, a
    // time-out): the server was reached.
    bool answered = false;
    Headers headers;
    std::string body;
    std::string effectiveUrl;  // after redirects
    int error = http_error::None;
    std::string errorMessage;
    int attempts = 0;

    bool ok() const { return error == http_error::None && status >= 200 && status < 300; }
    // Case-insensitive header lookup.
    std::optional<std::string> header(const std::string& name) const;
    // The media type of the Content-Type header, lower-cased ("text/html"),
    // and its charset parameter ("utf-8"); empty when not given.
    std::string mimeType() const;
    std::string textEncodingName() const;
};

// A multipart/form-data body built field by field, each part framed with CRLF.
// Quotes and line breaks in field and file names are written as %22, %0D and
// %0A (as browsers do), so a name cannot break out of its header.
class MultipartForm {
public:
    // A fresh random boundary.
    MultipartForm();
    explicit MultipartForm(std::string boundary);
    void addField(const std::string& name, const std::string& value);
    void addFile(const std::string& name, const std::string& fileName, const std::string& contentType,
                 const std::string& data);
    const std::string& boundary() const { return boundary_; }
    std::string contentType() const;  // "multipart/form-data; boundary=..."
    std::string body() const;
    // Puts body and content type on the request (method POST).
    void applyTo(HttpRequest& request) const;

private:
    std::string boundary_;
    std::string body_;
};

class HttpClient {
public:
    // Blocks until the answer, the time-out or the last retry. Only http and
    // https addresses are fetched; a header whose name or value holds a line
    // break is refused (it would smuggle in headers of its own) with BadURL.
    // The app never waits so on its main thread (the user would wait with it):
    // only the crash report does, as the process ends (tests/layering holds
    // every other caller to sendAsync).
    static HttpResponse send(const HttpRequest& request);
    // The blocking exchanges made on the main thread of a running app (the
    // thread of the current environment's run loop) since the program
    // started: for the tests that hold the app to asking off that thread.
    static std::size_t sendsOnMainThread();
    // Runs on a worker thread; `done` is called on the main run loop. Returns a
    // handle: cancelling it (on the main thread) means `done` is not called,
    // and the exchange is abandoned soon after; so is an exchange whose run
    // loop has gone (the app ended: nobody would hear the answer).
    class Handle {
    public:
        void cancel();
        // True until the answer was delivered or the handle was cancelled.
        bool active() const;

    private:
        friend class HttpClient;
        struct State {
            std::atomic<bool> cancelled{false};
            std::atomic<bool> delivered{false};
        };
        std::shared_ptr<State> state_;
    };
    static Handle sendAsync(HttpRequest request, std::function<void(const HttpResponse&)> done);
    // Asynchronous requests whose exchange has not ended yet (for tests and clean
    // shutdown). An ended exchange's answer may still wait on the main run loop.
    static std::size_t inFlight();
    // Asynchronous exchanges that have started, and that have ended, since the
    // program started (for a wait that goes on running the loop until those
    // under way have ended: until as many have ended as had started).
    static std::uint64_t exchangesStarted();
    static std::uint64_t exchangesEnded();
    // Waits (in real time, at most `timeoutSeconds`) until every asynchronous
    // exchange has ended; their answers are then queued on the main run loop.
    // True when none is left.
    static bool waitForAll(double timeoutSeconds = 30);
};

// The address as it may be shown or recorded: any user name and password in it removed.
std::string urlWithoutCredentials(const std::string& url);
// An address as the debug log shows it: a web address without its credentials,
// a file or about address whole, any other (a command, a mail address) by its
// scheme only, since what follows may be a payload with the user's data in it.
std::string loggedAddress(const std::string& url);

namespace detail {
// The error code reported for a libcurl result code (CURLcode).
int httpErrorForCurlCode(int curlCode);

// The inactivity time-out of one exchange: idle once `limit` seconds have
// passed since the count of bytes moved (sent, received, headers included)
// last changed. Times are seconds on any one clock; the watch starts at
// `start`, before the connection, so a peer that never answers is idle too.
class IdleWatch {
public:
    IdleWatch(double limit, double start) : limit_(limit), lastMove_(start) {}
    // The bytes moved so far, seen at `now`: whether the exchange is idle.
    bool idle(double now, std::uint64_t moved);

private:
    double limit_;
    double lastMove_;
    std::uint64_t moved_ = 0;
};
}  // namespace detail

// Splits a multipart/form-data body back into its parts (for tests and servers).
// Gives no value for a body that is cut short or not framed by the boundary, or
// a part without a form-data name.
struct FormPart {
    std::string name;
    std::optional<std::string> fileName;
    std::string contentType;
    std::string data;
};
std::optional<std::vector<FormPart>> parseMultipart(const std::string& body, const std::string& boundary);

}  // namespace platform
