#pragma once
// The web map screen: one place, given as a latitude and a longitude, on the
// web maps service's map page in a web view under a title bar. A "Loading
// Map" box lies over the web view until the first load ends, or fails. The
// shared URL cache is emptied when the screen is built and when it is left.

#include <memory>
#include <string>

#include "platform/ui/Controls.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

namespace tovimar {

class OpenMapViewController : public platform::ui::ViewController, public platform::ui::WebViewDelegate {
public:
    // What the opener gives: the place's latitude and longitude texts, its
    // address (kept, not shown) and the title ("%20" shown as a blank).
    struct Launch {
        std::string dirLat, dirLong, dirAdd, appName;
    };

    explicit OpenMapViewController(Launch launch);
    std::string className() const override { return "OpenMapViewController"; }

    // The map page: "/maps?q=LAT,LONG" on the web maps host, each coordinate
    // percent-encoded as a query value.
    static std::string mapPageAddress(const std::string& lat, const std::string& lon);

    void viewDidLoad() override;
    unsigned supportedInterfaceOrientations() const override;
    void webViewDidStartLoad(platform::ui::WebView& webView) override;
    void webViewDidFinishLoad(platform::ui::WebView& webView) override;
    void webViewDidFailLoadWithError(platform::ui::WebView& webView, const platform::ui::Error& error) override;
    void backButtonClicked();

private:
    void removeLoadingBox();

    std::string dirLat, dirLong, dirAdd, appName;
    std::shared_ptr<platform::ui::WebView> webView;
    std::shared_ptr<platform::ui::View> loadingView;
    std::shared_ptr<platform::ui::ActivityIndicatorView> activityView;
    std::shared_ptr<platform::ui::Label> loadingLabel;
    std::shared_ptr<platform::ui::View> titlebar;
    std::shared_ptr<platform::ui::Button> pbackButton;
    std::shared_ptr<platform::ui::Label> titleLabel;
};

}  // namespace tovimar
