/*
 * Handles a website login. It starts a connection to the login address and keeps any
 * authentication challenge that connection receives. A login alert then asks for a user name and
 * password. The typed pair answers the challenge only when the alert's host matches the
 * challenge's. On a response, the address is loaded into the screen's web view, and
 * protectedSiteLoaded reports that load once. State is shared in state_, and loginAlerts_ pairs
 * each login alert with the protection space it named.
 */
#include "app/WebsiteLogin.h"

#include "app/MainViewController.h"
#include "app/WebsiteViews.h"
#include "platform/core/Log.h"
#include "platform/net/Url.h"
#include "platform/text/Localization.h"
#include "platform/ui/Text.h"
#include "platform/ui/WebView.h"

namespace tovimar {

namespace {

using platform::ui::AlertView;
using platform::ui::AlertViewStyle;
using platform::ui::URLRequest;

// The host a challenge comes from, as the login alert names it.
std::string hostText(const platform::ProtectionSpace& space) {
    // Example: https on port 8443 gives "host:8443", while port 0 or the scheme's default port
    // shows the host alone.
    int defaultPort = space.protocol == "https" ? 443 : 80;
    if (space.port == 0 || space.port == defaultPort) return space.host;
    return space.host + ":" + std::to_string(space.port);
}

// Hosts are compared without regard to ASCII case; port and protocol must be equal.
bool sameHost(const platform::ProtectionSpace& a, const platform::ProtectionSpace& b) {
    return platform::asciiLower(a.host) == platform::asciiLower(b.host) && a.port == b.port && a.protocol == b.protocol;
}

}  // namespace

// An aliasing pointer that owns the screen but points at this object, so the weak delegate expires
// with the screen. The screen must already be held by a shared_ptr.
template <class Delegate>
std::weak_ptr<Delegate> WebsiteLogin::asDelegate() {
    return std::shared_ptr<Delegate>(screen_.shared_from_this(), static_cast<Delegate*>(this));
}

void WebsiteLogin::startLoginConnection(const std::string& url) {
    // Login connections are for web addresses only; the app's own files and
    // other schemes never ask for a login.
    if (!isWebAddress(url)) return;
    platform::HttpRequest request;
    request.url = url;
    platform::UrlConnection::start(std::move(request), asDelegate<platform::UrlConnectionDelegate>());
}

void WebsiteLogin::didReceiveAuthenticationChallenge(platform::UrlConnection&,
                                                     const platform::AuthChallenge& challenge) {
    // While the flag is clear the challenge stays unanswered (the connection
    // ends on its time-out).
    if (!state_.authflag2times) return;
    // A newer challenge replaces the kept one.
    state_.challengeAuth = challenge;
    showAuthenticationRequired();
    state_.authflag2times = true;
}

void WebsiteLogin::handleChallenge(const platform::AuthChallenge& challenge, const std::string& user,
                                   const std::string& password) {
    // A credential sent lasts for the session.
    if (!challenge.sender) return;
    challenge.sender->useCredential(platform::Credential{user, password, platform::CredentialPersistence::ForSession});
}

void WebsiteLogin::didReceiveResponse(platform::UrlConnection& connection, const platform::HttpResponse& response) {
    auto& website = *screen_.aWebView();
    state_.authVisitWebsite = 11;
    // Loads the response's final address, or the request's when that is empty, cut before any
    // "@@@@@" marker.
    std::string address = response.effectiveUrl.empty() ? connection.originalRequest().url : response.effectiveUrl;
    if (auto cut = address.find("@@@@@"); cut != std::string::npos) address.resize(cut);
    website.loadRequest(URLRequest::withString(address));
    website.setDelegate(screen_.weakDelegate());
    state_.m_bIsAuthWebsiteOpen = true;
    website.scalesPageToFit = true;
    state_.authflag2times = true;
}

// The state is set even when the login address is not a web address and no connection starts.
void WebsiteLogin::openProtectedSite(const std::string& address, const std::string& loginUrl) {
    state_.AuthenticateUrl = address;
    state_.authVisitWebsite = 11;
    startLoginConnection(loginUrl);
}

// True only once per login load: both markers set by didReceiveResponse are needed, and this
// clears them.
bool WebsiteLogin::protectedSiteLoaded() {
    if (state_.authVisitWebsite != 11 || !state_.m_bIsAuthWebsiteOpen) return false;
    state_.m_bIsAuthWebsiteOpen = false;
    state_.authVisitWebsite = 0;
    return true;
}

std::shared_ptr<AlertView> WebsiteLogin::showLoginAlert(const std::string& title, const std::string& message,
                                                        const std::string& cancelButton,
                                                        const std::string& otherButton) {
    std::optional<platform::ProtectionSpace> space;
    if (state_.challengeAuth) space = state_.challengeAuth->protectionSpace;
    std::string text = platform::localized(message);
    if (space) {
        std::string line = hostText(*space) + " " + platform::localized("asks for a user name and password.");
        text = text.empty() ? line : text + "\n" + line;
    }
    auto alert = AlertView::make(platform::localized(title), text, asDelegate<platform::ui::AlertViewDelegate>(),
                                 platform::localized(cancelButton), {platform::localized(otherButton)});
    alert->setStyle(AlertViewStyle::LoginAndPasswordInput);
    // Gone alerts are pruned first. The space is captured now, so a later challenge from another
    // host is not answered with this alert's login.
    std::erase_if(loginAlerts_, [](const LoginAlert& a) { return a.alert.expired(); });
    loginAlerts_.push_back({alert, space});
    alert->show();
    return alert;
}

void WebsiteLogin::showAuthenticationRequired() {
    // An earlier alert still showing stays in loginAlerts_ until it closes or expires.
    state_.filenameDialog = showLoginAlert("Authentication Required", "", "Cancel", "Log In");
}

std::optional<platform::ProtectionSpace> WebsiteLogin::loginAlertSpace(const AlertView& alert) const {
    for (const auto& a : loginAlerts_)
        if (a.alert.lock().get() == &alert) return a.space;
    return std::nullopt;
}

void WebsiteLogin::forgetLoginAlert(const AlertView& alert) {
    std::erase_if(loginAlerts_, [&](const LoginAlert& a) {
        auto held = a.alert.lock();
        return !held || held.get() == &alert;
    });
}

void WebsiteLogin::dropLoginAlert(bool animated) {
    if (!state_.filenameDialog) return;
    // Moved out first, so filenameDialog is already empty when the alert is dismissed.
    auto dialog = std::move(state_.filenameDialog);
    // Taken off the screen as if its first button had been tapped, without
    // telling this object of a tap.
    dialog->dismissWithClickedButtonIndex(0, animated);
    dialog->delegate.reset();
    forgetLoginAlert(*dialog);
}

void WebsiteLogin::alertViewClickedButtonAtIndex(AlertView& alert, int index) {
    if (alert.style() != AlertViewStyle::LoginAndPasswordInput) return;  // the other alerts only close
    auto space = loginAlertSpace(alert);
    forgetLoginAlert(alert);
    // Index 1 is the "Log In" button of the alerts shown here.
    if (index != 1) return;  // the challenge stays unanswered
    state_.outhUserName = alert.textFieldAtIndex(0) ? alert.textFieldAtIndex(0)->text : "";
    state_.outhPassword = alert.textFieldAtIndex(1) ? alert.textFieldAtIndex(1)->text : "";
    // A missing user name or password brings up a fresh alert instead of answering.
    if (state_.outhUserName.empty() || state_.outhPassword.empty()) {
        showAuthenticationRequired();
        return;
    }
    // The typed pair stays in state_ even when no challenge has arrived.
    if (!state_.challengeAuth) return;  // no challenge received yet
    if (space && sameHost(*space, state_.challengeAuth->protectionSpace)) {
        handleChallenge(*state_.challengeAuth, state_.outhUserName, state_.outhPassword);
        return;
    }
    // The alert named another host, or none: what was typed is not sent to the
    // host asking now; the user is asked again, with that host named.
    platform::debugLog("a login typed for another host than the one asking is not sent");
    showAuthenticationRequired();
}

}  // namespace tovimar
