#pragma once
// The web view: loads requests, HTML and files; asks its delegate before every
// navigation; reports start, finish and failure on the run loop; keeps a
// back/forward history; evaluates scripts by recording them. Script answers come
// from the environment's ScriptResponder, which tests and the host can script.
// The engine that "renders" pages sits behind WebEngine, so a real browser engine
// can replace the recording one without the web view's users knowing.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Recorder.h"
#include "platform/net/Http.h"
#include "platform/net/Url.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace platform::ui {

struct URLRequest {
    std::string urlString;   // as given
    std::optional<Url> url;  // empty when the string is not a URL (or is empty)
    std::string method = "GET";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    double timeoutInterval = 60;

    static URLRequest withString(const std::string& s);
    static URLRequest withUrl(const Url& u);
    // A request with no URL at all.
    static URLRequest empty();
};

// Whether a file lies in the app's bundle or its sandbox, links resolved: the
// only files the app's web views may read.
bool isInsideAppFolders(const std::filesystem::path& path);

enum class NavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };
const char* navigationTypeName(NavigationType t);

class WebView;

// The native end of a message bridge attached to a web view
// (WebViewMessageBridge.h): it receives each message a page sends, with the
// page's reply function.
class MessageBridgeEndpoint {
public:
    virtual ~MessageBridgeEndpoint() = default;
    virtual void receive(WebView& webView, const std::optional<std::string>& message,
                         std::function<void(const std::string&)> reply) = 0;
};

// A method of a script object, called by the page with one argument (none when
// the page passes nothing).
using ScriptMethod = std::function<void(const std::optional<std::string>& argument)>;
// A native object bound as a global of a page's script context: its methods by name.
using ScriptObject = std::map<std::string, ScriptMethod>;

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual bool shouldStartLoadWithRequest(WebView& webView, const URLRequest& request, NavigationType type) {
        return true;
    }
    virtual void webViewDidStartLoad(WebView& webView) {}
    virtual void webViewDidFinishLoad(WebView& webView) {}
    virtual void webViewDidFailLoadWithError(WebView& webView, const Error& error) {}
};

// Error codes of the URL-loading domain that loads report.
// Error codes of the URL-loading domain that loads report (the same codes as
// the HTTP client's).
namespace url_error = platform::http_error;

struct WebLoadResult {
    bool ok = true;
    Error error;
    std::string content;  // the page's HTML when the engine has it
};

// The engine behind the web view. The default one reads bundle and sandbox files,
// takes HTML strings, and answers network addresses from NetworkConditions
// without fetching them.
class WebEngine {
public:
    virtual ~WebEngine() = default;
    virtual WebLoadResult load(const URLRequest& request) = 0;
};

// What the network looks like to web views: offline, or hosts that fail with a
// given error code. Tests and the host set it; it is an environment service.
class NetworkConditions {
public:
    bool offline = false;
    std::map<std::string, int> failingHosts;  // host (any letter case) -> error code
    // HTML served for an address (exact match), for pages tests want to show.
    std::map<std::string, std::string> pages;
    static NetworkConditions& current();
};

// Answers to scripts evaluated in web views. Exact scripts first, then handlers
// in the order added; unknown scripts answer "".
class ScriptResponder {
public:
    ScriptResponder();
    void answer(const std::string& script, const std::string& value);
    void addHandler(std::function<std::optional<std::string>(WebView&, const std::string&)> handler);
    std::string respond(WebView& webView, const std::string& script);
    static ScriptResponder& current();

private:
    std::map<std::string, std::string> exact_;
    std::vector<std::function<std::optional<std::string>(WebView&, const std::string&)>> handlers_;
};

class WebView : public View {
public:
    WebView();
    explicit WebView(const Rect& frame);
    ~WebView() override;
    std::string kind() const override { return "WebView"; }
    std::string describe() const override;

    void setDelegate(std::weak_ptr<WebViewDelegate> d) { delegate_ = std::move(d); }
    void clearDelegate() { delegate_.reset(); }
    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }

    // Loads: the delegate is asked first (navigation type Other); when it allows
    // the load, start and then finish or failure follow on the run loop. A
    // load cut short by a newer one after its start fails with the cancelled
    // error (url_error::Cancelled) just after the newer one's start.
    void loadRequest(const URLRequest& request);
    void loadHTMLString(const std::string& html, const std::optional<Url>& baseUrl = std::nullopt);
    // Loads bytes the app holds, of `mimeType` in `textEncodingName`, as a page
    // whose relative links resolve against `baseUrl` (the delegate is asked
    // with that address, or "about:blank" without one).
    void loadData(const std::string& data, const std::string& mimeType, const std::string& textEncodingName,
                  const std::optional<Url>& baseUrl);
    // The type and text encoding of the data last loaded with loadData.
    const std::string& dataMimeType() const { return dataMimeType_; }
    const std::string& dataTextEncodingName() const { return dataEncoding_; }
    void stopLoading();
    void reload();
    void goBack();
    void goForward();
    bool canGoBack() const;
    bool canGoForward() const;
    bool isLoading() const { return loading_; }
    // The request of the page shown (or being loaded).
    const URLRequest& request() const { return request_; }
    std::string currentUrl() const { return request_.urlString; }
    const std::string& content() const { return content_; }

    // Page-initiated navigation (a link followed, a form sent, script setting the
    // location): asks the delegate with `type` and loads when allowed. Returns the
    // delegate's answer (true without a delegate).
    bool navigate(const std::string& url, NavigationType type = NavigationType::LinkClicked);

    // Evaluates a script: recorded (its secret pieces masked), answered by the
    // ScriptResponder.
    std::string stringByEvaluatingJavaScriptFromString(const MarkedText& script);
    const std::vector<std::string>& evaluatedScripts() const { return scripts_; }
    void clearEvaluatedScripts() { scripts_.clear(); }

    // Script objects bound as globals of the page shown now. A binding belongs
    // to that page: the next page that finishes loading starts with none.
    void setScriptObject(const std::string& name, ScriptObject object);
    bool hasScriptObject(const std::string& name) const { return scriptObjects_.count(name) != 0; }
    // The page calls `name.method(argument)`; false when the page has no such
    // object or method.
    bool callScriptObject(const std::string& name, const std::string& method,
                          const std::optional<std::string>& argument);

    // The message bridge attached to this view (the newest one); the page sends
    // through it. Sending returns false when no bridge is attached; the reply
    // the page's reply function receives is recorded as "bridge-reply".
    void attachMessageBridge(std::weak_ptr<MessageBridgeEndpoint> bridge) { bridge_ = std::move(bridge); }
    bool sendBridgeMessage(const std::optional<std::string>& message);

    ScrollView& scrollView() { return *scrollView_; }
    bool scalesPageToFit = false;
    bool allowsInlineMediaPlayback = false;
    bool mediaPlaybackRequiresUserAction = true;
    bool keyboardDisplayRequiresUserAction = true;
    bool opaque = true;
    std::uint32_t dataDetectorTypes = 0;

    void setEngine(std::shared_ptr<WebEngine> engine) { engine_ = std::move(engine); }

    // Loads finished so far (addresses), for tests.
    const std::vector<std::string>& loadHistory() const { return loads_; }

private:
    // How a finished load changes the back/forward history.
    enum class HistoryStep { Push, Back, Forward, Replace };
    void startLoad(const URLRequest& request, HistoryStep step, const std::string& html, bool isHtml);
    void finishLoad(std::uint64_t generation, const URLRequest& request, HistoryStep step, const WebLoadResult& result);
    // Records a failed load and tells the delegate.
    void reportFailure(const URLRequest& request, const Error& error);
    // Asks the delegate; false when it refuses (or when this view died meanwhile).
    bool allowed(const URLRequest& request, NavigationType type);
    // The name used in transcripts: the identifier, or "WebView".
    std::string transcriptName() const;

    std::weak_ptr<WebViewDelegate> delegate_;
    std::shared_ptr<WebEngine> engine_;
    std::shared_ptr<ScrollView> scrollView_;
    URLRequest request_;
    // The page last loaded completely (what the history moves from).
    std::optional<URLRequest> shown_;
    std::string content_;
    bool loading_ = false;
    std::uint64_t loadGeneration_ = 0;
    bool startReported_ = false;  // the delegate heard the load under way start
    // A started load that a newer one cut short: it fails once the newer one starts.
    std::optional<URLRequest> cutShort_;
    std::vector<URLRequest> back_;
    std::vector<URLRequest> forward_;
    std::vector<std::string> scripts_;
    std::vector<std::string> loads_;
    std::map<std::string, ScriptObject> scriptObjects_;
    std::weak_ptr<MessageBridgeEndpoint> bridge_;
    std::string dataMimeType_;
    std::string dataEncoding_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform::ui
