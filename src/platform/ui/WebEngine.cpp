/*
 * Builds URL requests, tells whether a file lies in the app's bundle or sandbox, and makes the web
 * engine the current settings choose. Engine names and kinds are mapped through the single
 * kEngines list, so lookup, naming and the joined list of names stay in step. It also reports how
 * the configured network conditions fail a load, and composes the device's user agent string.
 */
#include "platform/ui/WebEngine.h"

#include "platform/core/Environment.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "platform/services/Device.h"
#include "platform/text/TextEscape.h"
#include "platform/ui/LiveWebEngine.h"
#include "platform/ui/RecordingWebEngine.h"

namespace platform::ui {

namespace fs = std::filesystem;

// ---- Requests -----------------------------------------------------------------

URLRequest URLRequest::withString(const std::string& s) {
    URLRequest r;
    r.urlString = s;
    // An empty string skips parsing, so url stays empty.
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

bool isInsideAppFolders(const fs::path& path) {
    // With no current environment there are no folders to check, so every path counts as outside.
    if (!Environment::hasCurrent()) return false;
    Environment& env = Environment::current();
    // Each folder is passed both as given and in canonical form, so a path reached through links
    // still matches; either folder is enough.
    return resolveInsideFolder(env.bundle().root(), env.bundle().canonicalRoot(), path) ||
           resolveInsideFolder(env.sandbox().home(), env.sandbox().canonicalHome(), path);
}

// ---- Choosing the engine ------------------------------------------------------

namespace {

// This order fixes both the lookup order and the order of names in webEngineNames, e.g. "recording
// or webkit".
constexpr WebEngineKind kEngines[] = {WebEngineKind::Recording, WebEngineKind::Live};

}  // namespace

const char* webEngineName(WebEngineKind kind) {
    // Any kind other than Live maps to the recording name.
    return kind == WebEngineKind::Live ? kLiveWebEngine : kRecordingWebEngine;
}

std::optional<WebEngineKind> webEngineNamed(std::string_view name) {
    for (WebEngineKind kind : kEngines)
        if (name == webEngineName(kind)) return kind;
    return std::nullopt;
}

std::string webEngineNames() {
    std::string names;
    // The separator goes only between names, never before the first.
    for (WebEngineKind kind : kEngines) names += (names.empty() ? "" : " or ") + std::string(webEngineName(kind));
    return names;
}

WebEngineKind chosenWebEngine() {
    if (!Environment::hasCurrent()) return WebEngineKind::Recording;
    // An unset or unknown name falls back to the recording engine, as does having no environment
    // at all.
    return webEngineNamed(Settings::current().get(kWebEngineSetting, "")).value_or(WebEngineKind::Recording);
}

void chooseWebEngine(Settings& settings, WebEngineKind kind) { settings.set(kWebEngineSetting, webEngineName(kind)); }

std::shared_ptr<WebEngine> makeWebEngine(WebView& view) {
    // Recording leaves the switch and reaches the return below, which also covers any kind the
    // switch does not list.
    switch (chosenWebEngine()) {
        case WebEngineKind::Live: return makeLiveWebEngine(view);
        case WebEngineKind::Recording: break;
    }
    return makeRecordingWebEngine();
}

// ---- What the engines share ---------------------------------------------------

NetworkConditions& NetworkConditions::current() { return Environment::current().service<NetworkConditions>(); }

std::optional<Error> NetworkConditions::failureFor(const Url& url) const {
    // Offline takes priority over failingHosts, so every URL fails with NotConnectedToInternet.
    if (offline)
        return Error{url_error::Domain, url_error::NotConnectedToInternet, "not connected to the internet",
                     url.absoluteString()};
    std::string host = asciiLower(url.host());
    for (const auto& [failingHost, code] : failingHosts)
        if (asciiLower(failingHost) == host)
            return Error{url_error::Domain, code, "the host failed (" + url.host() + ")", url.absoluteString()};
    return std::nullopt;
}

std::string deviceUserAgent() {
    const Device& d = Device::current();
    std::string version = d.systemVersion();
    // Dots become underscores, e.g. "8.4" becomes "8_4".
    for (char& c : version)
        if (c == '.') c = '_';
    // Engine and build numbers of the system release the version belongs to.
    std::string engine = "600.1.4", build = "12H143";
    // Versions below 8 use the older engine and build pair.
    if (d.systemVersionNumber() < 8) {
        engine = "537.51.2";
        build = "11D167";
    }
    std::string platform = d.isPad() ? "iPad; CPU OS " : "iPhone; CPU iPhone OS ";
    return "Mozilla/5.0 (" + platform + version + " like Mac OS X) AppleWebKit/" + engine +
           " (KHTML, like Gecko) Mobile/" + build;
}

}  // namespace platform::ui
