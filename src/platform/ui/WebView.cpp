#include "platform/ui/WebView.h"

#include <sstream>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/NumberSettings.h"
#include "platform/core/Recorder.h"
#include "platform/net/Http.h"
#include "platform/net/Url.h"
#include "platform/ui/PageMessages.h"
#include "platform/ui/ScrollView.h"

namespace platform::ui {

namespace {

// Adds `item` to one of the view's lists of its pages' past, which keeps the
// latest WebView::kKeptHistory items.
template <typename T>
void keepLatest(std::deque<T>& list, T item) {
    list.push_back(std::move(item));
    if (list.size() > WebView::kKeptHistory) list.pop_front();
}

}  // namespace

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

// ---- WebView ------------------------------------------------------------------

WebView::WebView() : WebView(Rect()) {}

WebView::WebView(const Rect& frame)
    : View(frame), scrollView_(std::make_shared<ScrollView>(Rect(0, 0, frame.width(), frame.height()))) {
    engine_ = makeWebEngine(*this);
}

WebView::~WebView() = default;

std::string WebView::transcriptName() const { return identifier().empty() ? "WebView" : identifier(); }

std::string WebView::describe() const {
    std::string state = "url=" + (request_.urlString.empty() ? std::string("(none)") : request_.urlString);
    if (isLoading()) state += " loading";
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
    loadHTML(html, baseUrl, false);
}

void WebView::loadAppHTMLString(const std::string& html) { loadHTML(html, std::nullopt, true); }

void WebView::loadHTML(const std::string& html, const std::optional<Url>& baseUrl, bool appPage) {
    URLRequest request = baseUrl ? URLRequest::withUrl(*baseUrl) : URLRequest::withString("about:blank");
    if (!allowed(request, NavigationType::Other)) return;
    startLoad(EngineLoad{.kind = EngineLoad::Kind::Data,
                         .request = request,
                         .data = html,
                         .mimeType = "text/html",
                         .textEncodingName = "UTF-8",
                         .appPage = appPage},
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
    load_.cutByProcessEnd.reset();
    load.generation = ++load_.generation;
    request_ = load.request;
    load_.state = Load::State::Asked;
    load_.step = step;
    load_.asked = load;
    engine_->startLoad(*this, load);
}

// A newer load cuts short the one under way. One whose start the delegate
// heard fails with the cancelled error once the newer one has started (start,
// start, fail, finish); one not yet started ends silently.
void WebView::noteCutShort() {
    if (load_.state == Load::State::Started && !load_.cutShort) load_.cutShort = request_;
    if (load_.state == Load::State::Started) load_.state = Load::State::Asked;
}

void WebView::engineDidStartLoad(std::uint64_t generation) {
    if (!isCurrentLoad(generation)) return;
    load_.state = Load::State::Started;
    // The page being left takes its script objects with it: what the page
    // that loads now (or anything said while it loads) calls finds none.
    scriptObjects_.clear();
    std::weak_ptr<bool> alive = alive_;
    if (auto d = delegate_.lock()) d->webViewDidStartLoad(*this);
    if (alive.expired() || !isCurrentLoad(generation)) return;
    if (auto cut = std::exchange(load_.cutShort, std::nullopt))
        reportFailure(*cut, Error{http_error::Domain, url_error::Cancelled, "cancelled", cut->urlString});
}

void WebView::engineDidFinishLoad(std::uint64_t generation, const URLRequest& request, const WebLoadResult& result) {
    if (!isCurrentLoad(generation)) return;
    load_.state = Load::State::Idle;
    std::string name = transcriptName();
    if (!result.ok) {
        request_ = shown_ ? *shown_ : URLRequest::empty();
        Error error = result.error;
        if (error.failingUrl.empty()) error.failingUrl = request.urlString;
        std::weak_ptr<bool> alive = alive_;
        const bool appsLoad = load_.asked && load_.asked->generation == generation &&
                              (load_.asked->kind == EngineLoad::Kind::Request || load_.asked->kind == EngineLoad::Kind::Data);
        if (result.processEnded && appsLoad) {
            // The app's load its page's process ended: the engine loads it
            // again (the hang rules), and the calls wait for it.
            load_.cutByProcessEnd = load_.asked;
            load_.calls = Load::Calls::HeldForPageAgain;
        } else {
            runHeldCalls();
        }
        if (!alive.expired()) reportFailure(request, error);
        return;
    }
    load_.cutByProcessEnd.reset();
    // The text the app loaded stays the page's HTML only while the page is that load.
    const bool appText =
        load_.asked && load_.asked->generation == generation && load_.asked->kind == EngineLoad::Kind::Data;
    content_ = engine_->runsPages() ? (appText ? load_.asked->data : "") : result.content;
    scriptObjects_.clear();  // a new page: a new script context
    if (request.urlString.empty()) {
        shown_.reset();  // a blank view: nothing to go back to from here
    } else {
        switch (load_.step) {
            case HistoryStep::Push:
                if (shown_) keepLatest(back_, *shown_);
                forward_.clear();
                break;
            case HistoryStep::Back:
                if (!back_.empty()) back_.pop_back();
                if (shown_) keepLatest(forward_, *shown_);
                break;
            case HistoryStep::Forward:
                if (!forward_.empty()) forward_.pop_back();
                if (shown_) keepLatest(back_, *shown_);
                break;
            case HistoryStep::Replace: break;
        }
        shown_ = request;
    }
    load_.shown = loadShowing(generation, request);
    request_ = request;
    keepLatest(loads_, request.urlString);
    platform::record("load", name + ": " + request.urlString);
    std::weak_ptr<bool> alive = alive_;
    runHeldCalls();
    if (alive.expired()) return;
    if (auto d = delegate_.lock()) d->webViewDidFinishLoad(*this);
}

std::optional<EngineLoad> WebView::loadShowing(std::uint64_t generation, const URLRequest& request) const {
    if (request.urlString.empty()) return std::nullopt;
    if (load_.asked && load_.asked->generation == generation) {
        switch (load_.asked->kind) {
            case EngineLoad::Kind::Request:
            case EngineLoad::Kind::Data: return load_.asked;
            case EngineLoad::Kind::Reload:
                if (load_.shown) return load_.shown;  // the same page as before
                break;
            case EngineLoad::Kind::History: break;
        }
    }
    // A page the page went to itself, or a step in its history: its address.
    return EngineLoad{.kind = EngineLoad::Kind::Request, .request = request};
}

const std::optional<EngineLoad>& WebView::loadToLoadAgain() const {
    return load_.cutByProcessEnd ? load_.cutByProcessEnd : load_.shown;
}

std::optional<std::string> WebView::whyNotLoadedAgain() const {
    const auto& again = loadToLoadAgain();
    if (!again) return "the view has no page to load again";
    // A checkout's payment form, say: sending it again is the user's to ask.
    if (asciiLower(again->request.method) == "post")
        return "the page, the answer to a form, is not loaded again (the form is not sent again unasked)";
    return std::nullopt;
}

std::optional<std::string> WebView::engineLoadPageAgain() {
    if (auto why = whyNotLoadedAgain()) {
        // The calls that waited for it find no page.
        runHeldCalls();
        return why;
    }
    EngineLoad load = *loadToLoadAgain();
    load.again = true;
    startLoad(load, HistoryStep::Replace);
    // A page whose process ended by itself had no call to hold yet: the calls until the load ends wait too.
    load_.calls = Load::Calls::HeldForPageAgain;
    return std::nullopt;
}

bool WebView::callsWait() const {
    if (!engine_->runsPages()) return false;
    switch (load_.calls) {
        case Load::Calls::HeldForFirstPage: return isLoading();
        case Load::Calls::HeldForPageAgain: return true;
        case Load::Calls::Made: break;
    }
    return false;
}

void WebView::runHeldCalls() {
    load_.calls = Load::Calls::Made;
    std::weak_ptr<bool> alive = alive_;
    for (const MarkedText& script : std::exchange(load_.heldCalls, {})) {
        if (alive.expired()) return;
        ScriptOutcome outcome = engine_->evaluate(*this, script.text());
        if (outcome.error) engineScriptError(script.masked() + ": " + *outcome.error);
    }
}

bool WebView::engineShouldStartLoad(const URLRequest& request, NavigationType type) {
    bool ok = allowed(request, type);
    keepLatest(pageNavigations_, PageNavigation{request.urlString, type, ok});
    ++pageNavigationCount_;
    return ok;
}

std::vector<WebView::PageNavigation> WebView::pageNavigationsSince(std::size_t count) const {
    const std::size_t firstKept = pageNavigationCount_ - pageNavigations_.size();
    const std::size_t from = count > firstKept ? count - firstKept : 0;
    if (from >= pageNavigations_.size()) return {};
    return {pageNavigations_.begin() + static_cast<std::ptrdiff_t>(from), pageNavigations_.end()};
}

void WebView::reportFailure(const URLRequest& request, const Error& error) {
    std::string name = transcriptName();
    platform::record("load-failed", name + ": " + request.urlString + " (" + std::to_string(error.code) + ")");
    debugLog("web view %s failed to load %s: %d %s", name.c_str(), loggedAddress(request.urlString).c_str(), error.code,
             error.description.c_str());
    if (auto d = delegate_.lock()) d->webViewDidFailLoadWithError(*this, error);
}

std::uint64_t WebView::enginePageLoadStarted(const URLRequest& request) {
    noteCutShort();
    request_ = request;
    load_.state = Load::State::Asked;
    load_.step = HistoryStep::Push;
    return ++load_.generation;
}

void WebView::engineShows(const URLRequest& request) {
    request_ = request;
    if (!isLoading()) shown_ = request;
}

void WebView::engineConsole(const std::string& line) { platform::record("console", transcriptName() + ": " + line); }

void WebView::engineScriptError(const std::string& text) {
    platform::record("script-error", transcriptName() + ": " + text);
}

// The "dropped" line of `count` of the page's `what`, past its message rate.
void WebView::tellPastTheMessageRate(std::uint64_t count, const char* what) {
    std::ostringstream text;
    text << transcriptName() << ": " << count << " " << what << " past "
         << platform::formatSettingNumber(pageMessageRate()) << " a second (" << kPageMessagesPerSecondKey << ")";
    platform::record("dropped", text.str());
}

void WebView::engineDroppedMessages(std::uint64_t count) { tellPastTheMessageRate(count, "messages of the page"); }

void WebView::engineAnsweredFrameDialogs(std::uint64_t count) {
    tellPastTheMessageRate(count, "dialogs of the page's frames answered in the page");
}

void WebView::engineDroppedPageTexts(std::uint64_t count) {
    std::ostringstream text;
    text << transcriptName() << ": " << count << " texts of the page past the " << pageTextBudget()
         << " bytes of its texts the app keeps (" << kPageTextBudgetBytesKey << ")";
    platform::record("dropped", text.str());
}

void WebView::engineDroppedNavigations(std::uint64_t navigations, std::uint64_t moves) {
    std::ostringstream text;
    text << transcriptName() << ": ";
    if (navigations) text << navigations << " navigations" << (moves ? " and " : "");
    if (moves) text << moves << " moves within the page";
    text << " past " << platform::formatSettingNumber(pageNavigationRate()) << " a second ("
         << kPageNavigationsPerSecondKey << ")";
    platform::record("dropped", text.str());
}

void WebView::engineDroppedRefusals(std::uint64_t count) {
    std::ostringstream text;
    text << transcriptName() << ": " << count << " more requests of the page refused past a line a second";
    platform::record("dropped", text.str());
}

void WebView::engineRefusedNavigation(const std::string& url) {
    platform::record("refused", transcriptName() + ": the page's navigation to " +
                                    recordedPageText(loggedAddress(url)) + " past " +
                                    platform::formatSettingNumber(pageNavigationRate()) + " a second (" +
                                    kPageNavigationsPerSecondKey + ")");
}

void WebView::engineRefusedDownload(const std::string& url) {
    platform::record(
        "download", transcriptName() + ": " + recordedPageText(loggedAddress(url)) + " refused (a page saves no file)");
}

void WebView::engineRefusedRequest(const std::string& what) {
    platform::record("refused", transcriptName() + ": " + what);
}

void WebView::engineFrameTakenOut(const std::string& text) {
    platform::record("frame-end", transcriptName() + ": " + text);
}

void WebView::enginePageEnded(const std::string& text) {
    platform::record("page-end", transcriptName() + ": " + text);
    // The page is not loaded again after all: the calls that waited for it find none.
    if (load_.calls == Load::Calls::HeldForPageAgain && !isLoading()) runHeldCalls();
}

std::optional<std::string> WebView::boundedPageText(const std::optional<std::string>& text, bool cut,
                                                    const std::string& what) const {
    if (!text) return text;
    std::string bounded = *text;
    if (cutPageText(bounded) || cut) platform::record("cut", transcriptName() + ": " + what + cutMark());
    return bounded;
}

void WebView::engineBridgeMessage(const std::optional<std::string>& message, std::uint64_t replyId, bool cut) {
    auto bridge = bridge_.lock();
    if (!bridge) return;
    std::weak_ptr<bool> alive = alive_;
    bridge->receive(*this, boundedPageText(message, cut, "a bridge message"),
                    [this, alive, replyId](const std::string& reply) {
                        platform::record("bridge-reply", reply);
                        if (!alive.expired()) engine_->replyToPage(*this, replyId, reply);
                    });
}

void WebView::stopLoading() {
    if (!isLoading()) {
        // The engine may still have work for the view that has not begun as a
        // load of the view's (the page's navigation, decided but not started): it stops too.
        engine_->stopLoading(*this);
        return;
    }
    ++load_.generation;
    load_.state = Load::State::Idle;
    load_.cutShort.reset();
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
    if (callsWait()) {
        load_.heldCalls.push_back(script);
        // The load the held calls wait for may hang before it ends (a script of
        // its own that loops as it loads, a frame that holds its process while
        // the frame's or the page's load is under way): within the app's wait
        // for its call, the page is asked for nothing, and one that does not
        // answer is ended as hung (the engine goes on with its hang rules; the
        // calls wait for what follows). Only once the load has committed:
        // before, no script of the page runs, and the wait would count its
        // process starting, or its document on its way, as the page's hang. A
        // load its page holds with no call of the app's to meet it is the
        // engine's to end (it watches every load under way).
        if (isLoading() && engine_->loadCommitted(*this)) engine_->evaluate(*this, "");
        return "";
    }
    ScriptOutcome outcome = engine_->evaluate(*this, script.text());
    if (outcome.pageLoadedAgain && !whyNotLoadedAgain()) {
        // The page did not answer and is loaded again: the call is made there
        // once it has loaded, with the calls that come meanwhile.
        load_.calls = Load::Calls::HeldForPageAgain;
        load_.heldCalls.push_back(script);
        return "";
    }
    if (outcome.error) engineScriptError(script.masked() + ": " + *outcome.error);
    return outcome.value;
}

ScriptOutcome WebView::runPageScript(const std::string& script) { return engine_->evaluate(*this, script); }

bool WebView::pageEnded() const { return engine_->pageEnded(); }

bool WebView::clickElement(const std::string& selector) { return engine_->click(*this, selector); }

void WebView::setScriptObject(const std::string& name, ScriptObject object) {
    std::vector<std::string> methods;
    for (const auto& [method, call] : object) methods.push_back(method);
    scriptObjects_[name] = std::move(object);
    engine_->bindScriptObject(*this, name, methods);
}

bool WebView::callScriptObject(const std::string& name, const std::string& method,
                               const std::optional<std::string>& argument, bool cut) {
    auto object = scriptObjects_.find(name);
    if (object == scriptObjects_.end()) return false;
    auto found = object->second.find(method);
    if (found == object->second.end() || !found->second) return false;
    ScriptMethod call = found->second;  // the call may rebind or drop the object
    call(boundedPageText(argument, cut, "the argument of " + name + "." + method));
    return true;
}

bool WebView::sendBridgeMessage(const std::optional<std::string>& message) {
    if (bridge_.expired()) return false;
    // The page sends it (the engine brings it back as engineBridgeMessage); the
    // reply goes back to the page through the engine.
    return engine_->pageSendsBridgeMessage(*this, message);
}

}  // namespace platform::ui
