#include "router/WebsiteSenderRule.h"

#include <array>

#include "common/AppSettings.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/Url.h"
#include "router/CommandTable.h"

namespace tovimar::router {

namespace {

// The builder's fixed service host, and the service host this app's
// configuration names ("<servernamekulo>.<reseller>").
bool isBuilderServiceHost(const platform::Url& url) {
    if (!url.isWebUrl()) return false;
    std::string host = platform::asciiLower(url.host());
    if (host.empty()) return false;
    if (host == platform::asciiLower(settings::builderServiceHost())) return true;
    auto& defaults = platform::UserDefaults::standard();
    std::string server = defaults.stringForKey("servernamekulo").value_or("");
    std::string reseller = defaults.stringForKey("reseller").value_or("");
    return !server.empty() && !reseller.empty() && host == platform::asciiLower(server + "." + reseller);
}

}  // namespace

bool isBundlePage(const platform::Url& url) {
    // A file URL naming another host is not a file of this device.
    if (!url.isLocalFileUrl()) return false;
    const auto& bundle = platform::Bundle::main();
    return platform::resolveInsideFolder(bundle.root(), bundle.canonicalRoot(), url.path()).has_value();
}

bool WebsiteSenderRule::honouredFromAnySite(std::string_view command) {
    static constexpr std::array<std::string_view, 3> kAnySite = {"mailto", "tell", "removewebsite"};
    for (auto c : kAnySite)
        if (c == command) return true;
    return false;
}

std::vector<std::string> WebsiteSenderRule::commandsOfTrustedPages() {
    std::vector<std::string> schemes;
    for (const CommandRow& row : commandTable())
        for (std::string_view scheme : row.schemes)
            if (!honouredFromAnySite(scheme)) schemes.emplace_back(scheme);
    return schemes;
}

bool WebsiteSenderRule::showsTrustedPage(const platform::ui::WebView& view) const {
    // While a load is under way the page on screen is still the previous one,
    // whatever the view is loading: an outside page that sends the view to one
    // of the app's pages does not borrow that page's trust.
    if (view.isLoading()) return false;
    const auto& request = view.request();
    if (!request.url) return false;
    const platform::Url& url = *request.url;
    if (isBundlePage(url)) return true;
    if (isBuilderServiceHost(url)) return true;
    return codePage_ && codePageView_ == &view && request.urlString == "about:blank" && view.content() == *codePage_;
}

bool WebsiteSenderRule::allows(std::string_view command, const platform::ui::WebView& sender) const {
    return honouredFromAnySite(command) || showsTrustedPage(sender);
}

}  // namespace tovimar::router
