#pragma once
// The PayPal checkout screen: the checkout page that the main page prepared
// (HTML handed over by the `ecompaypal`, `foodpaypal` and `newsstandpaypal`
// commands) in a web view of its own under the checkout's settings header and
// a back button. It becomes its web view's delegate one run-loop turn after the
// HTML load started, so the handed-over page's own load is not watched; every
// later navigation is allowed and compared with the return addresses
// (PaypalReturn.h). The first match tells the main page the outcome one turn
// later and closes the screen one further turn later; later matches of the
// same checkout send nothing more. The back button closes it without a word to
// the page. Either way its web view stops loading as it closes, so nothing of
// the closed checkout reaches the app afterwards. Portrait only.

#include <memory>
#include <optional>
#include <string>

#include "payments/PaypalReturn.h"
#include "photos/theme/SettingsHeader.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Controls.h"
#include "platform/ui/WebView.h"
#include "platform/ui/ViewController.h"

namespace tovimar {

class PaypalWebViewViewController : public platform::ui::ViewController, public platform::ui::WebViewDelegate {
public:
    // What the opener gives the screen. The main page's web view hears the
    // outcome; it is the page of the main screen that opened the checkout.
    struct Launch {
        std::string htmlString;  // the checkout page, loaded when the view loads
        std::string appname;     // the title bar's text
        std::weak_ptr<platform::ui::WebView> mainWebView;
        std::optional<std::string> newsstandID;  // a newsstand purchase's edition id
        std::optional<std::string> checkBack;    // "YES" for a newsstand purchase; not consulted
    };

    explicit PaypalWebViewViewController(Launch launch);
    std::string className() const override { return "PaypalWebViewViewController"; }

    // ---- the screen ----
    void viewDidLoad() override;
    // Scale to fit, the HTML loaded with no base address, the delegate a turn later.
    void setWebURL(const std::string& html);
    void MakeDelegateAvailable();
    // Stops what the web view loads and dismisses the screen, animated; no page call.
    void backButtonClicked();
    unsigned supportedInterfaceOrientations() const override;

    // The watch: records the address, schedules the first matching handler, allows every load.
    bool shouldStartLoadWithRequest(platform::ui::WebView& webView, const platform::ui::URLRequest& request,
                                    platform::ui::NavigationType type) override;

    // The eight result handlers: one page call in the main web view, then the
    // dismissal a turn later.
    void runHandler(paypal::ReturnHandler handler);
    void successformbuilder() { runHandler(paypal::ReturnHandler::successformbuilder); }
    void cancelformbuilder() { runHandler(paypal::ReturnHandler::cancelformbuilder); }
    void handleSuccessRequest() { runHandler(paypal::ReturnHandler::handleSuccessRequest); }
    void handleCancelRequest() { runHandler(paypal::ReturnHandler::handleCancelRequest); }
    void handleSuccessRequestForSignUp() { runHandler(paypal::ReturnHandler::handleSuccessRequestForSignUp); }
    void handleCancelRequestForSignUp() { runHandler(paypal::ReturnHandler::handleCancelRequestForSignUp); }
    void handleSuccessRequestNewsstand() { runHandler(paypal::ReturnHandler::handleSuccessRequestNewsstand); }
    void handleCancelRequestNewsstand() { runHandler(paypal::ReturnHandler::handleCancelRequestNewsstand); }
    // The page call of `handler`.
    platform::MarkedText pageCallFor(paypal::ReturnHandler handler) const;

    // The hosts the watch compares with, read now (S, A, D from the settings;
    // O from the user defaults).
    static paypal::ReturnHosts currentHosts();

    // ---- what the screen shows ----
    const std::shared_ptr<platform::ui::WebView>& checkoutWebView() const { return webview; }
    const std::shared_ptr<platform::ui::Button>& backButton() const { return pbackButton; }
    // The last address the web view asked to load.
    const std::string& lastRequestedUrl() const { return urlString; }

private:
    template <class F>
    void later(F f);
    Launch launch_;
    std::string urlString;
    // ---- views ----
    std::shared_ptr<platform::ui::WebView> webview;
    std::shared_ptr<platform::ui::Button> pbackButton;
    theme::SettingsHeader header;
    std::shared_ptr<platform::ui::View> titlebar;
    std::shared_ptr<platform::ui::ImageView> titleImage;
    bool answered_ = false;
    platform::TimerGroup timers_;
};

}  // namespace tovimar
