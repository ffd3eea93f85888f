#include "platform/ui/LiveWebEngine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/core/Environment.h"
#include "platform/core/HeldFolder.h"
#include "platform/core/Interrupt.h"
#include "platform/core/Log.h"
#include "platform/core/ModuleFolder.h"
#include "platform/core/NumberSettings.h"
#include "platform/core/OnDemandLibrary.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "platform/net/FormBody.h"
#include "platform/net/Http.h"
#include "platform/services/Keychain.h"
#include "platform/text/TextEscape.h"
#include "platform/ui/Application.h"
#include "platform/ui/LoadOrder.h"
#include "platform/ui/PageMessages.h"
#include "platform/ui/WebContainer.h"
#include "platform/ui/WebKitModule.h"
#include "platform/ui/WebView.h"
#include "platform/text/Json.h"

namespace platform::ui {

namespace fs = std::filesystem;

namespace {

#define TOVIMAR_WEBKIT_FUNCTIONS(X)     \
    X(tovimar_web_start)                \
    X(tovimar_web_set_app_folders)      \
    X(tovimar_web_restrict_schemes)     \
    X(tovimar_web_wait)                 \
    X(tovimar_web_wake)                 \
    X(tovimar_web_view_new)             \
    X(tovimar_web_view_free)            \
    X(tovimar_web_view_resize)          \
    X(tovimar_web_load_uri)             \
    X(tovimar_web_load_bytes)           \
    X(tovimar_web_load_posting_page)    \
    X(tovimar_web_load_again_next)      \
    X(tovimar_web_stop)                 \
    X(tovimar_web_reload)               \
    X(tovimar_web_go)                   \
    X(tovimar_web_history_uri)          \
    X(tovimar_web_uri)                  \
    X(tovimar_web_normalize)            \
    X(tovimar_web_decide)               \
    X(tovimar_web_evaluate)             \
    X(tovimar_web_settle)               \
    X(tovimar_web_end_page)             \
    X(tovimar_web_close_page)           \
    X(tovimar_web_set_page_memory_limit) \
    X(tovimar_web_set_message_limits)   \
    X(tovimar_web_set_script_limit)     \
    X(tovimar_web_set_navigation_limit) \
    X(tovimar_web_on_display_lost)      \
    X(tovimar_web_on_fatal_error)       \
    X(tovimar_web_snapshot)             \
    X(tovimar_web_engine_defaults)      \
    X(tovimar_web_free)

// The engine module, opened from the build's modules folder the first time a
// live engine is asked for.
TOVIMAR_FUNCTIONS_ON_DEMAND(WebKitModule, module, TOVIMAR_WEBKIT_FUNCTIONS, "the live web engine's",
                            (std::string(platform::moduleFolder()) + "/libtovimar_webkit.so").c_str())

// Seconds a page gets to answer a script before the app goes on without its
// answer; a script of the page that runs as long is stopped (its script limit).
double scriptTimeout() { return Settings::number(kScriptTimeoutKey); }
// The script limit of `seconds` as the transcript names it: "10 s (web.scriptTimeoutSeconds)".
std::string scriptLimitText(double seconds) {
    return platform::formatSettingNumber(seconds) + " s (" + kScriptTimeoutKey + ")";
}
// How much longer than that the app waits for a script's answer: a script of
// the page (a frame's that never ends, say) that ran before the app's and held
// it is stopped by the limit a moment before, and the app's then runs.
double stoppedScriptGrace(double timeout) { return pageAnswerMoment(timeout, Settings::number(kSettleLimitSetting)); }
// A page that hung is loaded again (LiveEngine::endHungPage) with less of it
// each time before the app's next load of its own: after its first hang
// without its outside frames, after its second without its scripts too; what
// the transcript says of each. One that hangs once more is left ended.
struct LoadAgain {
    int without;  // TOVIMAR_WEB_WITHOUT_...
    const char* said;
};
constexpr LoadAgain kLoadsAgain[] = {
    {TOVIMAR_WEB_WITHOUT_OUTSIDE_FRAMES, "the page is loaded again"},
    {TOVIMAR_WEB_WITHOUT_OUTSIDE_FRAMES | TOVIMAR_WEB_WITHOUT_PAGE_SCRIPTS,
     "the page is loaded again without its scripts"},
};
constexpr int kTimesLoadedAgain = static_cast<int>(std::size(kLoadsAgain));
// How the page is loaded again after its `hangs`-th hang (1 to kTimesLoadedAgain).
const LoadAgain& loadAgainAfter(int hangs) { return kLoadsAgain[std::clamp(hangs, 1, kTimesLoadedAgain) - 1]; }
// What the page goes without after its `hangs`-th hang (nothing before the first).
int withoutAfter(int hangs) { return hangs > 0 ? loadAgainAfter(hangs).without : 0; }
// How long after its load ends a page's process that ends counts as the
// page's own doing, whatever ended it: the page's work as it starts (the
// timers it set as it loaded). Past it, a page at rest (no load, no call of the
// app's under way) did not cause the end: something outside killed its process.
constexpr double kStartingSeconds = 10;
// What a script of the app gets from a view whose page's process was ended.
constexpr const char* kNoPage = "the view has no page: its process was ended";
// How long a load the app asked for may take to start before nobody waits for
// it: as long as a scenario line waits for the app's work (host.settleSeconds).
// A busy machine may take long to start the page's process and its first load,
// which a scenario line must not take for a load the engine never takes up;
// one that it never takes up holds one line at most.
std::chrono::duration<double> loadStartLimit() {
    return std::chrono::duration<double>(Settings::number(kSettleLimitSetting));
}

// A text the module handed out, as a string.
std::optional<std::string> take(char* text) {
    if (!text) return std::nullopt;
    std::string out = text;
    module().tovimar_web_free(text);
    return out;
}

std::string normalized(const std::string& url) { return take(module().tovimar_web_normalize(url.c_str())).value_or(url); }

// Run at the start of every document of the main frame: the page's console
// and errors, and the page's side of the message bridge and of its script
// objects, reach the native side through the function the page guard gives
// the main frame's documents alone (taken out of the page's reach here). A
// frame inside the page has none of it, so nothing it sends counts as the
// page's. The module calls it with the bounds of the page's messages
// (PageMessages.h): each text is cut at `bytes` characters (the message says
// so), and past `perSecond` messages a second the rest are dropped and counted
// in one message, so that a flood does not leave the page's process. The
// functions it needs are its own copies: the page may replace the globals.
constexpr const char* kPageScript = R"JS((function (limits) {
  var channel = window.tovimarPost;
  if (typeof channel !== 'function') return;
  delete window.tovimarPost;
  var stringify = JSON.stringify, toText = String, now = Date.now, later = setTimeout;
  var windowStart = 0, sent = 0, dropped = 0, telling = false;
  function send(message) { try { channel(stringify(message)); } catch (e) {} }
  function tellDropped() {
    telling = false;
    if (dropped === 0) return;
    var count = dropped;
    dropped = 0;
    send({kind: 'dropped', count: count});
  }
  function cut(message, keys) {
    keys.forEach(function (key) {
      var value = message[key];
      if (typeof value !== 'string' || value.length <= limits.bytes) return;
      var end = limits.bytes, last = value.charCodeAt(end - 1);
      if (last >= 0xD800 && last <= 0xDBFF) --end;  // not half a character
      message[key] = value.slice(0, end);
      (message.cut = message.cut || []).push(key);
    });
    return message;
  }
  function post(message) {
    var t = now();
    if (t - windowStart >= 1000) {
      windowStart = t;
      sent = 0;
      tellDropped();
    }
    if (sent >= limits.perSecond) {
      ++dropped;
      if (!telling) {
        telling = true;
        later(tellDropped, 1000 - (t - windowStart));
      }
      return false;
    }
    ++sent;
    send(message);
    return true;
  }
  function text(value) {
    if (typeof value === 'string') return value;
    try { if (value && typeof value === 'object') return stringify(value); } catch (e) {}
    return toText(value);
  }
  ['log', 'info', 'warn', 'error', 'debug'].forEach(function (level) {
    var original = console[level];
    console[level] = function () {
      post(cut({kind: 'console', text: Array.prototype.map.call(arguments, text).join(' ')}, ['text']));
      if (original) return original.apply(console, arguments);
    };
  });
  window.addEventListener('error', function (e) {
    post(cut({kind: 'error', message: toText(e.message), source: toText(e.filename || ''), line: e.lineno || 0},
             ['message', 'source']));
  });
  var replies = {}, next = 0;
  Object.defineProperty(window, 'tovimarMessageBridge', {value: Object.freeze({
    send: function (message, reply) {
      var id = ++next;
      if (typeof reply === 'function') replies[id] = reply;
      if (!post(cut({kind: 'bridge', id: id, message: message === undefined || message === null ? null : text(message)},
                    ['message'])))
        delete replies[id];
    },
    reply: function (id, answer) {
      var f = replies[id];
      delete replies[id];
      if (f) f(answer);
    }
  })});
  Object.defineProperty(window, 'tovimarObjectCall', {value: function (name, method, args) {
    post(cut({kind: 'object', name: toText(name), method: toText(method),
              argument: args.length === 0 || args[0] === undefined || args[0] === null ? null : text(args[0])},
             ['name', 'method', 'argument']));
  }});
}))JS";

std::string quoted(const std::string& text) { return "'" + escapeJsString(text) + "'"; }

// The form that posts `pairs` to `url` as soon as it is shown: how a live
// engine loads a POST request the app prepared.
std::string autoPostPage(const std::string& url, const FormPairs& pairs) {
    std::string html = "<!DOCTYPE html><html><body><form method=\"post\" action=\"" + escapeXmlText(url) + "\">";
    for (const auto& [name, value] : pairs)
        html += "<input type=\"hidden\" name=\"" + escapeXmlText(name) + "\" value=\"" + escapeXmlText(value) + "\">";
    return html + "</form><script>document.forms[0].submit();</script></body></html>";
}

// The error the view reports for a load the engine ended with `reason`.
Error errorOfReason(int reason, const std::string& url, const std::string& message) {
    int code = url_error::NetworkConnectionLost;
    switch (reason) {
        case TOVIMAR_WEB_CANCELLED: code = url_error::Cancelled; break;
        case TOVIMAR_WEB_NO_FILE: code = url_error::FileDoesNotExist; break;
        case TOVIMAR_WEB_HOST_NOT_FOUND: code = url_error::CannotFindHost; break;
        case TOVIMAR_WEB_REFUSED: code = url_error::CannotConnectToHost; break;
        case TOVIMAR_WEB_TIMED_OUT: code = url_error::TimedOut; break;
        case TOVIMAR_WEB_UNSUPPORTED: code = url_error::UnsupportedURL; break;
        case TOVIMAR_WEB_INTERRUPTED: code = url_error::Cancelled; break;
        case TOVIMAR_WEB_UNTRUSTED: code = url_error::ServerCertificateUntrusted; break;
        case TOVIMAR_WEB_NOT_PERMITTED: code = url_error::NoPermissionsToReadFile; break;
        default: break;
    }
    return Error{url_error::Domain, code, message, url};
}

NavigationType navigationType(int type) {
    switch (type) {
        case TOVIMAR_WEB_LINK: return NavigationType::LinkClicked;
        case TOVIMAR_WEB_FORM: return NavigationType::FormSubmitted;
        case TOVIMAR_WEB_BACK_FORWARD: return NavigationType::BackForward;
        case TOVIMAR_WEB_RELOAD: return NavigationType::Reload;
        case TOVIMAR_WEB_FORM_RESUBMITTED: return NavigationType::FormResubmitted;
        default: return NavigationType::Other;
    }
}

// A page asks for a new window at `url`: the system browser opens a web
// address, as it opens the app's own new-window links; anything else goes nowhere.
void openNewWindowInSystemBrowser(const std::string& url) {
    auto address = Url::parse(url);
    if (address && address->isWebUrl())
        Application::shared().openURL(*address);
    else
        debugLog("live web engine: a new window for %s is not opened", loggedAddress(url).c_str());
}

class LiveEngine;

// Every live engine of the process, for webEnginesBusy.
std::set<const LiveEngine*>& liveEngines() {
    static std::set<const LiveEngine*> engines;
    return engines;
}

// An environment whose run loop runs the engine's events: the background work
// its virtual clock waits for.
struct LiveEngines {
    std::shared_ptr<void> backgroundWork;
};

// A folder of the engine's own for this process (data, caches, the runtime
// folder when the session has none), removed when the program ends. A signal's
// clean-up (Interrupt.h) removes it from a thread of its own, at any moment of
// the run: making and removing it take turns. A run killed outright cannot
// remove it: the process holds its folder for its whole life (HeldFolder), and
// the next live run removes the folders of its kind that no process holds.
class EngineFolder {
public:
    ~EngineFolder() { remove(); }

    // Makes the folder in `parent`, with the libraries' `cache-home` in it, and
    // a private `runtime` folder when `withRuntime`; false when it cannot. Its
    // subfolders are made in the same turn as the folder: one made after it, out
    // of turn, could come while a signal's clean-up removes the folder and keep
    // it from going. The folders earlier runs left in `parent` go first.
    bool make(const fs::path& parent, bool withRuntime) {
        std::lock_guard<std::mutex> lock(mutex_);
        removeUnheldFolders(parent, kPrefix);
        held_ = HeldFolder::make(parent, kPrefix);
        if (!held_) return false;
        path_ = held_->path();
        removed_ = false;
        ::mkdir(cacheHome().c_str(), 0700);
        if (withRuntime) ::mkdir(runtime().c_str(), 0700);
        return true;
    }
    // The engine's libraries and processes write in the folder out of turn (a
    // shader cache made as the engine starts): an entry made while a pass of
    // the removal runs stops that pass at its folder ("not empty"), and the
    // passes go on until the folder is gone.
    void remove() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::error_code ec;
        for (int pass = 0; !path_.empty() && pass < kRemovalPasses; ++pass)
            if (fs::remove_all(path_, ec); ec != std::errc::directory_not_empty) break;
        removed_ = true;
    }
    // Writes `data` to the file `name` of its subfolder `folder` (private, made
    // when missing); false when it cannot, or once the folder is removed, so
    // that nothing comes back after the clean-up.
    bool writeFile(const std::string& folder, const std::string& name, const std::string& data) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (removed_ || path_.empty()) return false;
        std::error_code ec;
        fs::create_directory(path_ / folder, ec);
        fs::permissions(path_ / folder, fs::perms::owner_all, ec);
        return writeFileAtomically(path_ / folder / name, data);
    }
    // Set once, before the engine uses it.
    const fs::path& path() const { return path_; }
    fs::path runtime() const { return path_ / "runtime"; }
    // The caches of the engine's libraries (XDG_CACHE_HOME).
    fs::path cacheHome() const { return path_ / "cache-home"; }

private:
    static constexpr const char* kPrefix = "tovimar-webkit-";
    // Passes of the removal, each of which removes all that the last one met.
    static constexpr int kRemovalPasses = 10;
    std::mutex mutex_;
    std::optional<HeldFolder> held_;  // held until the process ends
    fs::path path_;
    bool removed_ = false;
};

EngineFolder& engineFolder() {
    static EngineFolder folder;
    return folder;
}

bool& engineStarted() {
    static bool started = false;
    return started;
}

// Pages the app trusts as its own (loadAppHTMLString) run from files of a
// folder of the engine's own, outside the app's folders: pages of files, they
// may send the commands kept for them (reserveSchemesForFilePages), which the
// engine gives no page made from text; the page guard lets them read no file,
// their own included, and the engine gives them web storage of their own (that
// of a folder outside the app's). The view shows them as "about:blank".
constexpr const char* kAppPagesFolder = "app-pages";
fs::path appPagesFolder() { return engineFolder().path() / kAppPagesFolder; }

const std::string& appPagesAddress() {
    static const std::string address = normalized(Url::fileUrl(appPagesFolder().string() + "/").absoluteString());
    return address;
}

// The address of a new file of the app's own page `html` (each load its own,
// so that a view showing an earlier one keeps it); nothing when it cannot be written.
std::optional<std::string> writeAppPage(const std::string& html) {
    static int pages = 0;
    std::string name = "page-" + std::to_string(++pages) + ".html";
    // The byte order mark says the text is UTF-8, which a file says nowhere else.
    if (!engineFolder().writeFile(kAppPagesFolder, name, "\xEF\xBB\xBF" + html)) return std::nullopt;
    return appPagesAddress() + name;
}

// What the view shows for the engine's address `url`: a page of the app's own
// is "about:blank" to it (and to the sender rules), as on the recording engine.
std::string viewAddress(const std::string& url) {
    const std::string& folder = appPagesAddress();
    if (!url.starts_with(folder)) return url;
    std::size_t end = url.find('#', folder.size());
    if (url.find('/', folder.size()) < end) return url;
    return "about:blank" + (end == std::string::npos ? std::string() : url.substr(end));
}

// Each view's page runs in a process of its own, which reports on its own
// time: the events of the views go to the run loop in the order of their loads.
// Never destroyed: a view that goes while the program ends still forgets its place.
LoadOrder& loadOrder() {
    static LoadOrder& order = *new LoadOrder(
        [] { return Settings::number(kLoadOrderKey); },
        [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); },
        [](Task task) {
            if (Environment::hasCurrent()) RunLoop::main().dispatchMain(std::move(task));
        });
    return order;
}

// Whether an event of the engine is being handled now (on the main thread).
bool& inEngineEvent() {
    static bool in = false;
    return in;
}
struct EngineEvent {
    bool was = std::exchange(inEngineEvent(), true);
    ~EngineEvent() {
        inEngineEvent() = was;
        // A load the event ended may let other views' events go.
        if (!was) loadOrder().release();
    }
};

// The run loop waits for work here: the engine's events run meanwhile, and
// events held back for a load that passes its limit meanwhile go then.
void waitForEngineEvents(double seconds) {
    if (auto limit = loadOrder().secondsToLimit()) seconds = std::min(seconds, *limit);
    module().tovimar_web_wait(seconds);
    loadOrder().release();
}

void onDecide(void* user, void* decision, const char* url, const char* method, int type, int redirect, int newWindow,
              unsigned long long appLoad);
void onLoad(void* user, int event, const char* url);
void onFailed(void* user, const char* url, int reason, const char* message);
void onMessage(void* user, const char* json);
void onSettled(void* user);
void onDownload(void* user, const char* url);
void onRefused(void* user, const char* what);
void onFrameTakenOut(void* user, const char* url);
void onNavigationRefused(void* user, const char* url);

const TovimarWebEvents kEvents{&onDecide,  &onLoad,     &onFailed,  &onMessage,       &onSettled,
                               &onDownload, &onRefused, &onFrameTakenOut, &onNavigationRefused};

class LiveEngine : public WebEngine, public std::enable_shared_from_this<LiveEngine> {
public:
    explicit LiveEngine(WebView& view) : view_(&view), alive_(view.aliveToken()) {
        Rect b = view.bounds();
        handle_ = module().tovimar_web_view_new(this, static_cast<int>(b.width()), static_cast<int>(b.height()),
                                                deviceUserAgent().c_str());
        liveEngines().insert(this);
    }

    ~LiveEngine() override {
        liveEngines().erase(this);
        // What it held back goes (and drops itself); nothing waits for its loads.
        loadOrder().forget(this);
        // Decisions still waiting on the run loop are refused by their posts.
        if (handle_) module().tovimar_web_view_free(handle_);
    }

    bool runsPages() const override { return true; }
    bool keepsHistory() const override { return true; }

    std::optional<URLRequest> historyItem(int offset) const override {
        auto uri = take(module().tovimar_web_history_uri(handle_, offset));
        if (!uri) return std::nullopt;
        return URLRequest::withString(viewAddress(*uri));
    }

    bool busy() const override {
        // A load the engine was asked for but never took up holds nobody for long.
        bool waiting = (!load_.asked.empty() || load_.starting) &&
                       std::chrono::steady_clock::now() - load_.waitingSince < loadStartLimit();
        return load_.decisionsOut > 0 || load_.current != 0 || waiting || load_.settling || loadOrder().holds(this);
    }

    void startLoad(WebView& view, const EngineLoad& load) override {
        const URLRequest& request = load.request;
        loadOrder().asked(this, RunLoop::main().turn(), [this] { return appLoadUnderWay(); });
        // Loads the recording engine refuses before fetching anything fail the same way here.
        // Nothing was loaded: a page that was ended stays so, and its hangs are still its own.
        if (auto error = refusal(load)) {
            endOnNextTurn(load.generation, request, WebLoadResult{false, *error, ""});
            return;
        }
        // A new page, in a new process when the last one was ended; the app's own
        // load ends what was kept of the hangs of the page before.
        load_.page = LoadState::PageState::Running;
        load_.committed = false;
        loadAgainPending_ = false;
        if (!load.again) load_.hangs = 0;
        // The page loaded again where it was shown (the loads of addresses and
        // data all take it up), without less of it each time it hung.
        if (load.again && (load.kind == EngineLoad::Kind::Request || load.kind == EngineLoad::Kind::Data))
            module().tovimar_web_load_again_next(handle_, withoutAfter(load_.hangs));
        switch (load.kind) {
            case EngineLoad::Kind::Data:
                if (load.appPage && startAppPage(load)) break;
                approve(module().tovimar_web_load_bytes(handle_, load.data.data(), load.data.size(),
                                                        load.mimeType.c_str(), load.textEncodingName.c_str(),
                                                        request.urlString.c_str()),
                        load.generation, request.urlString.empty() ? "about:blank" : request.urlString, request);
                break;
            // The engine goes to its own address for the step (the app's own page has one of its own).
            case EngineLoad::Kind::History: {
                const std::string step =
                    take(module().tovimar_web_history_uri(handle_, load.historyOffset)).value_or(request.urlString);
                approve(module().tovimar_web_go(handle_, load.historyOffset), load.generation, step, request);
                break;
            }
            case EngineLoad::Kind::Reload: {
                const std::string shown = take(module().tovimar_web_uri(handle_)).value_or(request.urlString);
                approve(module().tovimar_web_reload(handle_), load.generation, shown, request);
                break;
            }
            case EngineLoad::Kind::Request: startRequest(load); break;
        }
    }

    // Nothing the stop ends reaches the view afterwards, though the engine may
    // still report it: the app's loads it has not asked about yet are refused
    // when it asks (the module refuses them unasked); a navigation decided
    // whose start has not come, and the load under way, run their course
    // unheard; a navigation of the page waiting for the view's answer is
    // refused without asking the view; what the engine reported of a load
    // before the stop and the view has not heard yet, it never hears.
    void stopLoading(WebView&) override {
        load_.asked.clear();
        load_.stoppedStart = load_.starting || load_.allowed;
        load_.starting.reset();
        load_.allowed.reset();
        if (load_.current != 0) load_.endUnheard = true;
        ++load_.stops;
        module().tovimar_web_stop(handle_);
    }

    bool pageEnded() const override { return load_.page == LoadState::PageState::Ended; }

    bool loadCommitted(WebView&) override {
        // What the engine has already said of the load (its commit) is heard first.
        module().tovimar_web_wait(0);
        return load_.committed;
    }

    ScriptOutcome evaluate(WebView&, const std::string& script) override {
        ScriptOutcome outcome = run(script);
        settle();
        return outcome;
    }

    void bindScriptObject(WebView&, const std::string& name, const std::vector<std::string>& methods) override {
        std::string script = "window[" + quoted(name) + "] = {";
        for (const auto& method : methods)
            script += quoted(method) + ": function () { tovimarObjectCall(" + quoted(name) + ", " + quoted(method) +
                      ", arguments); },";
        script += "};";
        run(script);
    }

    bool pageSendsBridgeMessage(WebView&, const std::optional<std::string>& message) override {
        ScriptOutcome outcome =
            run("tovimarMessageBridge.send(" + (message ? quoted(*message) : std::string("null")) + ");");
        settle();
        return !outcome.error;
    }

    void replyToPage(WebView&, std::uint64_t replyId, const std::string& reply) override {
        run("tovimarMessageBridge.reply(" + std::to_string(replyId) + ", " + quoted(reply) + ");");
    }

    bool click(WebView&, const std::string& selector) override {
        ScriptOutcome outcome = run("(function () { var e = document.querySelector(" + quoted(selector) +
                                        "); if (!e) return false; e.click(); return true; })()",
                                    true);
        settle();
        return !outcome.error && outcome.value == "true";
    }

    void resize(WebView&, const Rect& bounds) override {
        module().tovimar_web_view_resize(handle_, static_cast<int>(bounds.width()), static_cast<int>(bounds.height()));
    }

    std::optional<PagePicture> picture() {
        PagePicture picture;
        auto sink = [](void* user, int width, int height, int rowBytes, const unsigned char* pixels) {
            auto* out = static_cast<PagePicture*>(user);
            out->width = width;
            out->height = height;
            out->rgba.reserve(static_cast<std::size_t>(width) * height * 4);
            for (int y = 0; y < height; ++y) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(pixels + static_cast<std::size_t>(y) * rowBytes);
                for (int x = 0; x < width; ++x) {
                    std::uint32_t argb = row[x];
                    out->rgba.push_back(static_cast<unsigned char>(argb >> 16));
                    out->rgba.push_back(static_cast<unsigned char>(argb >> 8));
                    out->rgba.push_back(static_cast<unsigned char>(argb));
                    out->rgba.push_back(255);  // the page is drawn opaque
                }
            }
        };
        if (!module().tovimar_web_snapshot(handle_, scriptTimeout(), sink, &picture)) return std::nullopt;
        return picture;
    }

    // ---- Events of the module (on the main thread, while the engine's events run) ----

    void decide(void* decision, const std::string& url, const std::string& method, int type, bool redirect,
                bool newWindow, std::uint64_t appLoad) {
        debugLog("live web engine: navigation %s (type %d%s%s)", loggedAddress(url).c_str(), type, redirect ? ", redirect" : "",
                 newWindow ? ", new window" : "");
        if (newWindow) {
            // No second window, and never this view in its place (a frame's link
            // would replace the app's page): a web address opens in the system
            // browser, anything else nowhere.
            module().tovimar_web_decide(decision, 0);
            post([url](WebView&) { openNewWindowInSystemBrowser(url); });
            return;
        }
        if (redirect && load_.endUnheard) {
            // The stopped (or failed) load goes nowhere else.
            module().tovimar_web_decide(decision, 0);
            return;
        }
        if (appLoad != 0) {
            // The app's own load, which the delegate allowed already (the
            // module knows it by the number its load gave); those asked for
            // before it will not be asked about.
            auto it = std::find_if(load_.asked.begin(), load_.asked.end(),
                                   [appLoad](const Approval& app) { return app.number == appLoad; });
            if (it == load_.asked.end()) {
                // A failure of it, or a stop, took it meanwhile: it goes nowhere.
                module().tovimar_web_decide(decision, 0);
                return;
            }
            load_.starting = *it;
            load_.waitingSince = std::chrono::steady_clock::now();
            load_.asked.erase(load_.asked.begin(), std::next(it));
            decidedSinceStop();
            module().tovimar_web_decide(decision, 1);
            return;
        }
        ++load_.decisionsOut;
        URLRequest request = URLRequest::withString(url);
        request.method = method;
        auto refuse = [decision] { module().tovimar_web_decide(decision, 0); };
        // A view that stopped while the navigation waited for its answer refuses it without being asked.
        auto stopped = [this, refuse] {
            --load_.decisionsOut;
            refuse();
        };
        postLoadEvent([this, decision, request, type](WebView& view) {
            --load_.decisionsOut;
            bool ok = view.engineShouldStartLoad(request, navigationType(type));
            if (ok && request.url) {
                if (auto refused = refusal(EngineLoad{.request = request})) {
                    // As the recording engine: the load begins and fails.
                    module().tovimar_web_decide(decision, 0);
                    std::uint64_t generation = view.enginePageLoadStarted(request);
                    view.engineDidStartLoad(generation);
                    view.engineDidFinishLoad(generation, request, WebLoadResult{false, *refused, ""});
                    return;
                }
            }
            module().tovimar_web_decide(decision, ok ? 1 : 0);
            if (ok) {
                // The engine still shows the page it leaves when the load it allowed starts.
                load_.allowed = request;
                decidedSinceStop();
                settle();
            }
        }, stopped, refuse);
    }

    void load(int event, const std::string& url) {
        debugLog("live web engine: load event %d %s", event, loggedAddress(url).c_str());
        const std::string shown = viewAddress(url);
        switch (event) {
            case TOVIMAR_WEB_STARTED: {
                load_.committed = false;
                std::optional<Approval> app = load_.starting;
                load_.starting.reset();
                load_.endUnheard = false;
                if (!app && std::exchange(load_.stoppedStart, false)) {
                    // The navigation decided before the last stop: its course is not the view's.
                    load_.endUnheard = true;
                    load_.current = kPageLoad;
                    load_.request = URLRequest::withString(shown);
                    load_.engineUrl = url;
                    break;
                }
                load_.announceFinish = !app || app->announceFinish;
                load_.request = app ? app->request : load_.allowed.value_or(URLRequest::withString(shown));
                load_.allowed.reset();
                load_.engineUrl = url;
                if (app) {
                    load_.current = app->generation;
                    if (app->announceStart)
                        postLoadEvent(
                            [generation = app->generation](WebView& view) { view.engineDidStartLoad(generation); });
                } else {
                    // The page went somewhere itself: the view's new load, and a new page.
                    load_.hangs = 0;
                    load_.current = kPageLoad;
                    auto request = load_.request;
                    postLoadEvent([this, request](WebView& view) {
                        load_.pageGeneration = view.enginePageLoadStarted(request);
                        view.engineDidStartLoad(load_.pageGeneration);
                    });
                }
                break;
            }
            case TOVIMAR_WEB_REDIRECTED:
            case TOVIMAR_WEB_COMMITTED: {
                if (event == TOVIMAR_WEB_COMMITTED) load_.committed = true;
                if (event == TOVIMAR_WEB_REDIRECTED) load_.engineUrl = url;
                if (shown == load_.request.urlString) break;
                if (event == TOVIMAR_WEB_COMMITTED && url == "about:blank" && load_.current != 0 && !load_.endUnheard &&
                    load_.engineUrl != "about:blank") {
                    // The engine refuses some ports outright (those of other protocols),
                    // and the page guard files a page may not read, and shows a blank
                    // page in place of the load, with no failure of its own: the load
                    // failed, and the blank page is what is shown.
                    const std::string loaded = load_.request.urlString;
                    if (loaded.starts_with("file:"))
                        failed(loaded, TOVIMAR_WEB_NOT_PERMITTED, "no permission to read the file");
                    else
                        failed(loaded, TOVIMAR_WEB_REFUSED, "the engine does not connect to this port");
                    post([](WebView& view) {
                        if (!view.isLoading()) view.engineShows(URLRequest::withString("about:blank"));
                    });
                    break;
                }
                load_.request = URLRequest::withString(shown);
                auto request = load_.request;
                post([request](WebView& view) { view.engineShows(request); });
                break;
            }
            case TOVIMAR_WEB_FINISHED: {
                lastLoadEnd_ = RunLoop::main().now();
                if (load_.current == 0) break;
                std::uint64_t generation = load_.current;
                load_.current = 0;
                if (std::exchange(load_.endUnheard, false) || !load_.announceFinish) break;
                auto request = load_.request;
                postLoadEvent([this, generation, request](WebView& view) {
                    view.engineDidFinishLoad(generation == kPageLoad ? load_.pageGeneration : generation, request,
                                             WebLoadResult{});
                    settle();
                });
                break;
            }
            case TOVIMAR_WEB_SAME_DOCUMENT: sameDocument(url); break;
        }
    }

    void failed(const std::string& url, int reason, const std::string& message) {
        debugLog("live web engine: %s failed (%d): %s", loggedAddress(url).c_str(), reason, message.c_str());
        const bool processEnded = reason == TOVIMAR_WEB_PROCESS_ENDED || reason == TOVIMAR_WEB_PROCESS_CRASHED ||
                                  reason == TOVIMAR_WEB_PROCESS_OUT_OF_MEMORY || reason == TOVIMAR_WEB_PAGE_HELD;
        // Whether the page was at work as its process ended: a load under way
        // (the page's or the app's), or the app's call.
        const bool atWork = load_.current != 0 || !load_.asked.empty() || load_.starting || evaluating_ ||
                            RunLoop::main().now() - lastLoadEnd_ < kStartingSeconds;
        if (processEnded) {
            load_.page = LoadState::PageState::Ended;
            load_.committed = false;
        }
        // A process that ended by itself is taken as a page that hung (after the
        // failure of a load it cut short, said below).
        // The app's own end of a hung page is followed, in the same way, by
        // the page loaded again (endHungPage): after the load's failure, so
        // that the load it cut short is what is loaded again.
        struct EndedByItself {
            LiveEngine* engine;
            int reason;
            bool atWork;
            ~EndedByItself() {
                if (reason == TOVIMAR_WEB_PROCESS_CRASHED || reason == TOVIMAR_WEB_PROCESS_OUT_OF_MEMORY ||
                    reason == TOVIMAR_WEB_PAGE_HELD)
                    engine->processEndedByItself(reason, atWork);
                if (reason == TOVIMAR_WEB_PROCESS_ENDED) engine->followEnd();
            }
        } endedByItself{this, reason, atWork};
        if (load_.current == 0) {
            // A load that failed before it started: the app's, when it asked for it.
            std::optional<Approval> app = takeApproval(url);
            if (!app) {
                debugLog("live web engine: %s did not load: %s", loggedAddress(url).c_str(), message.c_str());
                return;
            }
            dropSteps(app->generation);
            endOnNextTurn(app->generation, app->request,
                          WebLoadResult{.ok = false,
                                        .error = errorOfReason(reason, app->request.urlString, message),
                                        .processEnded = processEnded});
            return;
        }
        std::uint64_t generation = load_.current;
        URLRequest request = load_.request;
        // The rest of this load (the post of a form page) goes with it; a newer load the app asked for stays.
        dropSteps(generation);
        if (processEnded) load_.current = 0;
        // Said once, and never of a stopped load: nothing more of its end is heard while it goes on.
        if (std::exchange(load_.endUnheard, load_.current != 0)) return;
        Error error = errorOfReason(reason, request.urlString, message);
        postLoadEvent([this, generation, request, error, processEnded](WebView& view) {
            view.engineDidFinishLoad(generation == kPageLoad ? load_.pageGeneration : generation, request,
                                     WebLoadResult{.ok = false, .error = error, .processEnded = processEnded});
        });
    }

    // The page shown moved within itself, without a load.
    void sameDocument(const std::string& url) {
        std::optional<Approval> app = std::exchange(load_.starting, std::nullopt);
        if (!app) app = takeApproval(url);
        if (app) {
            // The app's navigation ended in the page shown: it starts and finishes
            // there, as any load; one that ended anywhere else was dropped.
            dropSteps(app->generation);
            if (app->url == url)
                endOnNextTurn(app->generation, app->request, WebLoadResult{});
            else
                endOnNextTurn(app->generation, app->request,
                              WebLoadResult{false, Error{url_error::Domain, url_error::Cancelled,
                                                         "the engine did not take the navigation",
                                                         app->request.urlString},
                                            ""});
            return;
        }
        // The engine moves within the page without waiting for the delegate's
        // answer (and whatever it is): the answer, asked for on an earlier turn,
        // is in by the next one.
        post([this, url](WebView& view) {
            if (load_.allowed && normalized(load_.allowed->urlString) == url) {
                // The page's own navigation the delegate allowed: the view's new load, ended at once.
                URLRequest request = *std::exchange(load_.allowed, std::nullopt);
                std::weak_ptr<bool> alive = view.aliveToken();
                std::uint64_t generation = view.enginePageLoadStarted(request);
                view.engineDidStartLoad(generation);
                if (!alive.expired()) view.engineDidFinishLoad(generation, request, WebLoadResult{});
                return;
            }
            // A move the delegate refused, or one of the page's history: only the address changes.
            view.engineShows(URLRequest::withString(viewAddress(url)));
        });
    }

    void message(const std::string& text) {
        auto json = parseJsonOrNull(text);
        if (!json.is_object()) return;
        auto optionalField = [&json](const char* key) -> std::optional<std::string> {
            auto it = json.find(key);
            return it != json.end() && it->is_string() ? std::optional<std::string>(it->get<std::string>())
                                                       : std::nullopt;
        };
        auto field = [&optionalField](const char* key) { return optionalField(key).value_or(""); };
        // Whether the page's side cut the message's text `key` (PageMessages.h):
        // the message lists the keys it cut.
        auto wasCut = [&json](const char* key) {
            auto cut = json.find("cut");
            return cut != json.end() && cut->is_array() && std::find(cut->begin(), cut->end(), key) != cut->end();
        };
        std::string kind = field("kind");
        // The engine's module counts the texts the app keeps against the view's
        // budget by how their message starts: one of their kinds that starts
        // otherwise (a page that got round its script) is not taken.
        if ((kind == "console" || kind == "dialog" || kind == "error") && !isKeptPageText(text)) return;
        if (kind == "console" || kind == "dialog") {
            std::string text = recordedPageText(field("text"), wasCut("text"));
            std::string line = kind == "dialog" ? field("dialog") + ": " + text : text;
            // A line the page logs while the app's own script runs belongs to that
            // script: it is recorded when the evaluation returns.
            if (evaluating_) {
                pageConsole_.push_back(std::move(line));
                return;
            }
            post([line](WebView& view) { view.engineConsole(line); });
        } else if (kind == "error") {
            std::string where = recordedPageText(field("source"), wasCut("source"));
            if (auto line = json.find("line"); line != json.end() && line->is_number_integer() && !where.empty())
                where += ":" + std::to_string(line->get<long>());
            std::string message = recordedPageText(field("message"), wasCut("message"));
            if (evaluating_) {
                pageErrors_.push_back({message, where});
                return;
            }
            reportPageError(message, where);
        } else if (kind == "bridge") {
            std::optional<std::string> body = optionalField("message");
            std::uint64_t id = 0;
            if (auto i = json.find("id"); i != json.end() && i->is_number_unsigned()) id = i->get<std::uint64_t>();
            post([body, id, cut = wasCut("message")](WebView& view) { view.engineBridgeMessage(body, id, cut); });
        } else if (kind == "object") {
            ObjectCall call{field("name"), field("method"), optionalField("argument"),
                            wasCut("name") || wasCut("method") || wasCut("argument")};
            // A call made while the app's own script runs belongs to that script: it is
            // made before the evaluation returns.
            if (evaluating_)
                objectCalls_.push_back(call);
            else
                post([call](WebView& view) { view.callScriptObject(call.name, call.method, call.argument, call.cut); });
        } else if (kind == "dropped") {
            auto count = [&json](const char* key) -> std::uint64_t {
                auto n = json.find(key);
                return n != json.end() && n->is_number_unsigned() ? n->get<std::uint64_t>() : 0;
            };
            if (std::uint64_t n = count("count"))
                post([n](WebView& view) { view.engineDroppedMessages(n); });
            if (std::uint64_t n = count("frameDialogs"))
                post([n](WebView& view) { view.engineAnsweredFrameDialogs(n); });
            if (std::uint64_t n = count("overBudget"))
                post([n](WebView& view) { view.engineDroppedPageTexts(n); });
            std::uint64_t navigations = count("navigations"), moves = count("moves");
            if (navigations || moves)
                post([navigations, moves](WebView& view) { view.engineDroppedNavigations(navigations, moves); });
            if (std::uint64_t n = count("refused"))
                post([n](WebView& view) { view.engineDroppedRefusals(n); });
        }
    }

    // The page or a frame in it started a download, which the module cancelled as it started.
    void refusedDownload(const std::string& url) {
        debugLog("live web engine: a download of %s was refused", loggedAddress(url).c_str());
        // A navigation the delegate allowed that became the download loads nothing.
        if (load_.allowed && normalized(load_.allowed->urlString) == url) load_.allowed.reset();
        post([url](WebView& view) { view.engineRefusedDownload(url); });
    }

    // The page or a frame in it asked for something the engine would show a
    // window of the desktop's for (print, say): the module refused it.
    void refusedRequest(const std::string& what) {
        post([what](WebView& view) { view.engineRefusedRequest(what); });
    }

    // The app's own page navigated to `url` past its rate: the module refused it.
    void refusedNavigation(const std::string& url) {
        post([url](WebView& view) { view.engineRefusedNavigation(url); });
    }

    // A frame of the page ran a script past the script limit, and the page
    // guard took it out of the page.
    void frameTakenOut(const std::string& url) {
        std::string said = recordedPageText(loggedAddress(url)) + " ran a script past " +
                           scriptLimitText(scriptTimeout()) + " and was taken out of the page";
        post([said = std::move(said)](WebView& view) { view.engineFrameTakenOut(said); });
    }

    void settled() {
        load_.settling = false;
    }

    std::vector<EngineDefault> defaults() const {
        std::vector<EngineDefault> out;
        std::istringstream lines(take(module().tovimar_web_engine_defaults(handle_)).value_or(""));
        for (std::string line; std::getline(lines, line);) {
            std::size_t tab = line.find('\t');
            std::size_t second = line.find('\t', tab + 1);
            if (tab == std::string::npos || second == std::string::npos) continue;
            out.push_back({line.substr(0, tab), line.substr(tab + 1, second - tab - 1), line.substr(second + 1)});
        }
        return out;
    }

private:
    // A load the view's delegate allowed, waiting for the engine to ask about it.
    struct Approval {
        std::uint64_t number = 0;  // the module's (decide's `appLoad`)
        std::uint64_t generation = 0;
        std::string url;  // as the engine writes it
        URLRequest request;
        // A load in two steps (the form page that posts, then the post) starts once and finishes once.
        bool announceStart = true;
        bool announceFinish = true;
    };
    struct ObjectCall {
        std::string name;
        std::string method;
        std::optional<std::string> argument;
        bool cut = false;  // the page's side cut the argument
    };
    struct PageError {
        std::string message;
        std::string where;
    };
    // `LoadState::current` for a main-frame load the page started itself.
    static constexpr std::uint64_t kPageLoad = ~std::uint64_t{0};

    // Where the view's loads are in the engine, in one place: the table in
    // docs/architecture.md ("The live web engine", a load's state) says who
    // sets and clears each field.
    struct LoadState {
        // The page the view shows: its process runs (or none was loaded yet),
        // or was ended (it hung, or crashed) and no load has started since, so
        // no script runs.
        enum class PageState { Running, Ended };
        // ---- Asked for, not yet under way ----
        // The app's loads its delegate allowed that the engine has still to ask
        // about, in the order asked (approve; taken by decide, takeApproval,
        // dropped by a stop or a failure).
        std::deque<Approval> asked;
        // The one the engine asked about and took, whose start has still to come (decide; load's start).
        std::optional<Approval> starting;
        // The page's own navigation the delegate allowed last, which the engine still shows it leaving (decide).
        std::optional<URLRequest> allowed;
        // Since when a load the app asked for is awaited (approve, decide): none waits past loadStartLimit().
        std::chrono::steady_clock::time_point waitingSince{};
        // The page's navigations waiting on the run loop for the delegate's answer (decide).
        int decisionsOut = 0;
        // ---- Under way ----
        // The engine's main-frame load: 0 none; the app's load's generation; or
        // kPageLoad, the page's own, the view's load `pageGeneration` (load).
        std::uint64_t current = 0;
        std::uint64_t pageGeneration = 0;
        // What it reports (where it committed, once it has), and the address the
        // engine loads now (where it started, or was redirected).
        URLRequest request;
        std::string engineUrl;
        // The view hears nothing more of its end: its failure was told, or a stop ended it.
        bool endUnheard = false;
        // Its end is the view's (the first step of the form page that posts is not).
        bool announceFinish = true;
        // ---- What a stop ended that the engine may still report ----
        // Whether a navigation decided then has still to start (the load under
        // way ends unheard: `endUnheard`). What the engine reported of a load
        // before a stop (`stops` counts them) is dropped on its turn (postLoadEvent).
        bool stoppedStart = false;
        std::uint64_t stops = 0;
        // ---- The page ----
        PageState page = PageState::Running;
        // The main-frame load under way (or the last) has committed: the page
        // runs in its process (loadCommitted).
        bool committed = false;
        // The times the page the view shows hung (endHungPage) since the app's
        // last load of its own: each is loaded again with less of it (its outside
        // frames, then its scripts), up to kTimesLoadedAgain.
        int hangs = 0;
        // A round trip to the page is under way (settle).
        bool settling = false;
    };

    // The load `number` the module gave, of the view's load `generation`, at `url`.
    void approve(std::uint64_t number, std::uint64_t generation, const std::string& url, const URLRequest& request,
                 bool announceStart = true, bool announceFinish = true) {
        load_.asked.push_back({number, generation, normalized(url), request, announceStart, announceFinish});
        load_.waitingSince = std::chrono::steady_clock::now();
    }

    // Whether a load the app asked for has still to end (its end not handed over yet).
    bool appLoadUnderWay() const {
        return !load_.asked.empty() || load_.starting ||
               (load_.current != 0 && load_.current != kPageLoad && !load_.endUnheard);
    }

    // A navigation was decided to go ahead since the last stop: the next start is its own.
    void decidedSinceStop() { load_.stoppedStart = false; }

    // Loads refused before the engine sees them: what the recording engine refuses
    // too (a bad address, a file outside the app's folders, the simulated network).
    static std::optional<Error> refusal(const EngineLoad& load) {
        const URLRequest& request = load.request;
        if (load.kind == EngineLoad::Kind::Data || request.urlString.empty()) return std::nullopt;
        if (!request.url) return Error{url_error::Domain, url_error::BadURL, "bad URL", request.urlString};
        if (request.url->isFileUrl() && !isInsideAppFolders(request.url->path()))
            return Error{url_error::Domain, url_error::NoPermissionsToReadFile, "no permission to read the file",
                         request.urlString};
        if (request.url->isWebUrl()) return NetworkConditions::current().failureFor(*request.url);
        return std::nullopt;
    }

    void startRequest(const EngineLoad& load) {
        const URLRequest& request = load.request;
        if (request.urlString.empty()) {
            // A request without an address shows the empty page: how the app
            // closes a view. What the page shown started (its workers, a loop
            // of theirs in WebAssembly that nothing else stops) ends with its process.
            module().tovimar_web_close_page(handle_);
            approve(module().tovimar_web_load_bytes(handle_, "", 0, "text/html", "UTF-8", "about:blank"),
                    load.generation, "about:blank", request);
            return;
        }
        if (asciiLower(request.method) == "post") {
            // The engine's requests carry no body: the page posts the form itself.
            auto pairs = formDecode(request.body);
            if (pairs) {
                std::string page = autoPostPage(request.urlString, *pairs);
                // One load in two steps: the page, and its post (the number after the page's).
                const std::uint64_t number = module().tovimar_web_load_posting_page(handle_, page.data(), page.size(),
                                                                                    request.urlString.c_str());
                approve(number, load.generation, "about:blank", request, true, false);
                approve(number + 1, load.generation, request.urlString, request, false, true);
                return;
            }
            debugLog("live web engine: the POST body to %s is not a form; loaded without it",
                     loggedAddress(request.urlString).c_str());
        }
        std::string headers;
        for (const auto& [name, value] : request.headers) headers += name + ": " + value + "\n";
        approve(module().tovimar_web_load_uri(handle_, request.urlString.c_str(), headers.c_str()), load.generation,
                request.urlString, request);
    }

    // The app's own page, loaded from its file; false when no file could be
    // written (it is shown as text then, as any other, and sends no commands).
    bool startAppPage(const EngineLoad& load) {
        auto address = writeAppPage(load.data);
        if (!address) {
            debugLog("live web engine: the app's page could not be written; shown as text");
            return false;
        }
        approve(module().tovimar_web_load_uri(handle_, address->c_str(), ""), load.generation, *address,
                load.request);
        return true;
    }

    // A load of the app that the engine never started: it starts and ends with
    // `result` on the next turn.
    void endOnNextTurn(std::uint64_t generation, const URLRequest& request, const WebLoadResult& result) {
        postLoadEvent([generation, request, result](WebView& view) {
            if (!view.isCurrentLoad(generation)) return;
            std::weak_ptr<bool> alive = view.aliveToken();
            view.engineDidStartLoad(generation);
            if (!alive.expired()) view.engineDidFinishLoad(generation, request, result);
        });
    }

    // The app's load that waits for the engine at `url` (as the engine writes
    // it), taken from the loads waiting with those asked for before it.
    std::optional<Approval> takeApproval(const std::string& url) {
        if (load_.starting && load_.starting->url == url) return std::exchange(load_.starting, std::nullopt);
        for (auto it = load_.asked.begin(); it != load_.asked.end(); ++it)
            if (it->url == url) {
                Approval app = *it;
                load_.asked.erase(load_.asked.begin(), std::next(it));
                return app;
            }
        return std::nullopt;
    }

    // The steps of load `generation` still waiting (the post of a form page) are dropped.
    void dropSteps(std::uint64_t generation) {
        std::erase_if(load_.asked, [generation](const Approval& a) { return a.generation == generation; });
        if (load_.starting && load_.starting->generation == generation) load_.starting.reset();
    }

    // Evaluates in the page; the page's console lines, errors and script-object
    // calls that come while it runs are handled when it ends.
    // `tap`: the user's tap, whose navigation with the gesture the module
    // knows as the user's up to a round trip after it (tovimar_web_evaluate).
    ScriptOutcome run(const std::string& script, bool tap = false) {
        // No process runs it, and none starts before the view's next load; or
        // the page whose process ended by itself is to be loaded again, where
        // the call is made.
        if (pageEnded()) {
            ScriptOutcome outcome{"", std::string(kNoPage)};
            outcome.pageLoadedAgain = loadAgainPending_;
            return outcome;
        }
        bool outer = !evaluating_;
        evaluating_ = true;
        char* text = nullptr;
        const double timeout = scriptTimeout();
        endedDuringCall_.reset();
        int status = module().tovimar_web_evaluate(handle_, script.data(), script.size(),
                                                   timeout + stoppedScriptGrace(timeout), tap ? 1 : 0, &text);
        if (outer) evaluating_ = false;
        ScriptOutcome outcome;
        std::string answer = take(text).value_or("");
        if (status == TOVIMAR_WEB_SCRIPT_STOPPED)
            answer = "the script ran past " + scriptLimitText(timeout) + " and was stopped";
        if (status == TOVIMAR_WEB_SCRIPT_TIMEOUT) answer = endHungPage(timeout, &outcome.pageLoadedAgain);
        if (auto ended = std::exchange(endedDuringCall_, std::nullopt)) {
            // The process ended by itself while the page ran the call: it is
            // made in the page loaded again, as after a hang.
            status = TOVIMAR_WEB_SCRIPT_ERROR;
            answer = ended->said;
            outcome.pageLoadedAgain = ended->loadedAgain;
        }
        if (status == TOVIMAR_WEB_SCRIPT_OK)
            outcome.value = answer;
        else
            outcome.error = recordedPageText(answer);  // the page's exception, whatever its size
        if (!outer) return outcome;
        // What the page logged while the script ran, in order, before anything later.
        std::weak_ptr<bool> alive = alive_;
        for (const auto& line : std::exchange(pageConsole_, {})) {
            if (alive.expired()) break;
            view_->engineConsole(line);
        }
        // The page's error event for the script's own exception is that exception: said once.
        auto errors = std::move(pageErrors_);
        pageErrors_.clear();
        bool dropped = false;
        for (const auto& e : errors) {
            if (!dropped && outcome.error && e.message == *outcome.error) {
                dropped = true;
                continue;
            }
            reportPageError(e.message, e.where);
        }
        auto calls = std::move(objectCalls_);
        objectCalls_.clear();
        for (const auto& call : calls) {
            if (alive.expired()) break;
            view_->callScriptObject(call.name, call.method, call.argument, call.cut);
        }
        return outcome;
    }

    // The page did not answer, though the script limit stops every script that
    // runs so long: its process is busy in a way the limit cannot stop (a frame
    // that awaits in an endless loop, timers that each run to the limit, a
    // synchronous request that never ends) and would answer nothing for good.
    // The process is ended, so that the app and every later wait go on without
    // it, and the page the view shows is loaded again, in the same storage
    // group, in a new one: without its outside frames, so that a frame that
    // took the page cannot come back and take it again; a page that hangs again
    // before the app's next load is its own doing, and is loaded again without
    // its scripts (its text and links stay: the user has a way on); one that
    // hangs once more is left ended (no loop). The transcript says which. What
    // the script gets back is returned; `loadedAgain` says whether the page is
    // to be loaded again (the app's call waits for it, WebView).
    std::string endHungPage(double timeout, bool* loadedAgain) {
        const std::string why = "the page did not answer within " + scriptLimitText(timeout);
        ending_ = true;
        *loadedAgain = pageGone(why + (load_.hangs > 0 ? " again" : "") + "; its process was ended", " and ");
        ending_ = false;
        module().tovimar_web_end_page(handle_);
        return why + "; its process was ended";
    }

    // The page's process ended by itself (a crash, a signal from outside, the
    // engine's memory limit, or the engine's end of a process that held its
    // load answering nothing: `reason`), with nothing of the app's asking: the
    // view would show no page for good, the main screen without its scripts.
    // It is loaded again, the app's call under way made there, and the
    // transcript says so. An end the page caused (past its memory limit, a
    // load it held, or while it was at work: `atWork`) is taken as a page that
    // hung (endHungPage): loaded again as the hangs say. One it did not (killed
    // from outside while it rested) loads it again as it was.
    void processEndedByItself(int reason, bool atWork) {
        std::string said = "the page's process ended by itself (it crashed or was killed)";
        const char* joiner = "; ";
        if (reason == TOVIMAR_WEB_PROCESS_OUT_OF_MEMORY)
            said = "the page's process went past its memory limit of " +
                   platform::formatSettingNumber(static_cast<double>(pageProcessMemory())) + " bytes (" +
                   kPageProcessMemoryBytesKey + ") and was ended";
        if (reason == TOVIMAR_WEB_PAGE_HELD) {
            said = "the page did not answer within " + scriptLimitText(scriptTimeout()) + " as it loaded" +
                   (load_.hangs > 0 ? " again" : "") + "; its process was ended";
            joiner = " and ";
        }
        const bool causedByThePage = reason == TOVIMAR_WEB_PROCESS_OUT_OF_MEMORY || reason == TOVIMAR_WEB_PAGE_HELD;
        const bool loadedAgain = pageGone(said, joiner, causedByThePage || atWork);
        if (evaluating_) endedDuringCall_ = EndedDuringCall{said, loadedAgain};
    }

    // The page's process is gone (`head` says why): the page is loaded again
    // after its `hangs`-th end the page caused (`counts`; without less of it
    // each time: kLoadsAgain), or left ended after the last, and a line says
    // which (`head`, `joiner`, what followed); one it did not cause loads it
    // again as it was. Whether it is loaded again.
    bool pageGone(const std::string& head, const char* joiner, bool counts = true) {
        const int hangs = counts ? ++load_.hangs : load_.hangs;
        const bool loadAgain = !counts || hangs <= kTimesLoadedAgain;
        const std::string said = counts ? loadAgainAfter(hangs).said : kLoadsAgain[0].said;
        loadAgainPending_ = loadAgain;
        endFollowed_ = [this, head, joiner = std::string(joiner), loadAgain, said](WebView& view) {
            loadAgainPending_ = false;
            // A load the app asked for meanwhile shows a page of its own; the
            // load again of this page, which the end cut short (it hung before
            // its load ended), is not one.
            if (view.isLoading() && !view.isLoadingPageAgain()) return view.enginePageEnded(head);
            if (!loadAgain) return view.enginePageEnded(head + joiner + "the page is not loaded again");
            auto notLoaded = view.engineLoadPageAgain();
            view.enginePageEnded(head + joiner + notLoaded.value_or(said));
        };
        // A process that ended by itself was reported already (its load's
        // failure is on its way); the app's own end is followed once the engine
        // reports it (followEnd), as it may do later than this returns.
        if (!ending_) followEnd();
        return loadAgain;
    }

    // What follows the end of the page's process (pageGone), after what the
    // engine reported of it: the load the end cut short fails first.
    void followEnd() {
        if (auto task = std::exchange(endFollowed_, nullptr)) post(std::move(task));
    }

    void reportPageError(const std::string& message, const std::string& where) {
        std::string text = where.empty() ? message : message + " (" + where + ")";
        post([text](WebView& view) { view.engineScriptError(text); });
    }

    // A round trip to the page: what its timers start (a navigation) reaches
    // the view before the engine counts as idle.
    void settle() {
        load_.settling = true;
        module().tovimar_web_settle(handle_);
    }

    // Posts what the engine reports of a load (its start, end or failure, or the
    // page's navigation waiting for the view's answer), as post does; a stop
    // that comes before its turn ended that load, so it does not reach the view
    // then and `stopped` runs in its place.
    void postLoadEvent(std::function<void(WebView&)> task, std::function<void()> stopped = {},
                       std::function<void()> dropped = {}) {
        post(
            [this, stops = load_.stops, task = std::move(task), stopped = std::move(stopped)](WebView& view) {
                if (stops == load_.stops)
                    task(view);
                else if (stopped)
                    stopped();
            },
            std::move(dropped));
    }

    // Runs `task` on the next turn of the main run loop while the view lives;
    // `dropped` runs instead when it died meanwhile.
    void post(std::function<void(WebView&)> task, std::function<void()> dropped = {}) {
        std::weak_ptr<bool> alive = alive_;
        std::weak_ptr<LiveEngine> self = weak_from_this();
        WebView* view = view_;
        Task run = [alive, self, view, task = std::move(task), dropped = std::move(dropped)] {
            if (alive.expired() || self.expired()) {
                if (dropped) dropped();
                return;
            }
            task(*view);
        };
        // Loads of other views asked for before this view's in the same turn may hold it back.
        if (loadOrder().holdBack(this, run)) return;
        // The engine's events run whenever a call into it waits (any view's script,
        // say), in the middle of the run loop's task: what they bring is handed
        // over as another thread's work is, after everything that task schedules,
        // so the order does not depend on how far the engine got meanwhile.
        if (inEngineEvent())
            RunLoop::main().dispatchMain(std::move(run));
        else
            RunLoop::main().post(std::move(run));
    }

    WebView* view_;
    std::weak_ptr<bool> alive_;
    void* handle_ = nullptr;
    LoadState load_;
    bool evaluating_ = false;
    // The page's process ended by itself while the app's script ran: what the
    // script gets back, and whether the page is loaded again for it.
    struct EndedDuringCall {
        std::string said;
        bool loadedAgain = false;
    };
    std::optional<EndedDuringCall> endedDuringCall_;
    // The page's process is gone and the page is to be loaded again on a later turn (pageGone).
    bool loadAgainPending_ = false;
    // When the engine's last main-frame load ended (the run loop's clock).
    double lastLoadEnd_ = -kStartingSeconds;
    // The app ends the page's process (endHungPage), and what follows that end
    // once the engine has reported it (followEnd).
    bool ending_ = false;
    std::function<void(WebView&)> endFollowed_;
    std::vector<PageError> pageErrors_;
    std::vector<ObjectCall> objectCalls_;
    std::vector<std::string> pageConsole_;
};

LiveEngine* engineOf(void* user) { return static_cast<LiveEngine*>(user); }

void onDecide(void* user, void* decision, const char* url, const char* method, int type, int redirect, int newWindow,
              unsigned long long appLoad) {
    EngineEvent event;
    engineOf(user)->decide(decision, url ? url : "", method ? method : "GET", type, redirect != 0, newWindow != 0,
                           appLoad);
}
void onLoad(void* user, int kind, const char* url) {
    EngineEvent event;
    engineOf(user)->load(kind, url ? url : "");
}
void onFailed(void* user, const char* url, int reason, const char* message) {
    EngineEvent event;
    engineOf(user)->failed(url ? url : "", reason, message ? message : "");
}
void onMessage(void* user, const char* json) {
    EngineEvent event;
    engineOf(user)->message(json ? json : "");
}
void onSettled(void* user) { engineOf(user)->settled(); }
void onDownload(void* user, const char* url) {
    EngineEvent event;
    engineOf(user)->refusedDownload(url ? url : "");
}
void onRefused(void* user, const char* what) {
    EngineEvent event;
    engineOf(user)->refusedRequest(what ? what : "");
}
void onFrameTakenOut(void* user, const char* url) {
    EngineEvent event;
    engineOf(user)->frameTakenOut(url ? url : "");
}
void onNavigationRefused(void* user, const char* url) {
    EngineEvent event;
    engineOf(user)->refusedNavigation(url ? url : "");
}

std::string environmentValue(const char* lower, const char* upper) {
    for (const char* name : {lower, upper})
        if (const char* value = std::getenv(name); value && *value) return value;
    return "";
}

// The schemes only pages of files may navigate to (reserveSchemesForFilePages).
std::set<std::string>& reservedSchemes() {
    static std::set<std::string> schemes;
    return schemes;
}

// The engine of this process refuses them at the source.
void restrictReservedSchemes() {
    std::vector<const char*> list;
    for (const auto& scheme : reservedSchemes()) list.push_back(scheme.c_str());
    list.push_back(nullptr);
    module().tovimar_web_restrict_schemes(list.data());
}

// The engine's events are run by this environment's run loop while it waits,
// and on the virtual clock its work under way holds the clock.
void runEngineEventsOnThisEnvironment() {
    Environment& env = Environment::current();
    LiveEngines& engines = env.service<LiveEngines>();
    if (!engines.backgroundWork) {
        env.runLoop().setForeignLoop(waitForEngineEvents, module().tovimar_web_wake);
        engines.backgroundWork = env.runLoop().addBackgroundWork([] { return webEnginesBusy(); });
        // Pages read files of this app's folders only, each page those of its own
        // trust (the page guard); the stores, the preferences, the keychain and
        // the temporary files never.
        auto canonical = [](const fs::path& p) {
            std::error_code ec;
            fs::path out = fs::weakly_canonical(p, ec);
            return (ec ? p : out).string();
        };
        const Sandbox& sandbox = env.sandbox();
        std::string bundle = env.bundle().canonicalRoot().string();
        std::string pages = canonical(env.bundle().canonicalRoot() / kPagesFolder);
        std::string home = sandbox.canonicalHome().string();
        std::string documents = canonical(sandbox.canonicalHome() / sandbox.documents().filename());
        std::string library = canonical(sandbox.canonicalHome() / sandbox.library().filename());
        std::string tmp = canonical(sandbox.canonicalHome() / sandbox.tmp().filename());
        std::string keychain = canonical(Keychain::shared().file());
        const char* closed[] = {library.c_str(), tmp.c_str(), keychain.c_str(), nullptr};
        TovimarAppFolders folders{bundle.c_str(), pages.c_str(), home.c_str(), documents.c_str(), closed};
        module().tovimar_web_set_app_folders(&folders);
        restrictReservedSchemes();
        // This app's bounds on what its pages send (new views take them up).
        module().tovimar_web_set_message_limits(pageTextLimit(), pageMessageRate(), pageTextBudget());
        module().tovimar_web_set_navigation_limit(pageNavigationRate());
        // The memory each of its page processes may take (those started from now on).
        module().tovimar_web_set_page_memory_limit(pageProcessMemory());
        // A script of its pages stops when it runs past the app's wait for a script.
        module().tovimar_web_set_script_limit(scriptTimeout());
    }
}

}  // namespace

bool liveWebEngineStarted() { return engineStarted(); }

void reserveSchemesForFilePages(const std::vector<std::string>& schemes) {
    std::size_t before = reservedSchemes().size();
    for (const auto& scheme : schemes) reservedSchemes().insert(asciiLower(scheme));
    if (engineStarted() && reservedSchemes().size() != before) restrictReservedSchemes();
}

void endProgramWithLiveWebEngine(int code) { cleanUpAndEnd(code, nullptr); }

std::optional<std::string> startLiveWebEngine(const fs::path& keptCaches) {
    if (!engineStarted()) {
        std::error_code ec;
        if (!fs::exists(fs::path(moduleFolder()) / "libtovimar_webkit.so", ec))
            return std::string("the live web engine's module is not built (") + moduleFolder() + ")";
        // The folder's removal is armed before the folder exists: a signal at any
        // moment from here on removes it, and the program ends as the signal ends it.
        // So is the display's loss (the X server ended, by the same Ctrl-C, say).
        cleanUpOnInterrupt([] { engineFolder().remove(); });
        EngineFolder& folder = engineFolder();
        // The engine's helper processes want a runtime folder; a session without one gets a private one.
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        const bool ownRuntime = !runtime || !*runtime;
        if (!folder.make(fs::temp_directory_path(ec), ownRuntime)) return "no private folder for the engine's data";
        if (ownRuntime) ::setenv("XDG_RUNTIME_DIR", folder.runtime().c_str(), 1);
        // The caches and registries of the engine's libraries (the caches of
        // fonts and shaders) go to the engine's folder too, for this process
        // and the engine's processes it starts: nothing is left in the user's
        // home. GStreamer's plugin registry, which takes seconds to build, is
        // kept in the app's caches when the caller names them (the folder is
        // made as the registry is first written), else built in the engine's
        // folder. The engine's libraries read them as they start, after this.
        const fs::path cacheHome = folder.cacheHome();
        ::setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
        const fs::path registry = keptCaches.empty() ? cacheHome / kMediaRegistryFile
                                                     : fs::absolute(keptCaches, ec) / kMediaRegistryFolder /
                                                           kMediaRegistryFile;
        ::setenv("GST_REGISTRY", registry.c_str(), 1);
        // GTK's settings are kept in memory: the desktop's settings store
        // (dconf) would make its files in the session's runtime folder.
        ::setenv("GSETTINGS_BACKEND", "memory", 1);
        fs::path guard = fs::path(moduleFolder()) / "webkit-guard";
        std::string guardFolder = fs::exists(guard, ec) ? guard.string() : "";
        // The engine's requests go where the program's own go: through the proxies the environment names.
        std::string all = environmentValue("all_proxy", "ALL_PROXY");
        std::string http = environmentValue("http_proxy", "HTTP_PROXY");
        std::string https = environmentValue("https_proxy", "HTTPS_PROXY");
        std::string none = environmentValue("no_proxy", "NO_PROXY");
        std::string data = folder.path().string();
        TovimarWebSetup setup{&kEvents,    data.c_str(),  guardFolder.c_str(), all.c_str(),
                              http.c_str(), https.c_str(), none.c_str(),        kPageScript};
        module().tovimar_web_on_display_lost(
            [] { cleanUpAndEnd(1, "tovimar: the display went away; the live web engine cannot go on"); });
        // A page process that the same Ctrl-C ended as it started fails the engine
        // at once: the program ends as the signal ends it, not as the engine's crash.
        module().tovimar_web_on_fatal_error([] { endIfInterrupted(); });
        char error[512] = {0};
        if (!module().tovimar_web_start(&setup, error, sizeof error)) {
            // Nothing runs: nothing is left (a caller that cannot go on aborts, which removes nothing).
            folder.remove();
            if (ownRuntime) ::unsetenv("XDG_RUNTIME_DIR");
            return std::string(error);
        }
        engineStarted() = true;
    }
    if (Environment::hasCurrent()) runEngineEventsOnThisEnvironment();
    return std::nullopt;
}

std::shared_ptr<WebEngine> makeLiveWebEngine(WebView& view) {
    if (auto why = startLiveWebEngine()) {
        std::fprintf(stderr, "tovimar: the live web engine cannot start: %s\n", why->c_str());
        std::abort();
    }
    return std::make_shared<LiveEngine>(view);
}

bool webEnginesBusy() {
    for (const LiveEngine* engine : liveEngines())
        if (engine->busy()) return true;
    return false;
}

std::vector<EngineDefault> liveEngineDefaults(WebView& view) {
    auto* live = dynamic_cast<LiveEngine*>(view.engine().get());
    return live ? live->defaults() : std::vector<EngineDefault>{};
}

std::optional<PagePicture> pagePicture(WebView& view) {
    auto* live = dynamic_cast<LiveEngine*>(view.engine().get());
    return live ? live->picture() : std::nullopt;
}

}  // namespace platform::ui
