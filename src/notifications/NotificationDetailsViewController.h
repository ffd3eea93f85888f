#pragma once
// The detail screen of a geofence notice: its message, picture and link under
// the app's themed header. It shows at once with its text and controls; the
// header picture, the background and the notice's picture fill in as each
// comes (a closed screen takes none). The link opens in a web view inside the screen; an
// internal page closes the screen and asks the main page to open it (the page
// calls follow 6 and then 3 seconds later, on this screen kept alive until then).
// The local-notification role of the app delegate opens it from a `Launch`.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

namespace tovimar {

class NotificationDetailsViewController : public platform::ui::ViewController, public platform::ui::WebViewDelegate {
public:
    // The layout file for this device: "NotificationDetailsViewController_ipad"
    // on a tablet; on a phone by the screen's side (its width in landscape, its
    // height in portrait): 480 the plain file, 667 "_ip6", 736 "_ip6P", any
    // other "_ip5".
    static std::string layoutName();

    // What the opener gives the screen (each opening the part its notice has).
    struct Launch {
        std::string nibName;                           // the layout file; empty: this device's (layoutName())
        std::string nameApp;                           // the header's title
        std::string msg;                               // the notice's text
        std::string urlImage;                          // the notice's picture
        std::string webUrl;                            // the notice's web link
        std::string internalUrl;                       // the notice's internal page
        std::weak_ptr<platform::ui::WebView> webView;  // the main web view: the page calls go there
        // Opened by the pop-up's link button: the link opens at once, and the
        // notice is not filled in.
        bool viewCheck = false;
    };

    explicit NotificationDetailsViewController(Launch launch);
    std::string className() const override { return "NotificationDetailsViewController"; }

    // ---- life cycle and actions ----
    void loadView() override;
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    unsigned supportedInterfaceOrientations() const override;
    // The link: the inner web view for a web link (web addresses only); for an
    // internal page the screen closes, the page's loader shows, and 6 seconds
    // later getPage runs.
    void urlClicked();
    // "openpagefromnotification('%@');", a spinner, and 3 seconds later dismiss.
    void getPage(const std::string& page);
    void dismiss();
    // Closes the screen, also while the inner web view is open.
    void back();

    void webViewDidStartLoad(platform::ui::WebView& webView) override;
    void webViewDidFinishLoad(platform::ui::WebView& webView) override;
    void webViewDidFailLoadWithError(platform::ui::WebView& webView, const platform::ui::Error& error) override;

    // ---- what the screen holds, for the tests ----
    const Launch& launch() const { return launch_; }
    const std::shared_ptr<platform::ui::View>& headerView() const { return headerView_; }
    const std::shared_ptr<platform::ui::View>& overlayView() const { return overlayView_; }
    const std::shared_ptr<platform::ui::ImageView>& headerPicture() const { return titleFrameImage; }
    const std::shared_ptr<platform::ui::ImageView>& backgroundPicture() const { return bgImage; }
    const std::shared_ptr<platform::ui::ImageView>& noticePicture() const { return imageUrl; }
    const std::shared_ptr<platform::ui::TextView>& message() const { return message_; }
    const std::shared_ptr<platform::ui::Button>& urlButton() const { return urlButton_; }
    const std::shared_ptr<platform::ui::Button>& backButton() const { return backButton_; }
    const std::shared_ptr<platform::ui::WebView>& innerWebView() const { return innerWebView_; }
    const std::shared_ptr<platform::ui::ActivityIndicatorView>& webSpinner() const { return webSpinner_; }
    // The inner web view is open.
    bool check() const { return check_; }

private:
    void applyTheme();
    void fillNotice();
    void sendPageCall(const platform::MarkedText& call);
    // Runs `step` on this screen after `seconds`; the step holds the screen
    // alive until it has run.
    void later(double seconds, std::function<void(NotificationDetailsViewController&)> step);

    Launch launch_;
    // ---- outlets ----
    std::shared_ptr<platform::ui::Label> appName;
    std::shared_ptr<platform::ui::View> headerView_, bgColor, overlayView_;
    std::shared_ptr<platform::ui::ImageView> titleFrameImage, imageUrl, bgImage;
    std::shared_ptr<platform::ui::TextView> message_;
    std::shared_ptr<platform::ui::Button> urlButton_, backButton_;
    // ---- state ----
    std::shared_ptr<platform::ui::WebView> innerWebView_;
    std::shared_ptr<platform::ui::ActivityIndicatorView> webSpinner_, pageSpinner;
    bool check_ = false;  // the inner web view is open
    platform::TimerGroup timers_;
};

}  // namespace tovimar
