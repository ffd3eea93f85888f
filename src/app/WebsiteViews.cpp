/*
 * Builds and drives the main screen's website views. buildViews and buildTitleBar create the
 * website view, the web-map view with its header and footer bands, and the hidden title bar with
 * its browser buttons. The website commands go through openWebsite, which may wait out the
 * calendar pause, into openWebsiteView. That step closes the previous views, sizes the website
 * view with the layout helpers, and then hands a protected site to the login role, loads app HTML,
 * or calls setWebURL. The load callbacks and followNavigation update the shared WebsiteState flags
 * and read the login role's state, and removeWebsite and closeWebsiteViews undo them.
 */
#include "app/WebsiteViews.h"

#include "ads/MainScreenAds.h"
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

// These two scripts run after every finished load and turn off text selection and the long-press
// callout for the page.
constexpr const char* kNoUserSelect = "document.documentElement.style.webkitUserSelect='none';";
constexpr const char* kNoTouchCallout = "document.documentElement.style.webkitTouchCallout='none';";
// Links that open a new window are sent to the system browser through "newtab:".
constexpr const char* kLinkRewriter =
    "javascript: var allLinks = document.getElementsByTagName('a'); if (allLinks) {var i;for (i=0; "
    "i<allLinks.length; i++) {var link = allLinks[i];var target = link.getAttribute('target'); if (target && "
    "target == '_blank') {link.setAttribute('target','_self');link.href = 'newtab:'+link.href;}}}";
// Runs on calendar pages after finished loads and after back or forward moves.
constexpr const char* kZoomReset = "document.body.style.zoom=0;";

// Matches only these two exact model strings; any other model takes the phone frames in
// buildTitleBar.
bool isPadModel(const std::string& model) { return model == "iPad" || model == "iPad Simulator"; }

// Returns a custom-type button that shows the named image; the caller sets its frame, target and
// visibility.
std::shared_ptr<Button> imageButton(const std::string& imageName, const std::string& identifier) {
    auto button = Button::withType(ButtonType::Custom);
    button->setImage(platform::ui::Image::named(imageName));
    button->setIdentifier(identifier);
    return button;
}

// Each band starts white and hidden, and the caller supplies its frame.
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
    // W and H are the main screen bounds, so the bands span the full width. For example, H = 568
    // puts the footer at y 508 with height 60.
    auto root = screen_.view();
    const Rect screen = platform::ui::Screen::mainBounds();
    const double W = screen.width(), H = screen.height();

    // The website view and the map bands are not on screen until the website
    // commands place them.
    aWebView_ = std::make_shared<WebView>(screen);
    aWebView_->setIdentifier("aWebView");
    mapHeaderView_ = whiteBand(Rect(0, 47, W, 50), "mapHeaderView");
    mapFooterView_ = whiteBand(Rect(0, H - 60, W, 60), "mapFooterView");
    mapCurAddressLabel_ = std::make_shared<Label>(Rect(60, 0, 220, 50));
    mapCurAddressLabel_->setIdentifier("mapCurAddressLabel");
    mapAddressLabel_ = std::make_shared<Label>(Rect(5, 5, 240, 50));
    mapAddressLabel_->setIdentifier("mapAddressLabel");
    mapButton_ = Button::withType(ButtonType::Custom);
    mapButton_->setIdentifier("mapButton");
    mapButton_->setFrame(Rect(237, 10, 80, 50));
    mapHeaderView_->addSubview(mapCurAddressLabel_);
    mapHeaderView_->addSubview(mapAddressLabel_);
    mapHeaderView_->addSubview(mapButton_);
    root->addSubview(mapHeaderView_);
    root->addSubview(mapFooterView_);
    // Mirroring runs after the labels sit in the header, because setSupportArabic takes the
    // header's frame as the container.
    for (auto& label : {mapCurAddressLabel_, mapAddressLabel_})
        label->setFrame(ArabicFrame::setSupportArabic(label->frame(), mapHeaderView_->frame()));

    // The web-map view gets no frame here; showWebMap sets one each time the map is shown.
    websiteMapView_ = std::make_shared<WebView>();
    websiteMapView_->setIdentifier("websiteMapView");
}

void WebsiteViews::buildTitleBar() {
    auto root = screen_.view();
    auto& device = platform::Device::current();
    const Rect screen = platform::ui::Screen::mainBounds();
    const double W = screen.width(), H = screen.height();
    const bool landscape = platform::isLandscape(device.orientation());
    // The buttons answer while the screen lives; this object lives as long.
    std::weak_ptr<platform::ui::ViewController> alive = screen_.weak_from_this();
    // Wraps a member function into a tap handler that locks the weak screen pointer on each tap
    // and does nothing once the screen has gone.
    auto action = [this, alive](void (WebsiteViews::*fn)()) {
        return [this, alive, fn] {
            if (alive.lock()) (this->*fn)();
        };
    };

    // The width depends on device and orientation. Tablets use 1024 or 768. Landscape phones use
    // 568 when the screen is taller than 480 and 480 otherwise. Portrait phones use 320. Every bar
    // sits at y 47 and is 40 high.
    Rect barFrame;
    if (isPadModel(device.model()))
        barFrame = landscape ? Rect(0, 47, 1024, 40) : Rect(0, 47, 768, 40);
    else if (landscape)
        barFrame = H > 480 ? Rect(0, 47, 568, 40) : Rect(0, 47, 480, 40);
    else
        barFrame = Rect(0, 47, 320, 40);
    titlebar_ = std::make_shared<View>(barFrame);
    titlebar_->setIdentifier("titlebar");
    titlebar_->setBackgroundColor(Color::white());
    titlebar_->setHidden(true);
    root->addSubview(titlebar_);

    // Reload is placed at the left here; back and forward are placed below according to the
    // platform string.
    goReload_ = imageButton("reload-icon.png", "m_pGoReloadButton");
    goReload_->setFrame(Rect(0, 47, 35, 30));
    goReload_->addTarget("goRealoadButtonClicked", action(&WebsiteViews::goRealoadButtonClicked));
    goBack_ = imageButton("backwards.png", "m_pGoBackButton");
    goBack_->addTarget("goBackButtonClicked", action(&WebsiteViews::goBackButtonClicked));
    goForward_ = imageButton("forwards.png", "m_pGoForwardButton");
    goForward_->addTarget("goForwardButtonClicked", action(&WebsiteViews::goForwardButtonClicked));

    // This one platform string gets fixed frames, with a bar wider than the tablet frame above
    // (1030 instead of 1024 in landscape). Every other device places forward and back from the
    // right edge W.
    if (screen_.platform() == "iPad2,5") {
        if (landscape) {
            titlebar_->setFrame(Rect(0, 47, 1030, 40));
            goForward_->setFrame(Rect(985, 47, 35, 30));
            goBack_->setFrame(Rect(950, 47, 35, 30));
        } else {
            titlebar_->setFrame(Rect(0, 47, 770, 40));
            goForward_->setFrame(Rect(730, 47, 35, 30));
            goBack_->setFrame(Rect(695, 47, 35, 30));
        }
    } else {
        // Example: W = 320 puts forward at x 285 and back at x 250, each 35 wide, so the two
        // touch.
        goForward_->setFrame(Rect(W - 35, 47, 35, 30));
        goBack_->setFrame(Rect(W - 70, 47, 35, 30));
    }

    // Each button is added hidden and brought in front of the title bar added earlier.
    for (auto& button : {goReload_, goBack_, goForward_}) {
        button->setHidden(true);
        root->addSubview(button);
        root->bringSubviewToFront(button.get());
    }
    // Enables back and forward from the website view's history; this relies on buildViews having
    // created aWebView_ first.
    setBrowserButtonsStatus();

    // Mirroring runs after every other frame is set, because a later setFrame would overwrite it.
    const Rect rootFrame = root->frame();
    for (auto& button : {goBack_, goReload_, goForward_})
        button->setFrame(ArabicFrame::setSupportArabic(button->frame(), rootFrame));
}

// ---- the flags at the screen's view load ----

void WebsiteViews::resetBeforeLoad() {
    state_.flagcalenderloginpage = false;
    state_.titleFlag = true;
    state_.bottomhide = false;
}

void WebsiteViews::resetAfterLoad() {
    state_.changeOrientation = false;
    state_.m_bCodePageEnable = false;
    state_.websitePageClicked = false;
    state_.isWebsitePageClicked = false;
    state_.isNavigationNeeded = true;
}

// ---- the website commands ----

void WebsiteViews::hideTitleBarAndButtons() {
    // The null checks let this run before buildTitleBar has created the bar and buttons.
    for (View* v : {static_cast<View*>(titlebar_.get()), static_cast<View*>(goBack_.get()),
                    static_cast<View*>(goReload_.get()), static_cast<View*>(goForward_.get())})
        if (v) v->setHidden(true);
}

void WebsiteViews::openWebsite(const WebsiteOpening& opening) {
    using website::WebsiteCommand;
    // Challenges are answered from the first authenticatewebsites command on; nothing in this role
    // turns that off again.
    if (opening.command == WebsiteCommand::AuthenticateWebsites) login_.answerChallenges();
    // A newer website command replaces a website still waiting for its calendar pause.
    calendarPause_ = platform::ScopedTimer();
    // An authenticatewebsites command keeps the previous isCalender value; every other command
    // sets isCalender from its own calendar flag.
    if (opening.command != WebsiteCommand::AuthenticateWebsites) state_.isCalender = opening.calendar;
    if (!opening.calendar) {
        openWebsiteView(opening);
        return;
    }
    // Calendar pages open 2 seconds later; the main thread goes on meanwhile.
    calendarPause_ = platform::RunLoop::main().after(2.0, [this, opening] { openWebsiteView(opening); });
}

void WebsiteViews::openWebsiteView(const WebsiteOpening& opening) {
    using website::WebsiteCommand;
    const WebsiteCommand command = opening.command;
    const website::WebsitePayload& payload = opening.payload;
    // otherFlag is true only for a websites command whose payload flag exists and is not "true".
    // In that case the title bar and buttons keep their current visibility.
    const bool otherFlag = command == WebsiteCommand::Websites && payload.flag && *payload.flag != "true";
    if (!otherFlag) hideTitleBarAndButtons();
    state_.websitePageClicked = false;
    state_.isWebsitePageClicked = false;
    // visitWebsite counts finished loads. webViewDidFinishLoad checks for 1 before it increments,
    // so its open-website step runs at the second finish.
    state_.visitWebsite = 0;
    // Only authenticatewebsites, and websites with flag "true", let followNavigation lay the
    // website out again after a link.
    state_.isNavigationNeeded = command == WebsiteCommand::AuthenticateWebsites ||
                                (command == WebsiteCommand::Websites && payload.flag == "true");
    state_.titleFlag = payload.title;
    state_.bottomhide = payload.bottomhide;

    // Closes the previous pages before the new frame is set; this also dismisses any login alert
    // without answering it.
    removeWebViewFromWebsite();
    screen_.loadDataFromXML();

    // The inset depends on the command, the payload, whether the layout is "bottom", and the ads
    // flag; websiteFrame turns it into the view's frame.
    state_.pmodifiedSize = website::websiteInset(command, payload, screen_.configuration().layout == "bottom",
                                                 screen_.ads().brezmontflagparsecheck());
    WebView& site = *aWebView_;
    // Only code pages get a non-opaque website view.
    site.opaque = command != WebsiteCommand::CodePage;
    site.setFrame(website::websiteFrame(command, website::currentShape(), payload.title, state_.pmodifiedSize));

    // The spinner is centred in the website view but added and started only for address loads, not
    // app HTML.
    auto spinner = screen_.replaceSpinner(platform::ui::ActivityIndicatorStyle::Gray);
    spinner->setCenter({site.frame().width() / 2, site.frame().height() / 2});
    if (!opening.load.html) {
        site.addSubview(spinner);
        spinner->startAnimating();
    }

    // Clears any finishes counted since the reset above, so the count starts from the new site.
    state_.visitWebsite = 0;
    if (command == WebsiteCommand::AuthenticateWebsites) {
        // Passes the site address and the login URL to the login role; nothing is loaded into the
        // view here.
        login_.openProtectedSite(opening.load.text, opening.loginUrl);
    } else if (opening.load.html) {
        // The app's own code page.
        if (opening.beforeHtml) opening.beforeHtml(site);
        site.loadAppHTMLString(opening.load.text);
    } else {
        setWebURL(opening.load.text);
    }
    // The view is added back to the root last, after removeWebViewFromWebsite took it off its
    // superview.
    screen_.view()->addSubview(aWebView_);
}

void WebsiteViews::showWebMap(const platform::Url& url) {
    hideTitleBarAndButtons();
    if (screen_.m_pSpinner()) screen_.m_pSpinner()->stopAnimating();
    screen_.loadDataFromXML();
    // Example: a "bottom" layout gives an inset of 115, any other layout 57; webMapFrames derives
    // the map, header and footer frames from it.
    state_.pmodifiedSize = screen_.configuration().layout == "bottom" ? 115 : 57;

    WebView& map = *websiteMapView_;
    // With its delegate cleared, the map view's loads do not reach the screen's load callbacks.
    map.clearDelegate();
    map.setBackgroundColor(Color::clear());
    map.opaque = true;
    const website::WebMapFrames frames = website::webMapFrames(website::currentShape(), state_.pmodifiedSize);
    map.setFrame(frames.map);
    mapHeaderView_->setFrame(frames.header);
    mapFooterView_->setFrame(frames.footer);
    // The address-label and button frames are dereferenced whenever the current-address frame is
    // present, so webMapFrames must supply all three together.
    if (frames.curAddressLabel) {
        mapCurAddressLabel_->setFrame(*frames.curAddressLabel);
        mapAddressLabel_->setFrame(*frames.addressLabel);
        mapButton_->setFrame(*frames.button);
        mapCurAddressLabel_->textAlignment = platform::ui::TextAlignment::Left;
        mapAddressLabel_->textAlignment = platform::ui::TextAlignment::Left;
    }
    mapHeaderView_->setBackgroundColor(Color::white());
    mapFooterView_->setBackgroundColor(Color::white());
    map.scalesPageToFit = false;
    map.opaque = false;
    map.loadRequest(URLRequest::withUrl(url));
    screen_.view()->addSubview(websiteMapView_);
}

void WebsiteViews::resetAfterRemoval() {
    // The null checks let this run before buildViews, including from the delayed call.
    if (mapFooterView_) mapFooterView_->setHidden(true);
    if (mapHeaderView_) mapHeaderView_->setHidden(true);
    state_.isWebsitePageClicked = false;
    state_.visitWebsite = 0;
    state_.isCalender = false;
    // Returns the login role to "no protected site", so followNavigation stops starting login
    // connections.
    login_.resetVisits();
}

void WebsiteViews::removeWebsite() {
    // A website still waiting for its calendar pause does not open after this.
    calendarPause_ = platform::ScopedTimer();
    hideTitleBarAndButtons();
    state_.websitePageClicked = false;
    state_.isNavigationNeeded = false;
    resetAfterRemoval();
    removeWebView();
    // The same reset runs again 2 seconds later and clears whatever flags changed in between.
    timers_.add(platform::RunLoop::main().after(2.0, [this] { resetAfterRemoval(); }));
}

void WebsiteViews::closeWebsiteViews() {
    for (View* view : {static_cast<View*>(titlebar_.get()), mapFooterView_.get(), mapHeaderView_.get(),
                       static_cast<View*>(goBack_.get()), static_cast<View*>(goReload_.get()),
                       static_cast<View*>(goForward_.get())})
        if (view) view->setHidden(true);
    state_.websitePageClicked = false;
    state_.isWebsitePageClicked = false;
    state_.visitWebsite = 0;
    // Unlike removeWebsite, this leaves isNavigationNeeded true, runs no delayed second reset and
    // does not reset the login role's visits.
    state_.isNavigationNeeded = true;
    state_.isCalender = false;
    removeWebView();
}

// ---- loading an address ----

void WebsiteViews::setWebURL(const std::string& address) {
    std::optional<platform::Url> url;
    if (isWebAddress(address)) {
        url = platform::Url::parse(address);
        if (!url) url = platform::Url::parse(platform::percentEscapeUrl(address));
    } else {
        url = platform::Url::parse("http://" + platform::percentEscapeUrl(address));
    }
    // An address that cannot be made into a URL loads an empty request.
    URLRequest request = url ? URLRequest::withUrl(*url) : URLRequest::empty();

    // The address is compared exactly against the settings value, so any other spelling of it
    // takes the normal path.
    if (address == settings::websiteDetachedPage()) {
        // This page runs none of the load callbacks for its first 5 seconds.
        aWebView_->clearDelegate();
        if (screen_.m_pSpinner()) screen_.m_pSpinner()->stopAnimating();
        // Re-attaches the screen's weak delegate after 5 seconds; each visit to this page adds its
        // own timer.
        timers_.add(
            platform::RunLoop::main().after(5.0, [this] { aWebView_->setDelegate(screen_.weakDelegate()); }));
    } else {
        aWebView_->setDelegate(screen_.weakDelegate());
    }
    // Marks a pending website open; webViewDidFinishLoad clears it at the finish that sees
    // visitWebsite at 1.
    state_.m_bIswebsiteOpen = true;
    aWebView_->scalesPageToFit = true;
    aWebView_->loadRequest(request);
}

// ---- load callbacks ----

void WebsiteViews::webViewDidStartLoad(WebView& webView) { webView.scrollView().bounces = false; }

// These scripts run on every finished load of both the page and website views, before any state
// check.
void WebsiteViews::webViewDidFinishLoad(WebView& webView) {
    webView.stringByEvaluatingJavaScriptFromString(kNoUserSelect);
    webView.stringByEvaluatingJavaScriptFromString(kNoTouchCallout);
    webView.stringByEvaluatingJavaScriptFromString(kLinkRewriter);
    // Example: after openWebsiteView sets visitWebsite to 0, the first finish skips this block and
    // counts to 1. The second finish enters it, sets websitePageClicked so followNavigation may
    // lay the site out, and clears m_bIswebsiteOpen.
    if (state_.visitWebsite == 1 && state_.m_bIswebsiteOpen) {
        state_.websitePageClicked = true;
        if (screen_.m_pSpinner()) screen_.m_pSpinner()->stopAnimating();
        state_.m_bIswebsiteOpen = false;
    }
    // When the login role reports the protected site's load, the page is marked loaded the same
    // way as above.
    if (login_.protectedSiteLoaded()) {
        state_.websitePageClicked = true;
        if (screen_.m_pSpinner()) screen_.m_pSpinner()->stopAnimating();
    }
    ++state_.visitWebsite;
    // On calendar pages the zoom reset is skipped once after followNavigation noted the sign-in
    // page, and then resumes.
    if (state_.isCalender) {
        if (state_.flagcalenderloginpage)
            state_.flagcalenderloginpage = false;
        else
            webView.stringByEvaluatingJavaScriptFromString(kZoomReset);
    }
    // The spinner stops after every finish, whatever the branches above did.
    if (screen_.m_pSpinner()) screen_.m_pSpinner()->stopAnimating();
    setBrowserButtonsStatus();
    screen_.evaluatePageCall("snapperClose()");
}

void WebsiteViews::webViewDidFailLoadWithError(WebView& webView, const platform::ui::Error& error) {
    // Runs snapperClose in the failing view itself, while the finish path asks the screen to run
    // it.
    webView.stringByEvaluatingJavaScriptFromString("snapperClose()");
    platform::debugLog("%s", error.description.c_str());
    // Only host-not-found and offline errors swap in the bundled help page from the web folder;
    // other errors leave the view as it is.
    if (error.code == platform::ui::url_error::CannotFindHost ||
        error.code == platform::ui::url_error::NotConnectedToInternet) {
        webView.setBackgroundColor(Color::white());
        if (auto help = platform::Bundle::main().pathForResource("help", "html", screen_.wwwFolderName))
            webView.loadRequest(URLRequest::withUrl(platform::Url::fileUrl(help->string())));
        else
            platform::debugLog("the bundle has no help.html to show");
    }
    // A load cut short by a newer one leaves the spinner to the newer load.
    if (error.code == platform::ui::url_error::Cancelled) return;
    if (screen_.m_pSpinner()) screen_.m_pSpinner()->stopAnimating();
}

// ---- closing the website views ----

void WebsiteViews::closeWebViews(const URLRequest& closing) {
    // Both views leave the screen before their closing requests load, and the login alert is
    // dropped without animation.
    WebView& website = *aWebView_;
    WebView& map = *websiteMapView_;
    for (WebView* view : {&website, &map}) {
        view->scalesPageToFit = true;
        view->scrollView().bounces = false;
        view->removeFromSuperview();
    }
    map.loadRequest(closing);
    website.loadRequest(closing);
    login_.dropLoginAlert(false);
}

// The two closings differ only in the request: an empty request here, and one built from an empty
// string below.
void WebsiteViews::removeWebView() { closeWebViews(URLRequest::empty()); }

void WebsiteViews::removeWebViewFromWebsite() { closeWebViews(URLRequest::withString("")); }

// ---- browser buttons ----

void WebsiteViews::setBrowserButtonsStatus() {
    // Returns early before buildViews; otherwise each existing button is enabled from the website
    // view's history.
    if (!aWebView_) return;
    if (goBack_) goBack_->setEnabled(aWebView_->canGoBack());
    if (goForward_) goForward_->setEnabled(aWebView_->canGoForward());
}

void WebsiteViews::goBackButtonClicked() {
    // Taps with no history are ignored; on calendar pages the zoom reset runs right after the move
    // starts.
    if (!aWebView_ || !aWebView_->canGoBack()) return;
    aWebView_->goBack();
    if (state_.isCalender) aWebView_->stringByEvaluatingJavaScriptFromString(kZoomReset);
}

void WebsiteViews::goForwardButtonClicked() {
    if (!aWebView_ || !aWebView_->canGoForward()) return;
    aWebView_->goForward();
    if (state_.isCalender) aWebView_->stringByEvaluatingJavaScriptFromString(kZoomReset);
}

void WebsiteViews::goRealoadButtonClicked() {
    if (aWebView_) aWebView_->reload();
}

// ---- the default path of a navigation ----

void WebsiteViews::followNavigation(const URLRequest& request, NavigationType type) {
    // Lays the website out again only when the command allowed it, the site has had its qualifying
    // load, and the views exist. Every such navigation repeats the layout.
    if (state_.isNavigationNeeded && state_.websitePageClicked && aWebView_ && titlebar_) {
        const Rect screen = platform::ui::Screen::mainBounds();
        const double W = screen.width(), H = screen.height();
        screen_.loadDataFromXML();
        // Example: a "bottom" layout with the bottom bar shown and no title bar gives P = 140 - 45
        // = 95, so the view starts at y 32 with height H - 95. With the title bar, P stays 140 and
        // the view starts at y 78.
        int P = (screen_.configuration().layout == "bottom" && !state_.bottomhide) ? 140 : 80;
        if (!state_.titleFlag) P -= 45;
        state_.pmodifiedSize = P;
        state_.isWebsitePageClicked = true;
        // Without the title bar, and with navigation support set to "false", the website view
        // fills the whole screen.
        if (!state_.titleFlag && screen_.configuration().hasNavigationSupport == "false")
            aWebView_->setFrame(Rect(0, 0, W, H));
        else if (!state_.titleFlag)
            aWebView_->setFrame(Rect(0, 32, W, H - P));
        else
            aWebView_->setFrame(Rect(0, 78, W, H - P));
        // The buttons sit at y 47 with the title bar and at y 0 without it; the bar itself uses 46
        // or 0.
        const double barY = state_.titleFlag ? 47 : 0;
        goReload_->setFrame(Rect(0, barY, 35, 30));
        goForward_->setFrame(Rect(W - 35, barY, 35, 30));
        goBack_->setFrame(Rect(W - 70, barY, 35, 30));
        titlebar_->setFrame(Rect(0, state_.titleFlag ? 46 : 0, W, 40));
        platform::debugLog("website view %s, title bar %s", aWebView_->frame().toString().c_str(),
                           titlebar_->frame().toString().c_str());
        for (auto* v : {titlebar_.get(), static_cast<View*>(goReload_.get()),
                        static_cast<View*>(goForward_.get()), static_cast<View*>(goBack_.get())})
            v->setHidden(false);
        state_.m_bCodePageEnable = false;
    }

    // Only link clicks dismiss the login alert, with animation; other navigation types leave it on
    // screen.
    if (type == NavigationType::LinkClicked) login_.dropLoginAlert(true);

    // authVisitWebsite is 0 once a protected site has loaded, so every later navigation starts a
    // login connection for its URL.
    if (login_.state().authVisitWebsite == 0) login_.startLoginConnection(request.urlString);

    // Notes the calendar sign-in page so the next finished load skips its zoom reset.
    if (state_.isCalender &&
        request.urlString.find("https://" + settings::calendarSignInHost() + "/ServiceLogin?") != std::string::npos)
        state_.flagcalenderloginpage = true;
}

}  // namespace tovimar
