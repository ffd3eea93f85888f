#include "app/WebsiteViews.h"

#include "app/MainViewController.h"
#include "app/WebsiteLogin.h"
#include "common/AppSettings.h"
#include "common/ArabicFrame.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/net/Url.h"
#include "platform/services/Device.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Window.h"

namespace tovimar {

namespace {

using platform::ui::Button;
using platform::ui::ButtonType;
using platform::ui::Color;
using platform::ui::Label;
using platform::ui::NavigationType;
using platform::ui::Rect;
using platform::ui::URLRequest;
using platform::ui::View;
using platform::ui::WebView;

constexpr const char* kNoUserSelect = "document.documentElement.style.webkitUserSelect='none';";
constexpr const char* kNoTouchCallout = "document.documentElement.style.webkitTouchCallout='none';";
// Links that open a new window are sent to the system browser through "newtab:".
constexpr const char* kLinkRewriter =
    "javascript: var allLinks = document.getElementsByTagName('a'); if (allLinks) {var i;for (i=0; "
    "i<allLinks.length; i++) {var link = allLinks[i];var target = link.getAttribute('target'); if (target && "
    "target == '_blank') {link.setAttribute('target','_self');link.href = 'newtab:'+link.href;}}}";
constexpr const char* kZoomReset = "document.body.style.zoom=0;";

bool isPadModel(const std::string& model) { return model == "iPad" || model == "iPad Simulator"; }

std::shared_ptr<Button> imageButton(const std::string& imageName, const std::string& identifier) {
    auto button = Button::withType(ButtonType::Custom);
    button->setImage(platform::ui::Image::named(imageName));
    button->setIdentifier(identifier);
    return button;
}

std::shared_ptr<View> whiteBand(const Rect& frame, const std::string& identifier) {
    auto band = std::make_shared<View>(frame);
    band->setIdentifier(identifier);
    band->setBackgroundColor(Color::white());
    band->setHidden(true);
    return band;
}

}  // namespace

bool isWebAddress(const std::string& address) {
    std::string lower = platform::asciiLower(address);
    return lower.starts_with("http://") || lower.starts_with("https://");
}

// ---- build steps ----

void WebsiteViews::buildViews() {
    auto& s = screen_;
    auto root = s.view();
    const Rect screen = platform::ui::Screen::mainBounds();
    const double W = screen.width(), H = screen.height();

    // The website view and the map bands are not on screen until the website
    // commands place them.
    s.aWebView = std::make_shared<WebView>(screen);
    s.aWebView->setIdentifier("aWebView");
    s.mapHeaderView = whiteBand(Rect(0, 47, W, 50), "mapHeaderView");
    s.mapFooterView = whiteBand(Rect(0, H - 60, W, 60), "mapFooterView");
    s.mapCurAddressLabel = std::make_shared<Label>(Rect(60, 0, 220, 50));
    s.mapCurAddressLabel->setIdentifier("mapCurAddressLabel");
    s.mapAddressLabel = std::make_shared<Label>(Rect(5, 5, 240, 50));
    s.mapAddressLabel->setIdentifier("mapAddressLabel");
    s.mapButton = Button::withType(ButtonType::Custom);
    s.mapButton->setIdentifier("mapButton");
    s.mapButton->setFrame(Rect(237, 10, 80, 50));
    s.mapHeaderView->addSubview(s.mapCurAddressLabel);
    s.mapHeaderView->addSubview(s.mapAddressLabel);
    s.mapHeaderView->addSubview(s.mapButton);
    root->addSubview(s.mapHeaderView);
    root->addSubview(s.mapFooterView);
    for (auto& label : {s.mapCurAddressLabel, s.mapAddressLabel})
        label->setFrame(ArabicFrame::setSupportArabic(label->frame(), s.mapHeaderView->frame()));

    s.websiteMapView = std::make_shared<WebView>();
    s.websiteMapView->setIdentifier("websiteMapView");
}

void WebsiteViews::buildTitleBar() {
    auto& s = screen_;
    auto root = s.view();
    auto& device = platform::Device::current();
    const Rect screen = platform::ui::Screen::mainBounds();
    const double W = screen.width(), H = screen.height();
    const bool landscape = platform::isLandscape(device.orientation());
    // The buttons answer while the screen lives; this object lives as long.
    std::weak_ptr<platform::ui::ViewController> alive = s.weak_from_this();
    auto action = [this, alive](void (WebsiteViews::*fn)()) {
        return [this, alive, fn] {
            if (alive.lock()) (this->*fn)();
        };
    };

    Rect barFrame;
    if (isPadModel(device.model()))
        barFrame = landscape ? Rect(0, 47, 1024, 40) : Rect(0, 47, 768, 40);
    else if (landscape)
        barFrame = H > 480 ? Rect(0, 47, 568, 40) : Rect(0, 47, 480, 40);
    else
        barFrame = Rect(0, 47, 320, 40);
    s.titlebar = std::make_shared<View>(barFrame);
    s.titlebar->setIdentifier("titlebar");
    s.titlebar->setBackgroundColor(Color::white());
    s.titlebar->setHidden(true);
    root->addSubview(s.titlebar);

    s.m_pGoReloadButton = imageButton("reload-icon.png", "m_pGoReloadButton");
    s.m_pGoReloadButton->setFrame(Rect(0, 47, 35, 30));
    s.m_pGoReloadButton->addTarget("goRealoadButtonClicked", action(&WebsiteViews::goRealoadButtonClicked));
    s.m_pGoBackButton = imageButton("backwards.png", "m_pGoBackButton");
    s.m_pGoBackButton->addTarget("goBackButtonClicked", action(&WebsiteViews::goBackButtonClicked));
    s.m_pGoForwardButton = imageButton("forwards.png", "m_pGoForwardButton");
    s.m_pGoForwardButton->addTarget("goForwardButtonClicked", action(&WebsiteViews::goForwardButtonClicked));

    if (s.platform() == "iPad2,5") {
        if (landscape) {
            s.titlebar->setFrame(Rect(0, 47, 1030, 40));
            s.m_pGoForwardButton->setFrame(Rect(985, 47, 35, 30));
            s.m_pGoBackButton->setFrame(Rect(950, 47, 35, 30));
        } else {
            s.titlebar->setFrame(Rect(0, 47, 770, 40));
            s.m_pGoForwardButton->setFrame(Rect(730, 47, 35, 30));
            s.m_pGoBackButton->setFrame(Rect(695, 47, 35, 30));
        }
    } else {
        s.m_pGoForwardButton->setFrame(Rect(W - 35, 47, 35, 30));
        s.m_pGoBackButton->setFrame(Rect(W - 70, 47, 35, 30));
    }

    for (auto& button : {s.m_pGoReloadButton, s.m_pGoBackButton, s.m_pGoForwardButton}) {
        button->setHidden(true);
        root->addSubview(button);
        root->bringSubviewToFront(button.get());
    }
    setBrowserButtonsStatus();

    const Rect rootFrame = root->frame();
    for (auto& button : {s.m_pGoBackButton, s.m_pGoReloadButton, s.m_pGoForwardButton})
        button->setFrame(ArabicFrame::setSupportArabic(button->frame(), rootFrame));
}

// ---- loading an address ----

void WebsiteViews::setWebURL(const std::string& address) {
    auto& s = screen_;
    std::optional<platform::Url> url;
    if (isWebAddress(address)) {
        url = platform::Url::parse(address);
        if (!url) url = platform::Url::parse(platform::percentEscapeUrl(address));
    } else {
        url = platform::Url::parse("http://" + platform::percentEscapeUrl(address));
    }
    // An address that cannot be made into a URL loads an empty request.
    URLRequest request = url ? URLRequest::withUrl(*url) : URLRequest::empty();

    if (address == settings::websiteDetachedPage()) {
        // This page runs none of the load callbacks for its first 5 seconds.
        s.aWebView->clearDelegate();
        if (s.m_pSpinner) s.m_pSpinner->stopAnimating();
        timers_.add(
            platform::RunLoop::main().after(5.0, [this] { screen_.aWebView->setDelegate(screen_.weakDelegate()); }));
    } else {
        s.aWebView->setDelegate(s.weakDelegate());
    }
    s.m_bIswebsiteOpen = true;
    s.aWebView->scalesPageToFit = true;
    s.aWebView->loadRequest(request);
}

// ---- load callbacks ----

void WebsiteViews::webViewDidStartLoad(WebView& webView) { webView.scrollView().bounces = false; }

void WebsiteViews::webViewDidFinishLoad(WebView& webView) {
    auto& s = screen_;
    webView.stringByEvaluatingJavaScriptFromString(kNoUserSelect);
    webView.stringByEvaluatingJavaScriptFromString(kNoTouchCallout);
    webView.stringByEvaluatingJavaScriptFromString(kLinkRewriter);
    if (s.visitWebsite == 1 && s.m_bIswebsiteOpen) {
        s.websitePageClicked = true;
        if (s.m_pSpinner) s.m_pSpinner->stopAnimating();
        s.m_bIswebsiteOpen = false;
    }
    if (s.authVisitWebsite == 11 && s.m_bIsAuthWebsiteOpen) {
        s.websitePageClicked = true;
        if (s.m_pSpinner) s.m_pSpinner->stopAnimating();
        s.m_bIsAuthWebsiteOpen = false;
        s.authVisitWebsite = 0;
    }
    ++s.visitWebsite;
    if (s.isCalender) {
        if (s.flagcalenderloginpage)
            s.flagcalenderloginpage = false;
        else
            webView.stringByEvaluatingJavaScriptFromString(kZoomReset);
    }
    if (s.m_pSpinner) s.m_pSpinner->stopAnimating();
    setBrowserButtonsStatus();
    s.evaluatePageCall("snapperClose()");
}

void WebsiteViews::webViewDidFailLoadWithError(WebView& webView, const platform::ui::Error& error) {
    auto& s = screen_;
    webView.stringByEvaluatingJavaScriptFromString("snapperClose()");
    platform::debugLog("%s", error.description.c_str());
    if (error.code == platform::ui::url_error::CannotFindHost ||
        error.code == platform::ui::url_error::NotConnectedToInternet) {
        webView.setBackgroundColor(Color::white());
        if (auto help = platform::Bundle::main().pathForResource("help", "html", s.wwwFolderName))
            webView.loadRequest(URLRequest::withUrl(platform::Url::fileUrl(help->string())));
        else
            platform::debugLog("the bundle has no help.html to show");
    }
    if (s.m_pSpinner) s.m_pSpinner->stopAnimating();
}

// ---- closing the website views ----

void WebsiteViews::closeWebViews(const URLRequest& closing) {
    WebView& website = *screen_.aWebView;
    WebView& map = *screen_.websiteMapView;
    for (WebView* view : {&website, &map}) {
        view->scalesPageToFit = true;
        view->scrollView().bounces = false;
        view->removeFromSuperview();
    }
    map.loadRequest(closing);
    website.loadRequest(closing);
    login_.dropLoginAlert(false);
}

void WebsiteViews::removeWebView() { closeWebViews(URLRequest::empty()); }

void WebsiteViews::removeWebViewFromWebsite() { closeWebViews(URLRequest::withString("")); }

// ---- browser buttons ----

void WebsiteViews::setBrowserButtonsStatus() {
    auto& s = screen_;
    if (!s.aWebView) return;
    if (s.m_pGoBackButton) s.m_pGoBackButton->setEnabled(s.aWebView->canGoBack());
    if (s.m_pGoForwardButton) s.m_pGoForwardButton->setEnabled(s.aWebView->canGoForward());
}

void WebsiteViews::goBackButtonClicked() {
    auto& s = screen_;
    if (!s.aWebView || !s.aWebView->canGoBack()) return;
    s.aWebView->goBack();
    if (s.isCalender) s.aWebView->stringByEvaluatingJavaScriptFromString(kZoomReset);
}

void WebsiteViews::goForwardButtonClicked() {
    auto& s = screen_;
    if (!s.aWebView || !s.aWebView->canGoForward()) return;
    s.aWebView->goForward();
    if (s.isCalender) s.aWebView->stringByEvaluatingJavaScriptFromString(kZoomReset);
}

void WebsiteViews::goRealoadButtonClicked() {
    if (screen_.aWebView) screen_.aWebView->reload();
}

// ---- the default path of a navigation ----

void WebsiteViews::followNavigation(const URLRequest& request, NavigationType type) {
    auto& s = screen_;
    if (s.isNavigationNeeded && s.websitePageClicked && s.aWebView && s.titlebar) {
        const Rect screen = platform::ui::Screen::mainBounds();
        const double W = screen.width(), H = screen.height();
        s.loadDataFromXML();
        int P = (s.layout == "bottom" && !s.bottomhide) ? 140 : 80;
        if (!s.titleFlag) P -= 45;
        s.pmodifiedSize = P;
        s.isWebsitePageClicked = true;
        if (!s.titleFlag && s.hasNavigationSupport == "false")
            s.aWebView->setFrame(Rect(0, 0, W, H));
        else if (!s.titleFlag)
            s.aWebView->setFrame(Rect(0, 32, W, H - P));
        else
            s.aWebView->setFrame(Rect(0, 78, W, H - P));
        const double barY = s.titleFlag ? 47 : 0;
        s.m_pGoReloadButton->setFrame(Rect(0, barY, 35, 30));
        s.m_pGoForwardButton->setFrame(Rect(W - 35, barY, 35, 30));
        s.m_pGoBackButton->setFrame(Rect(W - 70, barY, 35, 30));
        s.titlebar->setFrame(Rect(0, s.titleFlag ? 46 : 0, W, 40));
        platform::debugLog("website view %s, title bar %s", s.aWebView->frame().toString().c_str(),
                           s.titlebar->frame().toString().c_str());
        for (auto* v : {s.titlebar.get(), static_cast<View*>(s.m_pGoReloadButton.get()),
                        static_cast<View*>(s.m_pGoForwardButton.get()), static_cast<View*>(s.m_pGoBackButton.get())})
            v->setHidden(false);
        s.m_bCodePageEnable = false;
    }

    if (type == NavigationType::LinkClicked) login_.dropLoginAlert(true);

    if (s.authVisitWebsite == 0) login_.startLoginConnection(request.urlString);

    if (s.isCalender &&
        request.urlString.find("https://" + settings::calendarSignInHost() + "/ServiceLogin?") != std::string::npos)
        s.flagcalenderloginpage = true;
}

}  // namespace tovimar
