#pragma once
// The website views of the main screen, a role of the screen: the website view
// `aWebView` (outside sites, code pages, protected sites) and the web-map view
// with its header, footer, labels and button, the title bar with its browser
// buttons, loading an address, what happens after every load and load failure
// of the page and website views, closing the views, and the default path of a
// navigation that names no command. The views and the website state stay on
// the screen, where the website commands, the router and the rotation layout
// reach them; this object keeps only its own delayed call.

#include <string>

#include "platform/core/RunLoop.h"
#include "platform/ui/WebView.h"

namespace tovimar {

class MainViewController;
class WebsiteLogin;

// Whether `address` begins with "http://" or "https://", in any letter case.
bool isWebAddress(const std::string& address);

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

private:
    void closeWebViews(const platform::ui::URLRequest& closing);

    MainViewController& screen_;
    WebsiteLogin& login_;
    // The delegate re-attached to the website view after the detached page.
    platform::TimerGroup timers_;
};

}  // namespace tovimar
