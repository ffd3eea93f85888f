#pragma once
// The engine behind a web view, and the one place that chooses it. The view
// (WebView.h) keeps what its users see and talks to its engine through the
// WebEngine interface alone; makeWebEngine makes the engine the setting
// "web.engine" names: the recording one (RecordingWebEngine.h, the default),
// which shows pages without running them, or the live one
// (LiveWebEngine.h), which runs them in a real browser engine.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/Http.h"
#include "platform/net/Url.h"
#include "platform/ui/Error.h"
#include "platform/ui/Geometry.h"

namespace platform {
class Settings;
}  // namespace platform

namespace platform::ui {

class WebView;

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

// Error codes of the URL-loading domain that loads report (the same codes as
// the HTTP client's).
namespace url_error = platform::http_error;

struct WebLoadResult {
    bool ok = true;
    Error error;
    std::string content;  // the page's HTML when the engine has it
    // The load failed as its page's process ended (the live engine): it is
    // the page to load again (WebView::engineLoadPageAgain).
    bool processEnded = false;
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
    bool appPage = false;   // a data load of HTML the app trusts as its own (WebView::loadAppHTMLString)
    // The page shown, loaded again after its process was ended (a request or
    // data load as it was loaded): it stays in the storage group it was shown in.
    bool again = false;
};

// How a script ended: the page's answer as text, or the page's error message.
struct ScriptOutcome {
    std::string value;
    std::optional<std::string> error;
    // The page did not answer: its process was ended, and the engine has the
    // view load the page again on a later turn (WebView::engineLoadPageAgain),
    // where the app's call is made (WebView holds it until that load ends).
    bool pageLoadedAgain = false;
};

// The engine behind a web view. The view keeps what its users see (its
// delegate, the request shown, loading, the record of loads and page calls,
// its script objects and message bridge); the engine loads, runs scripts and
// reports back through the view's engine events (WebView.h), always on a
// later turn of the main run loop, never from inside a call the view made
// into it.
//
// The recording engine reads bundle and sandbox files, takes HTML strings,
// answers network addresses from NetworkConditions without fetching them, and
// answers scripts from the ScriptResponder. A live engine runs the pages:
// navigations the page starts itself come to the view to decide, and pages
// talk back through script objects, the message bridge and their console.
class WebEngine {
public:
    virtual ~WebEngine() = default;
    // Whether pages run (a live engine) or are recorded.
    virtual bool runsPages() const { return false; }
    // Starts a load the delegate allowed. Older loads of the view are over:
    // their reports are dropped by the view.
    virtual void startLoad(WebView& view, const EngineLoad& load) = 0;
    // Stops the view's load and whatever else the engine has under way for
    // it; nothing of that reaches the view afterwards. Called whether or not
    // the view has a load under way.
    virtual void stopLoading(WebView& view) {}
    // A live engine keeps the history of what the page did itself: the
    // request `offset` steps away (-1 back, 1 forward), if any. The recording
    // engine leaves the history to the view (nothing here).
    virtual bool keepsHistory() const { return false; }
    virtual std::optional<URLRequest> historyItem(int offset) const { return std::nullopt; }
    virtual ScriptOutcome evaluate(WebView& view, const std::string& script) = 0;
    // The page's side of its script objects and message bridge: an object
    // bound as a global of the page shown now, and a message the page sends
    // through the view's bridge (false when it could not be sent); the page's
    // reply function gets `reply` through replyToPage.
    virtual void bindScriptObject(WebView& view, const std::string& name, const std::vector<std::string>& methods) {}
    virtual bool pageSendsBridgeMessage(WebView& view, const std::optional<std::string>& message) = 0;
    virtual void replyToPage(WebView& view, std::uint64_t replyId, const std::string& reply) {}
    // A user taps the element the CSS selector names; false when there is none.
    virtual bool click(WebView& view, const std::string& selector) = 0;
    virtual void resize(WebView& view, const Rect& bounds) {}
    // Work still under way that will reach the view (a live engine's loads,
    // decisions and the page's scheduled navigations).
    virtual bool busy() const { return false; }
    // The process that ran the page was ended (a live engine's page that hung
    // for good, or one that crashed) and no load has started since: the view
    // has no page, and a script gets an error saying so at once.
    virtual bool pageEnded() const { return false; }
    // The view's load under way has committed: its document is the page, and
    // the page's own scripts may run in its process. Before that (its process
    // starting, its document on its way) no script of the page runs, so the
    // page cannot hang yet. What the engine has heard so far.
    virtual bool loadCommitted(WebView& view) { return true; }
};

// ---- Choosing the engine ----------------------------------------------------

enum class WebEngineKind { Recording, Live };

// The settings key that chooses the engine, and each engine's name: what the
// setting, the host's --engine and `make run`'s ENGINE say.
inline constexpr const char* kWebEngineSetting = "web.engine";
inline constexpr const char* kRecordingWebEngine = "recording";
inline constexpr const char* kLiveWebEngine = "webkit";

const char* webEngineName(WebEngineKind kind);
// The engine `name` stands for; nothing for a name no engine has.
std::optional<WebEngineKind> webEngineNamed(std::string_view name);
// Every engine's name, for messages: "recording or webkit".
std::string webEngineNames();

// The engine the current environment's settings choose: the recording one
// unless the setting names the live one (and when no app runs).
WebEngineKind chosenWebEngine();
// Makes `settings` choose `kind` for the web views made from now on.
void chooseWebEngine(Settings& settings, WebEngineKind kind);

// The engine the settings choose, for a new web view.
std::shared_ptr<WebEngine> makeWebEngine(WebView& view);

// ---- What every engine shares -----------------------------------------------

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

}  // namespace platform::ui
