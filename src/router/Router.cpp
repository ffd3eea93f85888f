// The router: the main screen's decision on every navigation of the page web
// view and the website view. A "newtab:" link is opened in the system browser
// and allowed; a URL whose scheme names a command runs that command (when its
// payload has the command's shape and the page that sends it may send it) and
// is refused, so a command URL never loads a page; any other URL takes
// the default path. The debug log names the command, never its payload. The
// same sender rule decides whether the page may call plugins.

#include "app/MainViewController.h"
#include "platform/core/Log.h"
#include "platform/net/Url.h"
#include "platform/ui/Application.h"
#include "router/CommandContext.h"
#include "router/CommandTable.h"
#include "router/MailResultDelegate.h"
#include "router/PhoneSheetDelegate.h"
#include "router/RouterState.h"
#include "router/ScannerDelegate.h"
#include "router/ShareSheet.h"
#include "router/Payload.h"
#include "router/WebsiteSenderRule.h"

namespace tovimar {

namespace {

constexpr std::string_view kNewTab = "newtab:";

}  // namespace

bool MainViewController::shouldStartLoadWithRequest(platform::ui::WebView& webView,
                                                    const platform::ui::URLRequest& request,
                                                    platform::ui::NavigationType type) {
    const std::string& absolute = request.url ? request.url->absoluteString() : request.urlString;
    if (absolute.starts_with(kNewTab)) {
        openNewTabLink(absolute);
        return true;
    }

    const std::string scheme = request.url ? request.url->scheme() : std::string();
    hostRequest_ = request;

    const router::CommandRow* row = router::findCommand(scheme);
    if (!row) return defaultNavigationPath(webView, request, type);

    platform::debugLog("command %s", scheme.c_str());
    if (!routerState_->websiteSenderRule->allows(scheme, webView)) {
        platform::debugLog("command %s refused: the web view shows an outside page", scheme.c_str());
        return false;
    }
    auto parsed = router::parseCommand(*row, absolute);
    if (!parsed) {
        platform::debugLog("command %s refused: its payload is not in the command's format", scheme.c_str());
        return false;
    }
    if (!row->handler) {
        platform::debugLog("command %s is not available in this app", scheme.c_str());
        return false;
    }
    router::CommandContext context(*this);
    row->handler(context, router::CommandRequest{webView, request, type, absolute, scheme, *parsed});
    return false;
}

bool MainViewController::pageMayCallPlugins(const platform::ui::WebView& page) const {
    return routerState_->websiteSenderRule->showsTrustedPage(page);
}

namespace router {

RouterState::RouterState() : websiteSenderRule(std::make_shared<WebsiteSenderRule>()) {
    platform::ui::reserveSchemesForFilePages(WebsiteSenderRule::commandsOfTrustedPages());
}

RouterState::~RouterState() = default;

}  // namespace router

std::shared_ptr<router::RouterState> MainViewController::makeRouterState() {
    return std::make_shared<router::RouterState>();
}

void MainViewController::openNewTabLink(const std::string& absolute) {
    auto inner = platform::Url::parse(std::string_view(absolute).substr(kNewTab.size()));
    if (!inner) return;
    auto url = platform::Url::parse(router::hashDecoded(inner->absoluteString()));
    // Only web addresses go to the system browser.
    if (!url || !router::isWebAddress(*url)) return;
    platform::ui::Application::shared().openURL(*url);
}

std::optional<std::string> MainViewController::decodeFromPercentEscapeString(const std::string& text) const {
    return router::decodedUtf8(text);
}

}  // namespace tovimar
