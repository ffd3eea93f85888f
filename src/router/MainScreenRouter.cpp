/*
 * Decides each navigation in a fixed order: the new-tab prefix, then the scheme's command row, the
 * sender rule, the payload parse and the handler. Each refusal is logged and answered with false.
 * Only a missing command row hands the decision back to the screen.
 */
#include "router/MainScreenRouter.h"

#include <string_view>

#include "platform/core/Log.h"
#include "platform/net/Url.h"
#include "platform/ui/Application.h"
#include "router/AreaHandlers.h"
#include "router/CommandContext.h"
#include "router/CommandTable.h"
#include "router/Payload.h"
#include "router/RouterState.h"
#include "router/WebsiteSenderRule.h"

namespace tovimar::router {

namespace {

constexpr std::string_view kNewTab = "newtab:";

// Opens the address of a "newtab:" link in the system browser: web addresses only.
void openNewTabLink(const std::string& absolute) {
    // The prefix is cut from the raw string, and the rest is parsed, hash-decoded and parsed
    // again. If either parse fails or the result is not a web address, nothing is opened.
    auto inner = platform::Url::parse(std::string_view(absolute).substr(kNewTab.size()));
    if (!inner) return;
    auto url = platform::Url::parse(hashDecoded(inner->absoluteString()));
    if (!url || !url->isWebUrl()) return;
    platform::ui::Application::shared().openURL(*url);
}

}  // namespace

MainScreenRouter::MainScreenRouter(CommandContext& main) : main_(main), state_(std::make_unique<RouterState>()) {}

MainScreenRouter::~MainScreenRouter() = default;

std::optional<bool> MainScreenRouter::decide(platform::ui::WebView& webView, const platform::ui::URLRequest& request,
                                             platform::ui::NavigationType type) {
    // An unparsed URL falls back to the request's raw string, so a new-tab link is still
    // recognised; its scheme is then empty.
    const std::string& absolute = request.url ? request.url->absoluteString() : request.urlString;
    if (absolute.starts_with(kNewTab)) {
        openNewTabLink(absolute);
        // True whether or not the browser was opened.
        return true;
    }

    const std::string scheme = request.url ? request.url->scheme() : std::string();
    // Stored before the lookup, so a URL that is no command also replaces it.
    hostRequest_ = request;

    const CommandRow* row = findCommand(scheme);
    if (!row) return std::nullopt;

    platform::debugLog("command %s", scheme.c_str());
    // The sender is tested before the payload is parsed, so a refused sender's payload is never
    // read.
    if (!state_->websiteSenderRule().allows(scheme, webView)) {
        platform::debugLog("command %s refused: the web view shows an outside page", scheme.c_str());
        return false;
    }
    auto parsed = parseCommand(*row, absolute);
    if (!parsed) {
        platform::debugLog("command %s refused: its payload is not in the command's format", scheme.c_str());
        return false;
    }
    // A command may be listed in the table yet have no handler in this app.
    CommandHandler handler = handlerOf(*row);
    if (!handler) {
        platform::debugLog("command %s is not available in this app", scheme.c_str());
        return false;
    }
    handler(main_, CommandRequest{webView, request, type, absolute, scheme, *parsed});
    return false;
}

bool MainScreenRouter::pageMayCallPlugins(const platform::ui::WebView& page) const {
    return state_->websiteSenderRule().showsTrustedPage(page);
}

}  // namespace tovimar::router
