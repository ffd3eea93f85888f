#pragma once
// The in-app web page: one web page under a themed title bar with the app's
// name and a Back button. The page opens it with `zopim`, naming the address
// (`webURL`) and the title (`app_Name`, percent-escaped as the page sent it).
// The screen is built from its layout "Websites" in code; the bar follows the
// theme keys (`barType`: "text", "image", "none"). Only web addresses (http,
// https) are loaded; navigations inside the page to files or scripts are
// refused, and addresses are never logged.

#include <memory>
#include <string>

#include "platform/ui/Controls.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

namespace tovimar {

class Websites : public platform::ui::ViewController, public platform::ui::WebViewDelegate {
public:
    // What the opener gives the page.
    struct Launch {
        std::string nibName = "Websites";
        std::string webURL;       // the empty text shows `websiteHTML` instead
        std::string app_Name;     // the title, percent-escaped
        std::string websiteHTML;  // nobody gives it: the page is then blank
    };

    explicit Websites(Launch launch);
    std::string className() const override { return "Websites"; }

    // The layout "Websites", mirrored for right-to-left apps as it loads.
    void loadView() override;
    // The back button moved, the bar across the long side, the bar's theme.
    void viewDidLoad() override;
    // The title placed each time the screen shows; the page loaded the first time.
    void viewDidAppear(bool animated) override;
    void didRotateFromInterfaceOrientation(platform::Orientation from) override;
    bool canPerformAction(const std::string& action) const override;

    // Shows the title and starts the load.
    void setWebURL();
    // An empty load, then the screen closes.
    void Back();

    // The web view: file and script navigations refused, the rest allowed; a
    // finished load lays the web view out over the loading indicator.
    bool shouldStartLoadWithRequest(platform::ui::WebView& webView, const platform::ui::URLRequest& request,
                                    platform::ui::NavigationType type) override;
    void webViewDidStartLoad(platform::ui::WebView& webView) override;
    void webViewDidFinishLoad(platform::ui::WebView& webView) override;

    // The title as shown: percent-decoded (kept as sent when its escapes do not
    // decode), then each remaining "%20" a blank.
    static std::string displayTitle(const std::string& appName);

    // ---- what the screen shows, for the tests ----
    const Launch& launch() const { return launch_; }
    const std::shared_ptr<platform::ui::ImageView>& titleImage() const { return titleImage_; }
    const std::shared_ptr<platform::ui::View>& titelbar() const { return titelbar_; }
    const std::shared_ptr<platform::ui::Button>& backButton() const { return backButton_; }
    const std::shared_ptr<platform::ui::Label>& appNameLabel() const { return appNameLabel_; }
    const std::shared_ptr<platform::ui::WebView>& aWebView() const { return aWebView_; }

private:
    std::weak_ptr<platform::ui::WebViewDelegate> asDelegate();
    // The title across the bar, showing the app's name (when an address is given).
    void showTitle();

    Launch launch_;
    // ---- the layout's views ----
    std::shared_ptr<platform::ui::ImageView> titleImage_;  // made for the bar type "image"
    std::shared_ptr<platform::ui::View> titelbar_;
    std::shared_ptr<platform::ui::Button> backButton_;
    std::shared_ptr<platform::ui::Label> appNameLabel_;
    std::shared_ptr<platform::ui::WebView> aWebView_;
    std::shared_ptr<platform::ui::ActivityIndicatorView> Spiner;
    std::shared_ptr<platform::ui::Label> lodingLBL;
    // The page was asked for (at the first appearance).
    bool pageRequested_ = false;
    // Answers for copy, cut and paste; nothing switches it on.
    bool acopyCutAndPasteEnabled = false;
};

}  // namespace tovimar
