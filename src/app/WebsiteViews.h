#pragma once
// The website views of the main screen, a role of the screen: the website view
// `aWebView` (outside sites, code pages, protected sites) and the web-map view
// with its header, footer, labels and button, the title bar with its browser
// buttons, and the website state the views follow. It opens the website view
// for the website commands (after the calendar pause for calendar pages),
// shows the web map, loads an address, answers every load and load failure of
// the page and website views, closes the views, and takes the default path of
// a navigation that names no command. The router and the rotation layout read
// the views and the state; only this role changes them.

#include <functional>
#include <memory>
#include <string>

#include "app/WebsiteLayout.h"
#include "platform/core/RunLoop.h"
#include "platform/net/Url.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"
#include "platform/ui/WebView.h"

namespace tovimar {

class MainViewController;
class WebsiteLogin;

// Whether `address` begins with "http://" or "https://", in any letter case.
bool isWebAddress(const std::string& address);

// The flags the website views follow.
struct WebsiteState {
    bool isNavigationNeeded = true;     // a followed link lays the open website out again
    bool websitePageClicked = false;    // the website has finished its first load
    bool isWebsitePageClicked = false;  // the website has been laid out again after a link
    bool changeOrientation = false;
    bool m_bCodePageEnable = false;
    // The flag "websites open with the title bar"; the screen's base class has
    // a `title` (its title text), hence the suffix.
    bool titleFlag = true;
    bool bottomhide = false;
    bool flagcalenderloginpage = false;
    int visitWebsite = 0;
    bool m_bIswebsiteOpen = false;
    int pmodifiedSize = 0;
    bool isCalender = false;
};

// A website command's opening of the website view, worked out by the router.
struct WebsiteOpening {
    website::WebsiteCommand command = website::WebsiteCommand::Websites;
    website::WebsitePayload payload;
    website::WebsiteLoad load;
    // Whether the address is a calendar page (it opens 2 seconds later).
    bool calendar = false;
    // `authenticatewebsites`: the address of the login connection.
    std::string loginUrl;
    // Runs just before a code page's HTML is loaded into the website view.
    std::function<void(platform::ui::WebView&)> beforeHtml;
};

class WebsiteViews {
public:
    WebsiteViews(MainViewController& screen, WebsiteLogin& login) : screen_(screen), login_(login) {}
    WebsiteViews(const WebsiteViews&) = delete;
    WebsiteViews& operator=(const WebsiteViews&) = delete;

    // ---- build steps of the screen's view load ----
    // The views the screen's layout supplies: the website view and the web-map
    // header and footer with their labels and button (the bands are added over
    // the page, hidden), and the web-map view.
    void buildViews();
    // The hidden title bar with the reload, back and forward buttons, placed
    // for the device and mirrored for right-to-left apps.
    void buildTitleBar();
    // The flags as the screen's view load sets them.
    void resetBeforeLoad();
    void resetAfterLoad();

    // ---- the website commands ----
    // Opens the website view (`websites`, `codepage`, `authenticatewebsites`):
    // a website still waiting for its calendar pause is replaced.
    void openWebsite(const WebsiteOpening& opening);
    // Shows the web map at `url` (`websitemappage`).
    void showWebMap(const platform::Url& url);
    // Closes both views and resets the flags, again 2 seconds later (`removewebsite`).
    void removeWebsite();
    // Hides the bars and bands, resets the flags and closes both views (`devicetoken`).
    void closeWebsiteViews();

    // Loads an address into the website view.
    void setWebURL(const std::string& address);
    // Close the website view and the web-map view with the closing request.
    void removeWebView();
    void removeWebViewFromWebsite();

    // The browser buttons of the title bar.
    void setBrowserButtonsStatus();
    void goBackButtonClicked();
    void goRealoadButtonClicked();
    void goForwardButtonClicked();

    // Load callbacks of the page web view and the website view; the screen
    // then hands each to the web container.
    void webViewDidStartLoad(platform::ui::WebView& webView);
    void webViewDidFinishLoad(platform::ui::WebView& webView);
    void webViewDidFailLoadWithError(platform::ui::WebView& webView, const platform::ui::Error& error);

    // The default path of a navigation that names no command, before the web
    // container decides: lays an open website out again, dismisses the login
    // alert on a link click, starts the HTTP-login probe while a protected site
    // is open, and notes the calendar sign-in page.
    void followNavigation(const platform::ui::URLRequest& request, platform::ui::NavigationType type);

    // ---- the views and the state ----
    const std::shared_ptr<platform::ui::WebView>& aWebView() const { return aWebView_; }
    const std::shared_ptr<platform::ui::WebView>& websiteMapView() const { return websiteMapView_; }
    const std::shared_ptr<platform::ui::View>& titlebar() const { return titlebar_; }
    const std::shared_ptr<platform::ui::Button>& m_pGoBackButton() const { return goBack_; }
    const std::shared_ptr<platform::ui::Button>& m_pGoReloadButton() const { return goReload_; }
    const std::shared_ptr<platform::ui::Button>& m_pGoForwardButton() const { return goForward_; }
    const std::shared_ptr<platform::ui::View>& mapHeaderView() const { return mapHeaderView_; }
    const std::shared_ptr<platform::ui::View>& mapFooterView() const { return mapFooterView_; }
    const std::shared_ptr<platform::ui::Label>& mapAddressLabel() const { return mapAddressLabel_; }
    const std::shared_ptr<platform::ui::Label>& mapCurAddressLabel() const { return mapCurAddressLabel_; }
    const std::shared_ptr<platform::ui::Button>& mapButton() const { return mapButton_; }
    const WebsiteState& state() const { return state_; }
    // Tests set a state up directly; the app changes it only through the steps above.
    WebsiteState& stateForTesting() { return state_; }

private:
    // Steps 3 to 10 of opening the website view.
    void openWebsiteView(const WebsiteOpening& opening);
    void hideTitleBarAndButtons();
    void resetAfterRemoval();
    void closeWebViews(const platform::ui::URLRequest& closing);

    MainViewController& screen_;
    WebsiteLogin& login_;
    std::shared_ptr<platform::ui::WebView> aWebView_, websiteMapView_;
    std::shared_ptr<platform::ui::View> titlebar_;
    std::shared_ptr<platform::ui::Button> goBack_, goReload_, goForward_;
    std::shared_ptr<platform::ui::View> mapHeaderView_, mapFooterView_;
    std::shared_ptr<platform::ui::Label> mapAddressLabel_, mapCurAddressLabel_;
    std::shared_ptr<platform::ui::Button> mapButton_;
    WebsiteState state_;
    // The delayed steps: the calendar pause before a website opens (a newer
    // website command replaces it), `removewebsite`'s second reset, and the
    // delegate re-attached to the website view after the detached page.
    // Cancelled when the screen goes.
    platform::ScopedTimer calendarPause_;
    platform::TimerGroup timers_;
};

}  // namespace tovimar
