// The main screen's website views: loading an address into the website view,
// what happens after every load and load failure of the page and website
// views, closing the views, the title bar's browser buttons, the default path
// of a navigation that names no command, and the HTTP login of protected sites.

#include "app/MainViewController.h"
#include "common/AppSettings.h"
#include "platform/text/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/net/Url.h"
#include "platform/ui/Application.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

namespace tovimar {

namespace {

using platform::ui::AlertView;
using platform::ui::AlertViewStyle;
using platform::ui::NavigationType;
using platform::ui::Rect;
using platform::ui::URLRequest;
using platform::ui::WebView;

// Runs after every finished load, turning off text selection on the page.
constexpr const char* kNoUserSelect = "document.documentElement.style.webkitUserSelect='none';";
constexpr const char* kNoTouchCallout = "document.documentElement.style.webkitTouchCallout='none';";
// Links that open a new window are sent to the system browser through "newtab:".
constexpr const char* kLinkRewriter =
    "javascript: var allLinks = document.getElementsByTagName('a'); if (allLinks) {var i;for (i=0; "
    "i<allLinks.length; i++) {var link = allLinks[i];var target = link.getAttribute('target'); if (target && "
    "target == '_blank') {link.setAttribute('target','_self');link.href = 'newtab:'+link.href;}}}";
// Run on calendar pages after a load, except the sign-in page, and after each back or forward
// move.
constexpr const char* kZoomReset = "document.body.style.zoom=0;";

// rfind starting at 0 only tries position 0, so this is a prefix test that never scans the rest.
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool isWebAddress(const std::string& url) {
    std::string lower = platform::asciiLower(url);
    return startsWith(lower, "http://") || startsWith(lower, "https://");
}

// The host a challenge comes from, as the login alert names it.
std::string hostText(const platform::ProtectionSpace& space) {
    // The port is shown only when set and not the protocol's default: host a with port 8443 over
    // https gives "a:8443", with port 443 just "a".
    int defaultPort = space.protocol == "https" ? 443 : 80;
    if (space.port == 0 || space.port == defaultPort) return space.host;
    return space.host + ":" + std::to_string(space.port);
}

// Hosts are compared without regard to case, while port and protocol must match exactly. So
// "A.com" and "a.com" on 443 over https match, but ports 0 and 443 do not.
bool sameHost(const platform::ProtectionSpace& a, const platform::ProtectionSpace& b) {
    return platform::asciiLower(a.host) == platform::asciiLower(b.host) && a.port == b.port &&
           a.protocol == b.protocol;
}

}  // namespace

// ---- loading an address ----

void MainViewController::setWebURL(const std::string& address) {
    std::optional<platform::Url> url;
    if (isWebAddress(address)) {
        url = platform::Url::parse(address);
        if (!url) url = platform::Url::parse(platform::percentEscapeUrl(address));
    } else {
        url = platform::Url::parse("http://" + platform::percentEscapeUrl(address));
    }
    // An address that cannot be made into a URL loads an empty request.
    URLRequest request = url ? URLRequest::withUrl(*url) : URLRequest::empty();

    // The spinner is stopped at once because the finish callback that would stop it is cut off.
    // The delegate comes back through a timer added to timers_.
    if (address == settings::websiteDetachedPage()) {
        // This page runs none of the load callbacks for its first 5 seconds.
        aWebView->clearDelegate();
        if (m_pSpinner) m_pSpinner->stopAnimating();
        timers_.add(platform::RunLoop::main().after(5.0, [this] { aWebView->setDelegate(weakDelegate()); }));
    } else {
        aWebView->setDelegate(weakDelegate());
    }
    // Marks a plain website open in progress; the finished load that sees visitWebsite at 1 clears
    // it.
    m_bIswebsiteOpen = true;
    aWebView->scalesPageToFit = true;
    aWebView->loadRequest(request);
}

// ---- load callbacks ----

void MainViewController::webViewDidStartLoad(WebView& webView) {
    // Bouncing is switched off before the container's own start handling, on every load.
    webView.scrollView().bounces = false;
    WebContainerViewController::webViewDidStartLoad(webView);
}

// The page scripts run first, then the flags. A plain open completes only on the load where
// visitWebsite is exactly 1. A protected one completes when authVisitWebsite is 11, set by the
// login connection's response. Both set websitePageClicked, which the layouts use to show the
// navigation bar.
void MainViewController::webViewDidFinishLoad(WebView& webView) {
    webView.stringByEvaluatingJavaScriptFromString(kNoUserSelect);
    webView.stringByEvaluatingJavaScriptFromString(kNoTouchCallout);
    webView.stringByEvaluatingJavaScriptFromString(kLinkRewriter);
    if (visitWebsite == 1 && m_bIswebsiteOpen) {
        websitePageClicked = true;
        if (m_pSpinner) m_pSpinner->stopAnimating();
        m_bIswebsiteOpen = false;
    }
    if (authVisitWebsite == 11 && m_bIsAuthWebsiteOpen) {
        websitePageClicked = true;
        if (m_pSpinner) m_pSpinner->stopAnimating();
        m_bIsAuthWebsiteOpen = false;
        authVisitWebsite = 0;
    }
    // Counted up after the checks above on every finished load.
    ++visitWebsite;
    // For the calendar, the zoom reset is skipped once, for the load flagged as the sign-in page.
    if (isCalender) {
        if (flagcalenderloginpage)
            flagcalenderloginpage = false;
        else
            webView.stringByEvaluatingJavaScriptFromString(kZoomReset);
    }
    if (m_pSpinner) m_pSpinner->stopAnimating();
    setBrowserButtonsStatus();
    evaluatePageCall("snapperClose()");
    WebContainerViewController::webViewDidFinishLoad(webView);
}

// Only host-not-found and offline errors replace the page with help.html from the www folder.
// Other errors only close the page-side panel and stop the spinner.
void MainViewController::webViewDidFailLoadWithError(WebView& webView, const platform::ui::Error& error) {
    webView.stringByEvaluatingJavaScriptFromString("snapperClose()");
    platform::debugLog("%s", error.description.c_str());
    if (error.code == platform::ui::url_error::CannotFindHost ||
        error.code == platform::ui::url_error::NotConnectedToInternet) {
        webView.setBackgroundColor(platform::ui::Color::white());
        if (auto help = platform::Bundle::main().pathForResource("help", "html", wwwFolderName))
            webView.loadRequest(URLRequest::withUrl(platform::Url::fileUrl(help->string())));
        else
            platform::debugLog("the bundle has no help.html to show");
    }
    if (m_pSpinner) m_pSpinner->stopAnimating();
    WebContainerViewController::webViewDidFailLoadWithError(webView, error);
}

// ---- closing the website views ----

namespace {

// Both views leave the screen first and then get the closing request, the map before the website.
// The two callers differ only in the request they pass.
void closeWebViews(WebView& website, WebView& map, const URLRequest& closing) {
    for (WebView* view : {&website, &map}) {
        view->scalesPageToFit = true;
        view->scrollView().bounces = false;
        view->removeFromSuperview();
    }
    map.loadRequest(closing);
    website.loadRequest(closing);
}

}  // namespace

void MainViewController::removeWebView() {
    closeWebViews(*aWebView, *websiteMapView, URLRequest::empty());
    // Any login alert still shown goes too, without animation.
    dropLoginAlert(false);
}

void MainViewController::removeWebViewFromWebsite() {
    closeWebViews(*aWebView, *websiteMapView, URLRequest::withString(""));
    dropLoginAlert(false);
}

// Does nothing without a dialog. filenameDialog is moved out first, so it is already empty while
// the dismissal runs. The alert's entry in loginAlerts_ is removed last, so its host is not looked
// up again.
void MainViewController::dropLoginAlert(bool animated) {
    if (!filenameDialog) return;
    auto dialog = std::move(filenameDialog);
    // Taken off the screen as if its first button had been tapped, without
    // telling this screen of a tap.
    dialog->dismissWithClickedButtonIndex(0, animated);
    dialog->delegate.reset();
    forgetLoginAlert(*dialog);
}

// ---- browser buttons ----

void MainViewController::setBrowserButtonsStatus() {
    // Returns at once without a web view; each button is updated only if it exists.
    if (!aWebView) return;
    if (m_pGoBackButton) m_pGoBackButton->setEnabled(aWebView->canGoBack());
    if (m_pGoForwardButton) m_pGoForwardButton->setEnabled(aWebView->canGoForward());
}

void MainViewController::goBackButtonClicked() {
    // Does nothing without history in that direction; on the calendar the zoom is reset after the
    // move.
    if (!aWebView || !aWebView->canGoBack()) return;
    aWebView->goBack();
    if (isCalender) aWebView->stringByEvaluatingJavaScriptFromString(kZoomReset);
}

void MainViewController::goForwardButtonClicked() {
    if (!aWebView || !aWebView->canGoForward()) return;
    aWebView->goForward();
    if (isCalender) aWebView->stringByEvaluatingJavaScriptFromString(kZoomReset);
}

void MainViewController::goRealoadButtonClicked() {
    if (aWebView) aWebView->reload();
}

// ---- the default path of a navigation (the router sends it here) ----

bool MainViewController::defaultNavigationPath(WebView& webView, const URLRequest& request, NavigationType type) {
    // Runs only while the bar is wanted and a website page is open, laying out from the main
    // screen bounds. P, the height the bars take, is 140 with a visible bottom layout, else 80,
    // less 45 without a title. So a shown bottom layout and no title give 95. P is stored as
    // pmodifiedSize, which the rotation layout subtracts.
    if (isNavigationNeeded && websitePageClicked && aWebView && titlebar) {
        Rect screen = platform::ui::Screen::mainBounds();
        const double W = screen.width(), H = screen.height();
        loadDataFromXML();
        int P = (layout == "bottom" && !bottomhide) ? 140 : 80;
        if (!titleFlag) P -= 45;
        pmodifiedSize = P;
        isWebsitePageClicked = true;
        // No title and no navigation support: the web view takes the whole screen.
        if (!titleFlag && hasNavigationSupport == "false")
            aWebView->setFrame(Rect(0, 0, W, H));
        else if (!titleFlag)
            aWebView->setFrame(Rect(0, 32, W, H - P));
        else
            aWebView->setFrame(Rect(0, 78, W, H - P));
        const double barY = titleFlag ? 47 : 0;
        m_pGoReloadButton->setFrame(Rect(0, barY, 35, 30));
        m_pGoForwardButton->setFrame(Rect(W - 35, barY, 35, 30));
        m_pGoBackButton->setFrame(Rect(W - 70, barY, 35, 30));
        titlebar->setFrame(Rect(0, titleFlag ? 46 : 0, W, 40));
        platform::debugLog("website view %s, title bar %s", aWebView->frame().toString().c_str(),
                           titlebar->frame().toString().c_str());
        for (auto* v : {titlebar.get(), static_cast<platform::ui::View*>(m_pGoReloadButton.get()),
                        static_cast<platform::ui::View*>(m_pGoForwardButton.get()),
                        static_cast<platform::ui::View*>(m_pGoBackButton.get())})
            v->setHidden(false);
        m_bCodePageEnable = false;
    }

    if (type == NavigationType::LinkClicked) dropLoginAlert(true);

    // A login connection starts only while authVisitWebsite is 0. The response sets it to 11, and
    // the finished protected load puts it back to 0.
    if (authVisitWebsite == 0) startLoginConnection(request.urlString);

    // Flags the calendar sign-in page so its finished load skips the zoom reset.
    if (isCalender &&
        request.urlString.find("https://" + settings::calendarSignInHost() + "/ServiceLogin?") != std::string::npos)
        flagcalenderloginpage = true;

    // The container always hears of a clicked link, whatever the web view reported.
    return WebContainerViewController::shouldStartLoadWithRequest(webView, request, NavigationType::LinkClicked);
}

// ---- HTTP login ----

void MainViewController::startLoginConnection(const std::string& url) {
    // Login connections are for web addresses only; the app's own files and
    // other schemes never ask for a login.
    if (!isWebAddress(url)) return;
    platform::HttpRequest request;
    request.url = url;
    // The screen is the connection's delegate; the challenge and response callbacks below carry
    // the login on.
    platform::UrlConnection::start(std::move(request), selfAs<platform::UrlConnectionDelegate>());
}

void MainViewController::didReceiveAuthenticationChallenge(platform::UrlConnection&,
                                                           const platform::AuthChallenge& challenge) {
    // While the flag is clear the challenge stays unanswered (the connection
    // ends on its time-out).
    if (!authflag2times) return;
    // The challenge is kept for the Log In handler. The alert is held in filenameDialog so
    // dropLoginAlert can take it down.
    challengeAuth = challenge;
    filenameDialog = showLoginAlert("Authentication Required", "", "Cancel", "Log In");
    authflag2times = true;
}

void MainViewController::handleChallenge(const platform::AuthChallenge& challenge, const std::string& user,
                                         const std::string& password) {
    // A challenge without a sender is left unanswered. Otherwise the credential is kept for the
    // session only.
    if (!challenge.sender) return;
    challenge.sender->useCredential(platform::Credential{user, password, platform::CredentialPersistence::ForSession});
}

void MainViewController::didReceiveResponse(platform::UrlConnection& connection,
                                            const platform::HttpResponse& response) {
    authVisitWebsite = 11;
    std::string address = response.effectiveUrl.empty() ? connection.originalRequest().url : response.effectiveUrl;
    if (auto cut = address.find("@@@@@"); cut != std::string::npos) address.resize(cut);
    aWebView->loadRequest(URLRequest::withString(address));
    aWebView->setDelegate(weakDelegate());
    m_bIsAuthWebsiteOpen = true;
    aWebView->scalesPageToFit = true;
    authflag2times = true;
}

std::shared_ptr<AlertView> MainViewController::showLoginAlert(const std::string& title, const std::string& message,
                                                              const std::string& cancelButton,
                                                              const std::string& otherButton) {
    // The text names the host of the challenge held now, if any. That host is also recorded with
    // the alert, so a typed login is later sent only to it.
    std::optional<platform::ProtectionSpace> space;
    if (challengeAuth) space = challengeAuth->protectionSpace;
    std::string text = platform::localized(message);
    if (space) {
        std::string line = hostText(*space) + " " + platform::localized("asks for a user name and password.");
        text = text.empty() ? line : text + "\n" + line;
    }
    auto alert = AlertView::make(platform::localized(title), text, selfAs<platform::ui::AlertViewDelegate>(),
                                 platform::localized(cancelButton), {platform::localized(otherButton)});
    alert->setStyle(AlertViewStyle::LoginAndPasswordInput);
    // Entries whose alert has gone are pruned before adding, so the list holds live alerts and
    // this new one.
    std::erase_if(loginAlerts_, [](const LoginAlert& a) { return a.alert.expired(); });
    loginAlerts_.push_back({alert, space});
    alert->show();
    return alert;
}

// Matches by identity; empty for an alert not made by showLoginAlert or already forgotten.
std::optional<platform::ProtectionSpace> MainViewController::loginAlertSpace(const AlertView& alert) {
    for (const auto& a : loginAlerts_)
        if (a.alert.lock().get() == &alert) return a.space;
    return std::nullopt;
}

// Removes this alert's entry along with any whose alert has gone.
void MainViewController::forgetLoginAlert(const AlertView& alert) {
    std::erase_if(loginAlerts_, [&](const LoginAlert& a) {
        auto held = a.alert.lock();
        return !held || held.get() == &alert;
    });
}

void MainViewController::alertViewClickedButtonAtIndex(AlertView& alert, int index) {
    if (alert.style() != AlertViewStyle::LoginAndPasswordInput) return;  // the other alerts only close
    // The host is read before the entry is forgotten, since forgetting removes it.
    auto space = loginAlertSpace(alert);
    forgetLoginAlert(alert);
    if (index != 1) return;  // the challenge stays unanswered
    // A missing text field counts as empty, which brings the alert back.
    outhUserName = alert.textFieldAtIndex(0) ? alert.textFieldAtIndex(0)->text : "";
    outhPassword = alert.textFieldAtIndex(1) ? alert.textFieldAtIndex(1)->text : "";
    if (outhUserName.empty() || outhPassword.empty()) {
        filenameDialog = showLoginAlert("Authentication Required", "", "Cancel", "Log In");
        return;
    }
    if (!challengeAuth) return;  // no challenge received yet
    if (space && sameHost(*space, challengeAuth->protectionSpace)) {
        handleChallenge(*challengeAuth, outhUserName, outhPassword);
        return;
    }
    // The alert named another host, or none: what was typed is not sent to the
    // host asking now; the user is asked again, with that host named.
    platform::debugLog("a login typed for another host than the one asking is not sent");
    filenameDialog = showLoginAlert("Authentication Required", "", "Cancel", "Log In");
}

}  // namespace tovimar
