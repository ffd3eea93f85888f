#pragma once
// The web view: loads requests, HTML and files; asks its delegate before every
// navigation; reports start, finish and failure on the run loop; keeps a
// back/forward history; evaluates scripts. The engine behind it (WebEngine) is
// the recording one, whose script answers come from the environment's
// ScriptResponder (which tests and the host can script), unless the settings
// ask for a live engine that runs the pages (LiveWebEngine.h); the web view's
// users never know which.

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

// A load the view's delegate has allowed, handed to the view's engine.
struct EngineLoad {
    enum class Kind { Request, Data, History, Reload };
    std::uint64_t generation = 0;  // names the load in the view's engine events
    Kind kind = Kind::Request;
    URLRequest request{};  // what the view asked its delegate about
    std::string data{};    // a data load's bytes, with their type and encoding
    std::string mimeType{};
    std::string textEncodingName{};
    int historyOffset = 0;  // a history step: -1 back, 1 forward
};

// How a script ended: the page's answer as text, or the page's error message.
struct ScriptOutcome {
    std::string value;
    std::optional<std::string> error;
};

// The engine behind a web view. The view keeps what its users see (its
// delegate, the request shown, loading, the record of loads and page calls,
// its script objects and message bridge); the engine loads, runs scripts and
// reports back through the view's engine events (below), always on a later
// turn of the main run loop, never from inside a call the view made into it.
//
// The default engine records: it reads bundle and sandbox files, takes HTML
// strings, answers network addresses from NetworkConditions without fetching
// them, and answers scripts from the ScriptResponder. A live engine runs the
// pages in a real browser engine (LiveWebEngine.h): navigations the page
// starts itself come to the view to decide, and pages talk back through
// script objects, the message bridge and their console.
class WebEngine {
public:
    virtual ~WebEngine() = default;
    // Whether pages run (a live engine) or are recorded.
    virtual bool runsPages() const { return false; }
    // Starts a load the delegate allowed. Older loads of the view are over:
    // their reports are dropped by the view.
    virtual void startLoad(WebView& view, const EngineLoad& load) = 0;
    virtual void stopLoading(WebView& view) {}
    // A live engine keeps the history of what the page did itself: the
    // request `offset` steps away (-1 back, 1 forward), if any. The recording
    // engine leaves the history to the view (nothing here).
    virtual bool keepsHistory() const { return false; }
    virtual std::optional<URLRequest> historyItem(int offset) const { return std::nullopt; }
    virtual ScriptOutcome evaluate(WebView& view, const std::string& script) = 0;
    // A live engine's side of the page's script objects and message bridge:
    // an object bound as a global of the page shown now, and a message the
    // page sends (the page's reply function gets `reply` through replyToPage).
    virtual void bindScriptObject(WebView& view, const std::string& name, const std::vector<std::string>& methods) {}
    virtual bool pageSendsBridgeMessage(WebView& view, const std::optional<std::string>& message) { return false; }
    virtual void replyToPage(WebView& view, std::uint64_t replyId, const std::string& reply) {}
    // A user taps the element the CSS selector names; false when there is none.
    virtual bool click(WebView& view, const std::string& selector) { return false; }
    virtual void resize(WebView& view, const Rect& bounds) {}
    // Work still under way that will reach the view (a live engine's loads,
    // decisions and the page's scheduled navigations).
    virtual bool busy() const { return false; }
};

// Whether any live engine still has work under way that will reach its view.
bool webEnginesBusy();

// Schemes that only pages of the app's files may navigate to: the app's
// commands that need a trusted sender. A live engine refuses a navigation to
// one where it starts when the document that starts it is not a file's (an
// outside page or any frame of one, a frame inside such a frame, a page given
// as text, a redirect of a site), so no delegate hears of it. The recording
// engine runs no pages. Later calls add to the list, for the whole process.
void reserveSchemesForFilePages(const std::vector<std::string>& schemes);

// What the network looks like to web views: offline, or hosts that fail with a
// given error code. Tests and the host set it; it is an environment service.
class NetworkConditions {
public:
    bool offline = false;
    std::map<std::string, int> failingHosts;  // host (any letter case) -> error code
    // HTML served for an address (exact match), for pages tests want to show.
    std::map<std::string, std::string> pages;
    // The failure the network gives a load of `url` (a web address): offline,
    // or a failing host; nothing when it may go ahead.
    std::optional<Error> failureFor(const Url& url) const;
    static NetworkConditions& current();
};

// The user agent the device's web views send and report.
std::string deviceUserAgent();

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
    void setFrame(const Rect& r) override;
    void setBounds(const Rect& r) override;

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
    // The request of the page shown (or being loaded): with a live engine, the
    // address the engine shows.
    const URLRequest& request() const { return request_; }
    std::string currentUrl() const { return request_.urlString; }
    // The page's HTML: what the app loaded as text, or what the recording
    // engine read; a page a live engine fetched or navigated to has none.
    const std::string& content() const { return content_; }

    // Page-initiated navigation (a link followed, a form sent, script setting the
    // location): asks the delegate with `type` and loads when allowed. Returns the
    // delegate's answer (true without a delegate).
    bool navigate(const std::string& url, NavigationType type = NavigationType::LinkClicked);

    // Evaluates a script: recorded (its secret pieces masked) as the app's page
    // call, answered by the page (a live engine; an error the page raises is
    // recorded as "script-error") or by the ScriptResponder. A page that runs
    // exists only once the view's first load has ended: a call made while that
    // load is under way answers "" and reaches the page then, before the
    // delegate hears of the end.
    std::string stringByEvaluatingJavaScriptFromString(const MarkedText& script);
    const std::vector<std::string>& evaluatedScripts() const { return scripts_; }
    void clearEvaluatedScripts() { scripts_.clear(); }
    // A script the page runs by itself (the host's `js`): not the app's page
    // call, so not recorded; the answer or the page's error comes back.
    ScriptOutcome runPageScript(const std::string& script);

    // A user taps the element that `selector` (CSS) names in the page; its
    // default action follows. The recording engine follows the page's links
    // (an <a href> it finds in the page's HTML) as a link tap. False when the
    // page has no such element.
    bool clickElement(const std::string& selector);

    // Script objects bound as globals of the page shown now. A binding belongs
    // to that page: it goes when the next load of the view starts (the page
    // that loads then, and the one it ends at, start with none).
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

    // The engine this view runs on (made when the view is, as the settings say).
    void setEngine(std::shared_ptr<WebEngine> engine);
    const std::shared_ptr<WebEngine>& engine() const { return engine_; }

    // Loads finished so far (addresses), for tests.
    const std::vector<std::string>& loadHistory() const { return loads_; }
    // The navigations the page started itself (links, forms, script) and
    // whether each was allowed, for the host and tests.
    struct PageNavigation {
        std::string url;
        NavigationType type = NavigationType::Other;
        bool allowed = false;
    };
    const std::vector<PageNavigation>& pageNavigations() const { return pageNavigations_; }

    // ---- Engine events: what the engine reports about its loads and the page ----
    // Whether `generation` is still the view's current load.
    bool isCurrentLoad(std::uint64_t generation) const { return generation == loadGeneration_ && loading_; }
    void engineDidStartLoad(std::uint64_t generation);
    // The load ended; `shown` is the request the page now shows (a live engine
    // gives the address it ended at).
    void engineDidFinishLoad(std::uint64_t generation, const URLRequest& shown, const WebLoadResult& result);
    // A navigation the page started itself (or a redirect, or a frame): the
    // delegate decides; recorded in pageNavigations.
    bool engineShouldStartLoad(const URLRequest& request, NavigationType type);
    // A main-frame load the page started itself has begun: the view's new
    // current load, whose generation is returned.
    std::uint64_t enginePageLoadStarted(const URLRequest& request);
    // The address the page shows changed without a load (a fragment, the
    // page's own history); `request` is what the engine shows now.
    void engineShows(const URLRequest& request);
    // The page's console line, an error the page raised, a message it sent
    // through the bridge (`replyId` names the page's reply function).
    void engineConsole(const std::string& line);
    void engineScriptError(const std::string& text);
    void engineBridgeMessage(const std::optional<std::string>& message, std::uint64_t replyId);
    // A token that expires with the view, for engine work that may outlive it.
    std::weak_ptr<bool> aliveToken() const { return alive_; }
    // The name used in transcripts: the identifier, or "WebView".
    std::string transcriptName() const;

private:
    // How a finished load changes the back/forward history.
    enum class HistoryStep { Push, Back, Forward, Replace };
    void startLoad(EngineLoad load, HistoryStep step);
    void moveInHistory(int offset);
    // Before a newer load: keeps the one under way to fail once the newer one starts.
    void noteCutShort();
    // Records a failed load and tells the delegate.
    void reportFailure(const URLRequest& request, const Error& error);
    // The app's page calls held for the first page, made now.
    void runHeldCalls();
    // Asks the delegate; false when it refuses (or when this view died meanwhile).
    bool allowed(const URLRequest& request, NavigationType type);

    std::weak_ptr<WebViewDelegate> delegate_;
    std::shared_ptr<WebEngine> engine_;
    std::shared_ptr<ScrollView> scrollView_;
    URLRequest request_;
    // The page last loaded completely (what the history moves from).
    std::optional<URLRequest> shown_;
    std::string content_;
    bool loading_ = false;
    std::uint64_t loadGeneration_ = 0;
    HistoryStep loadStep_ = HistoryStep::Push;
    // The HTML of the current load when the app gave it as text.
    std::optional<std::string> loadText_;
    bool startReported_ = false;  // the delegate heard the load under way start
    // A started load that a newer one cut short: it fails once the newer one starts.
    std::optional<URLRequest> cutShort_;
    std::vector<URLRequest> back_;
    std::vector<URLRequest> forward_;
    std::vector<std::string> scripts_;
    // Page calls made before a page that runs existed, and whether one has (its first load ended).
    std::vector<MarkedText> heldCalls_;
    bool firstLoadEnded_ = false;
    std::vector<std::string> loads_;
    std::vector<PageNavigation> pageNavigations_;
    std::map<std::string, ScriptObject> scriptObjects_;
    std::weak_ptr<MessageBridgeEndpoint> bridge_;
    std::string dataMimeType_;
    std::string dataEncoding_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform::ui
