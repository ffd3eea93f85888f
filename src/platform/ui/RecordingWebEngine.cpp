/*
 * Implements a web engine that never runs or fetches a page: it turns each load into HTML text and
 * hands it to the WebView over two run-loop turns. It answers scripts from a ScriptResponder kept
 * per Environment. readPage chooses the content by scheme: nothing for an empty URL or about,
 * decoded data URLs, files inside the app folders, or pages and failures set in NetworkConditions.
 * A click follows an <a href> found in the HTML, and bridge messages go straight to the view.
 * ScriptResponder checks exact answers, then handlers, the first of which knows the user agent and
 * the page title.
 */
#include "platform/ui/RecordingWebEngine.h"

#include <cctype>
#include <utility>

#include "platform/core/Environment.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/text/Crypto.h"
#include "platform/text/TextEscape.h"
#include "platform/ui/PageLinks.h"
#include "platform/ui/WebView.h"

namespace platform::ui {

namespace fs = std::filesystem;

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
    // Only the first comma splits, so commas inside the data stay in it.
    auto comma = rest.find(',');
    if (comma == std::string::npos) return failure(url_error::BadURL, request.urlString, "bad data URL");
    std::string meta = rest.substr(0, comma), data = rest.substr(comma + 1);
    // The data is base64 only when the media part ends in ";base64" in any case:
    // "text/html;BASE64" counts.
    bool base64 = meta.size() >= 7 && asciiLower(meta.substr(meta.size() - 7)) == ";base64";
    // Percent escapes are decoded before any base64 decoding, so "data:,a%20b" gives the page "a
    // b".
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
    // An empty URL string is a blank page, checked before the parsed URL.
    if (request.urlString.empty()) return page("");
    if (!request.url) return failure(url_error::BadURL, request.urlString, "bad URL");
    const Url& url = *request.url;
    // Schemes are compared lowercased, so "FILE:" is read as a file.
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
    if (url.isWebUrl()) {
        // A web URL without a host is a bad URL.
        if (url.host().empty()) return failure(url_error::BadURL, request.urlString, "bad URL");
        NetworkConditions& net = NetworkConditions::current();
        // A failure set for the URL in NetworkConditions wins over any page served for it.
        if (auto error = net.failureFor(url)) {
            WebLoadResult r;
            r.ok = false;
            r.error = *error;
            return r;
        }
        // Pages are looked up by the exact URL string, so a different case or a trailing slash
        // gives an empty page rather than a failure.
        auto served = net.pages.find(request.urlString);
        if (served != net.pages.end()) return page(served->second);
        return page("");
    }
    return failure(url_error::UnsupportedURL, request.urlString, "unsupported URL");
}

class RecordingEngine : public WebEngine {
public:
    void startLoad(WebView& view, const EngineLoad& load) override {
        // The alive token expires with the view, so every posted step returns before touching
        // target once the view is gone.
        std::weak_ptr<bool> alive = view.aliveToken();
        WebView* target = &view;
        RunLoop::main().post([target, alive, load] {
            // A load replaced by a newer generation is dropped; the check repeats after
            // engineDidStartLoad, since that call may start another load or end the view.
            if (alive.expired() || !target->isCurrentLoad(load.generation)) return;
            target->engineDidStartLoad(load.generation);
            if (alive.expired() || !target->isCurrentLoad(load.generation)) return;
            WebLoadResult result;
            // Data loads show their string as given; other loads go through readPage.
            if (load.kind == EngineLoad::Kind::Data)
                result.content = load.data;
            else
                result = readPage(load.request);
            // The finish is posted to a later turn than the start, and only liveness is checked
            // here; engineDidFinishLoad receives the generation to compare.
            RunLoop::main().post([target, alive, load, result] {
                if (alive.expired()) return;
                target->engineDidFinishLoad(load.generation, load.request, result);
            });
        });
    }

    ScriptOutcome evaluate(WebView& view, const std::string& script) override {
        // The outcome's second member is left empty, and unknown scripts answer "".
        return {ScriptResponder::current().respond(view, script), std::nullopt};
    }

    // No page runs to send it: the message reaches the view's bridge at once,
    // and the bridge's reply is only recorded.
    bool pageSendsBridgeMessage(WebView& view, const std::optional<std::string>& message) override {
        view.engineBridgeMessage(message, 0);
        return true;
    }

    // The page's links only: a tap on an <a href> the selector finds in the
    // page's HTML follows it.
    bool click(WebView& view, const std::string& selector) override {
        auto href = findLinkTarget(view.content(), selector);
        if (!href) return false;
        // The href is resolved against the current URL, so relative links work.
        view.navigate(resolveLink(view.currentUrl(), *href), NavigationType::LinkClicked);
        return true;
    }
};

std::string trimScript(const std::string& script) {
    std::size_t b = 0, e = script.size();
    while (b < e && std::isspace(static_cast<unsigned char>(script[b]))) ++b;
    while (e > b && (std::isspace(static_cast<unsigned char>(script[e - 1])) || script[e - 1] == ';')) --e;
    return script.substr(b, e - b);
}

// The text of the page's <title> element, blanks collapsed.
std::string titleOf(const std::string& html) {
    // The lowercased copy finds the tag in any case, and its indexes serve for html because ASCII
    // lowering keeps the length.
    std::string lower = asciiLower(html);
    std::size_t open = lower.find("<title");
    while (open != std::string::npos) {
        char next = open + 6 < lower.size() ? lower[open + 6] : '\0';
        // A match counts only when "<title" is followed by '>' or a blank, so "<titles>" is
        // skipped; at the text's end next is '\0' and the search runs out.
        if (next == '>' || std::isspace(static_cast<unsigned char>(next))) break;
        open = lower.find("<title", open + 6);
    }
    if (open == std::string::npos) return "";
    std::size_t start = lower.find('>', open);
    if (start == std::string::npos) return "";
    std::size_t end = lower.find("</title", start);
    if (end == std::string::npos) return "";
    // The text runs from just after the opening tag's '>' to "</title", with character references
    // decoded first.
    std::string raw = decodeHtmlCharacterReferences(html.substr(start + 1, end - start - 1));
    std::string out;
    bool blank = false;
    // Runs of blanks become one space and blanks at either end vanish: " a \n b " gives "a b".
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

std::shared_ptr<WebEngine> makeRecordingWebEngine() { return std::make_shared<RecordingEngine>(); }

// ---- Script answers -----------------------------------------------------------

ScriptResponder::ScriptResponder() {
    // This built-in handler comes first in handlers_, so handlers added later see only the scripts
    // it leaves unanswered.
    handlers_.push_back([](WebView& webView, const std::string& script) -> std::optional<std::string> {
        std::string s = trimScript(script);
        if (s == "navigator.userAgent") return deviceUserAgent();
        if (s == "document.title") return titleOf(webView.content());
        return std::nullopt;
    });
}

// A later answer for the same script replaces the earlier one.
void ScriptResponder::answer(const std::string& script, const std::string& value) { exact_[script] = value; }

void ScriptResponder::addHandler(std::function<std::optional<std::string>(WebView&, const std::string&)> handler) {
    // Empty functions are dropped, so respond never calls an empty std::function.
    if (handler) handlers_.push_back(std::move(handler));
}

std::string ScriptResponder::respond(WebView& webView, const std::string& script) {
    auto it = exact_.find(script);
    // The script is tried as given, then trimmed, so "x;" matches an answer set for "x".
    if (it == exact_.end()) it = exact_.find(trimScript(script));
    if (it != exact_.end()) return it->second;
    // The built-in answers come first in the list; scripted handlers follow in order.
    // A copy keeps the loop safe from handlers that add handlers.
    auto handlers = handlers_;
    for (auto& h : handlers)
        if (auto value = h(webView, script)) return *value;
    return "";
}

// There is one responder per current Environment.
ScriptResponder& ScriptResponder::current() { return Environment::current().service<ScriptResponder>(); }

}  // namespace platform::ui
