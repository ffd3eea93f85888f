#include "platform/ui/WebView.h"

#include <cctype>
#include <utility>

#include "platform/core/Environment.h"
#include "platform/core/Log.h"
#include "platform/core/Recorder.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/services/Device.h"
#include "platform/text/Crypto.h"
#include "platform/text/TextEscape.h"
#include "platform/ui/PageLinks.h"
#include "platform/ui/LiveWebEngine.h"
#include "platform/ui/ScrollView.h"

namespace platform::ui {

namespace fs = std::filesystem;

// ---- Requests -----------------------------------------------------------------

URLRequest URLRequest::withString(const std::string& s) {
    URLRequest r;
    r.urlString = s;
    if (!s.empty()) r.url = Url::parse(s);
    return r;
}

URLRequest URLRequest::withUrl(const Url& u) {
    URLRequest r;
    r.urlString = u.absoluteString();
    r.url = u;
    return r;
}

URLRequest URLRequest::empty() { return URLRequest{}; }

const char* navigationTypeName(NavigationType t) {
    switch (t) {
        case NavigationType::LinkClicked: return "LinkClicked";
        case NavigationType::FormSubmitted: return "FormSubmitted";
        case NavigationType::BackForward: return "BackForward";
        case NavigationType::Reload: return "Reload";
        case NavigationType::FormResubmitted: return "FormResubmitted";
        case NavigationType::Other: break;
    }
    return "Other";
}

bool isInsideAppFolders(const fs::path& path) {
    if (!Environment::hasCurrent()) return false;
    Environment& env = Environment::current();
    return resolveInsideFolder(env.bundle().root(), env.bundle().canonicalRoot(), path) ||
           resolveInsideFolder(env.sandbox().home(), env.sandbox().canonicalHome(), path);
}

// ---- The recording engine -----------------------------------------------------

namespace {

WebLoadResult failure(int code, const std::string& url, const std::string& description) {
    WebLoadResult r;
    r.ok = false;
    r.error = Error{url_error::Domain, code, description, url};
    return r;
}

WebLoadResult page(std::string html) {
    WebLoadResult r;
    r.content = std::move(html);
    return r;
}

WebLoadResult loadData(const URLRequest& request) {
    // data:[<media type>][;base64],<data>
    std::string rest = request.url->resourceSpecifier();
    auto comma = rest.find(',');
    if (comma == std::string::npos) return failure(url_error::BadURL, request.urlString, "bad data URL");
    std::string meta = rest.substr(0, comma), data = rest.substr(comma + 1);
    bool base64 = meta.size() >= 7 && asciiLower(meta.substr(meta.size() - 7)) == ";base64";
    auto text = percentDecodeUtf8(data);
    if (!text) return failure(url_error::BadURL, request.urlString, "bad data URL");
    if (!base64) return page(*text);
    auto bytes = crypto::base64Decode(*text);
    if (!bytes) return failure(url_error::BadURL, request.urlString, "bad data URL");
    return page(*bytes);
}

// What the recording engine shows for a request: app files, data URLs and
// network addresses answered from the environment's NetworkConditions; it
// never fetches anything.
WebLoadResult readPage(const URLRequest& request) {
    if (request.urlString.empty()) return page("");
    if (!request.url) return failure(url_error::BadURL, request.urlString, "bad URL");
    const Url& url = *request.url;
    std::string scheme = asciiLower(url.scheme());
    if (scheme == "about") return page("");
    if (scheme == "data") return loadData(request);
    if (scheme == "file") {
        fs::path path = url.path();
        // The app reaches only its own bundle and sandbox.
        if (!isInsideAppFolders(path))
            return failure(url_error::NoPermissionsToReadFile, request.urlString, "no permission to read the file");
        auto content = readFile(path);
        if (!content) return failure(url_error::FileDoesNotExist, request.urlString, "the file does not exist");
        return page(*content);
    }
    if (scheme == "http" || scheme == "https") {
        if (url.host().empty()) return failure(url_error::BadURL, request.urlString, "bad URL");
        NetworkConditions& net = NetworkConditions::current();
        if (auto error = net.failureFor(url)) {
            WebLoadResult r;
            r.ok = false;
            r.error = *error;
            return r;
        }
        auto served = net.pages.find(request.urlString);
        if (served != net.pages.end()) return page(served->second);
        return page("");
    }
    return failure(url_error::UnsupportedURL, request.urlString, "unsupported URL");
}

// The recording engine: a load starts on the next turn of the run loop and
// ends on the one after; scripts are answered by the ScriptResponder.
class RecordingEngine : public WebEngine {
public:
    void startLoad(WebView& view, const EngineLoad& load) override {
        std::weak_ptr<bool> alive = view.aliveToken();
        WebView* target = &view;
        RunLoop::main().post([target, alive, load] {
            if (alive.expired() || !target->isCurrentLoad(load.generation)) return;
            target->engineDidStartLoad(load.generation);
            if (alive.expired() || !target->isCurrentLoad(load.generation)) return;
            WebLoadResult result;
            if (load.kind == EngineLoad::Kind::Data)
                result.content = load.data;
            else
                result = readPage(load.request);
            RunLoop::main().post([target, alive, load, result] {
                if (alive.expired()) return;
                target->engineDidFinishLoad(load.generation, load.request, result);
            });
        });
    }

    ScriptOutcome evaluate(WebView& view, const std::string& script) override {
        return {ScriptResponder::current().respond(view, script), std::nullopt};
    }
};

std::string trimScript(const std::string& script) {
    std::size_t b = 0, e = script.size();
    while (b < e && std::isspace(static_cast<unsigned char>(script[b]))) ++b;
    while (e > b && (std::isspace(static_cast<unsigned char>(script[e - 1])) || script[e - 1] == ';')) --e;
    return script.substr(b, e - b);
}

}  // namespace

std::string deviceUserAgent() {
    const Device& d = Device::current();
    std::string version = d.systemVersion();
    for (char& c : version)
        if (c == '.') c = '_';
    // Engine and build numbers of the system release the version belongs to.
    std::string engine = "600.1.4", build = "12H143";
    if (d.systemVersionNumber() < 8) {
        engine = "537.51.2";
        build = "11D167";
    }
    std::string platform = d.isPad() ? "iPad; CPU OS " : "iPhone; CPU iPhone OS ";
    return "Mozilla/5.0 (" + platform + version + " like Mac OS X) AppleWebKit/" + engine +
           " (KHTML, like Gecko) Mobile/" + build;
}

namespace {

// The text of the page's <title> element, blanks collapsed.
std::string titleOf(const std::string& html) {
    std::string lower = asciiLower(html);
    std::size_t open = lower.find("<title");
    while (open != std::string::npos) {
        char next = open + 6 < lower.size() ? lower[open + 6] : '\0';
        if (next == '>' || std::isspace(static_cast<unsigned char>(next))) break;
        open = lower.find("<title", open + 6);
    }
    if (open == std::string::npos) return "";
    std::size_t start = lower.find('>', open);
    if (start == std::string::npos) return "";
    std::size_t end = lower.find("</title", start);
    if (end == std::string::npos) return "";
    std::string raw = decodeHtmlCharacterReferences(html.substr(start + 1, end - start - 1));
    std::string out;
    bool blank = false;
    for (char c : raw) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            blank = true;
            continue;
        }
        if (blank && !out.empty()) out.push_back(' ');
        blank = false;
        out.push_back(c);
    }
    return out;
}

}  // namespace

NetworkConditions& NetworkConditions::current() { return Environment::current().service<NetworkConditions>(); }

std::optional<Error> NetworkConditions::failureFor(const Url& url) const {
    if (offline) return Error{url_error::Domain, url_error::NotConnectedToInternet, "not connected to the internet",
                              url.absoluteString()};
    std::string host = asciiLower(url.host());
    for (const auto& [failingHost, code] : failingHosts)
        if (asciiLower(failingHost) == host)
            return Error{url_error::Domain, code, "the host failed (" + url.host() + ")", url.absoluteString()};
    return std::nullopt;
}

// ---- Script answers -----------------------------------------------------------

ScriptResponder::ScriptResponder() {
    handlers_.push_back([](WebView& webView, const std::string& script) -> std::optional<std::string> {
        std::string s = trimScript(script);
        if (s == "navigator.userAgent") return deviceUserAgent();
        if (s == "document.title") return titleOf(webView.content());
        return std::nullopt;
    });
}

void ScriptResponder::answer(const std::string& script, const std::string& value) { exact_[script] = value; }

void ScriptResponder::addHandler(std::function<std::optional<std::string>(WebView&, const std::string&)> handler) {
    if (handler) handlers_.push_back(std::move(handler));
}

std::string ScriptResponder::respond(WebView& webView, const std::string& script) {
    auto it = exact_.find(script);
    if (it == exact_.end()) it = exact_.find(trimScript(script));
    if (it != exact_.end()) return it->second;
    // The built-in answers come first in the list; scripted handlers follow in order.
    // A copy keeps the loop safe from handlers that add handlers.
    auto handlers = handlers_;
    for (auto& h : handlers)
        if (auto value = h(webView, script)) return *value;
    return "";
}

ScriptResponder& ScriptResponder::current() { return Environment::current().service<ScriptResponder>(); }

// ---- WebView ------------------------------------------------------------------

WebView::WebView() : WebView(Rect()) {}

WebView::WebView(const Rect& frame)
    : View(frame), scrollView_(std::make_shared<ScrollView>(Rect(0, 0, frame.width(), frame.height()))) {
    engine_ = makeWebEngine(*this);
    if (!engine_) engine_ = std::make_shared<RecordingEngine>();
}

WebView::~WebView() = default;

void WebView::setEngine(std::shared_ptr<WebEngine> engine) {
    engine_ = engine ? std::move(engine) : std::make_shared<RecordingEngine>();
}

std::string WebView::transcriptName() const { return identifier().empty() ? "WebView" : identifier(); }

std::string WebView::describe() const {
    std::string state = "url=" + (request_.urlString.empty() ? std::string("(none)") : request_.urlString);
    if (loading_) state += " loading";
    return describeWith(state);
}

void WebView::setFrame(const Rect& r) {
    View::setFrame(r);
    engine_->resize(*this, bounds());
}

void WebView::setBounds(const Rect& r) {
    View::setBounds(r);
    engine_->resize(*this, bounds());
}

bool WebView::allowed(const URLRequest& request, NavigationType type) {
    auto d = delegate_.lock();
    if (!d) return true;
    std::weak_ptr<bool> alive = alive_;
    bool ok = d->shouldStartLoadWithRequest(*this, request, type);
    return ok && !alive.expired();
}

void WebView::loadRequest(const URLRequest& request) {
    if (!allowed(request, NavigationType::Other)) return;
    startLoad(EngineLoad{.kind = EngineLoad::Kind::Request, .request = request}, HistoryStep::Push);
}

void WebView::loadHTMLString(const std::string& html, const std::optional<Url>& baseUrl) {
    URLRequest request = baseUrl ? URLRequest::withUrl(*baseUrl) : URLRequest::withString("about:blank");
    if (!allowed(request, NavigationType::Other)) return;
    startLoad(EngineLoad{.kind = EngineLoad::Kind::Data,
                         .request = request,
                         .data = html,
                         .mimeType = "text/html",
                         .textEncodingName = "UTF-8"},
              HistoryStep::Push);
}

void WebView::loadData(const std::string& data, const std::string& mimeType, const std::string& textEncodingName,
                       const std::optional<Url>& baseUrl) {
    URLRequest request = baseUrl ? URLRequest::withUrl(*baseUrl) : URLRequest::withString("about:blank");
    if (!allowed(request, NavigationType::Other)) return;
    dataMimeType_ = mimeType;
    dataEncoding_ = textEncodingName;
    startLoad(EngineLoad{.kind = EngineLoad::Kind::Data,
                         .request = request,
                         .data = data,
                         .mimeType = mimeType,
                         .textEncodingName = textEncodingName},
              HistoryStep::Push);
}

void WebView::startLoad(EngineLoad load, HistoryStep step) {
    noteCutShort();
    load.generation = ++loadGeneration_;
    request_ = load.request;
    loading_ = true;
    loadStep_ = step;
    loadText_.reset();
    if (load.kind == EngineLoad::Kind::Data) loadText_ = load.data;
    engine_->startLoad(*this, load);
}

// A newer load cuts short the one under way. One whose start the delegate
// heard fails with the cancelled error once the newer one has started (start,
// start, fail, finish); one not yet started ends silently.
void WebView::noteCutShort() {
    if (loading_ && startReported_ && !cutShort_) cutShort_ = request_;
    startReported_ = false;
}

void WebView::engineDidStartLoad(std::uint64_t generation) {
    if (!isCurrentLoad(generation)) return;
    startReported_ = true;
    // The page being left takes its script objects with it: what the page
    // that loads now (or anything said while it loads) calls finds none.
    scriptObjects_.clear();
    std::weak_ptr<bool> alive = alive_;
    if (auto d = delegate_.lock()) d->webViewDidStartLoad(*this);
    if (alive.expired() || !isCurrentLoad(generation)) return;
    if (auto cut = std::exchange(cutShort_, std::nullopt))
        reportFailure(*cut, Error{http_error::Domain, url_error::Cancelled, "cancelled", cut->urlString});
}

void WebView::engineDidFinishLoad(std::uint64_t generation, const URLRequest& request, const WebLoadResult& result) {
    if (!isCurrentLoad(generation)) return;
    loading_ = false;
    startReported_ = false;
    std::string name = transcriptName();
    if (!result.ok) {
        request_ = shown_ ? *shown_ : URLRequest::empty();
        Error error = result.error;
        if (error.failingUrl.empty()) error.failingUrl = request.urlString;
        std::weak_ptr<bool> alive = alive_;
        runHeldCalls();
        if (!alive.expired()) reportFailure(request, error);
        return;
    }
    // The text the app loaded stays the page's HTML only while the page is that load.
    content_ = engine_->runsPages() ? loadText_.value_or("") : result.content;
    scriptObjects_.clear();  // a new page: a new script context
    if (request.urlString.empty()) {
        shown_.reset();  // a blank view: nothing to go back to from here
    } else {
        switch (loadStep_) {
            case HistoryStep::Push:
                if (shown_) back_.push_back(*shown_);
                forward_.clear();
                break;
            case HistoryStep::Back:
                if (!back_.empty()) back_.pop_back();
                if (shown_) forward_.push_back(*shown_);
                break;
            case HistoryStep::Forward:
                if (!forward_.empty()) forward_.pop_back();
                if (shown_) back_.push_back(*shown_);
                break;
            case HistoryStep::Replace: break;
        }
        shown_ = request;
    }
    request_ = request;
    loads_.push_back(request.urlString);
    platform::record("load", name + ": " + request.urlString);
    std::weak_ptr<bool> alive = alive_;
    runHeldCalls();
    if (alive.expired()) return;
    if (auto d = delegate_.lock()) d->webViewDidFinishLoad(*this);
}

void WebView::runHeldCalls() {
    firstLoadEnded_ = true;
    std::weak_ptr<bool> alive = alive_;
    for (const MarkedText& script : std::exchange(heldCalls_, {})) {
        if (alive.expired()) return;
        ScriptOutcome outcome = engine_->evaluate(*this, script.text());
        if (outcome.error) engineScriptError(script.masked() + ": " + *outcome.error);
    }
}

bool WebView::engineShouldStartLoad(const URLRequest& request, NavigationType type) {
    bool ok = allowed(request, type);
    pageNavigations_.push_back({request.urlString, type, ok});
    return ok;
}

void WebView::reportFailure(const URLRequest& request, const Error& error) {
    std::string name = transcriptName();
    platform::record("load-failed", name + ": " + request.urlString + " (" + std::to_string(error.code) + ")");
    debugLog("web view %s failed to load %s: %d %s", name.c_str(), request.urlString.c_str(), error.code,
             error.description.c_str());
    if (auto d = delegate_.lock()) d->webViewDidFailLoadWithError(*this, error);
}

std::uint64_t WebView::enginePageLoadStarted(const URLRequest& request) {
    noteCutShort();
    request_ = request;
    loading_ = true;
    loadStep_ = HistoryStep::Push;
    loadText_.reset();
    return ++loadGeneration_;
}

void WebView::engineShows(const URLRequest& request) {
    request_ = request;
    if (!loading_) shown_ = request;
}

void WebView::engineConsole(const std::string& line) { platform::record("console", transcriptName() + ": " + line); }

void WebView::engineScriptError(const std::string& text) {
    platform::record("script-error", transcriptName() + ": " + text);
}

void WebView::engineBridgeMessage(const std::optional<std::string>& message, std::uint64_t replyId) {
    auto bridge = bridge_.lock();
    if (!bridge) return;
    std::weak_ptr<bool> alive = alive_;
    bridge->receive(*this, message, [this, alive, replyId](const std::string& reply) {
        platform::record("bridge-reply", reply);
        if (!alive.expired()) engine_->replyToPage(*this, replyId, reply);
    });
}

void WebView::stopLoading() {
    if (!loading_) return;
    ++loadGeneration_;
    loading_ = false;
    startReported_ = false;
    cutShort_.reset();
    request_ = shown_ ? *shown_ : URLRequest::empty();
    engine_->stopLoading(*this);
    runHeldCalls();
}

void WebView::reload() {
    if (!shown_) return;
    URLRequest request = *shown_;
    if (!allowed(request, NavigationType::Reload)) return;
    startLoad(EngineLoad{.kind = EngineLoad::Kind::Reload, .request = request}, HistoryStep::Replace);
}

void WebView::moveInHistory(int offset) {
    std::optional<URLRequest> target;
    if (engine_->keepsHistory())
        target = engine_->historyItem(offset);
    else if (offset < 0 && !back_.empty())
        target = back_.back();
    else if (offset > 0 && !forward_.empty())
        target = forward_.back();
    if (!target || !allowed(*target, NavigationType::BackForward)) return;
    startLoad(EngineLoad{.kind = EngineLoad::Kind::History, .request = *target, .historyOffset = offset},
              offset < 0 ? HistoryStep::Back : HistoryStep::Forward);
}

void WebView::goBack() { moveInHistory(-1); }

void WebView::goForward() { moveInHistory(1); }

bool WebView::canGoBack() const { return engine_->keepsHistory() ? engine_->historyItem(-1).has_value() : !back_.empty(); }

bool WebView::canGoForward() const {
    return engine_->keepsHistory() ? engine_->historyItem(1).has_value() : !forward_.empty();
}

bool WebView::navigate(const std::string& url, NavigationType type) {
    URLRequest request = URLRequest::withString(url);
    bool ok = engineShouldStartLoad(request, type);
    if (ok) startLoad(EngineLoad{.kind = EngineLoad::Kind::Request, .request = request}, HistoryStep::Push);
    return ok;
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const MarkedText& script) {
    scripts_.push_back(script.text());
    if (identifier() == "page")
        platform::record("call", script);
    else
        platform::record("script", MarkedText(transcriptName() + ": ").append(script.masked()));
    if (engine_->runsPages() && loading_ && !firstLoadEnded_) {
        heldCalls_.push_back(script);
        return "";
    }
    ScriptOutcome outcome = engine_->evaluate(*this, script.text());
    if (outcome.error) engineScriptError(script.masked() + ": " + *outcome.error);
    return outcome.value;
}

ScriptOutcome WebView::runPageScript(const std::string& script) { return engine_->evaluate(*this, script); }

bool WebView::clickElement(const std::string& selector) {
    if (engine_->runsPages()) return engine_->click(*this, selector);
    auto href = findLinkTarget(content_, selector);
    if (!href) return false;
    navigate(resolveLink(request_.urlString, *href), NavigationType::LinkClicked);
    return true;
}

void WebView::setScriptObject(const std::string& name, ScriptObject object) {
    std::vector<std::string> methods;
    for (const auto& [method, call] : object) methods.push_back(method);
    scriptObjects_[name] = std::move(object);
    engine_->bindScriptObject(*this, name, methods);
}

bool WebView::callScriptObject(const std::string& name, const std::string& method,
                               const std::optional<std::string>& argument) {
    auto object = scriptObjects_.find(name);
    if (object == scriptObjects_.end()) return false;
    auto found = object->second.find(method);
    if (found == object->second.end() || !found->second) return false;
    ScriptMethod call = found->second;  // the call may rebind or drop the object
    call(argument);
    return true;
}

bool WebView::sendBridgeMessage(const std::optional<std::string>& message) {
    auto bridge = bridge_.lock();
    if (!bridge) return false;
    // A page that runs sends it itself; the reply comes back to it through the engine.
    if (engine_->runsPages()) return engine_->pageSendsBridgeMessage(*this, message);
    bridge->receive(*this, message, [](const std::string& reply) { platform::record("bridge-reply", reply); });
    return true;
}

}  // namespace platform::ui
