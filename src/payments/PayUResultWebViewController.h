#pragma once
// The PayU result screen: the checkout request that `callpayumoney` prepared,
// loaded once in a web view of its own, and the two ways its pages hand back
// a result: the script object `PayU` (PayUWebViewResponse.h), bound at each
// load decision until the first result, and a message bridge attached anew
// each time the screen comes into view. Both arrive as notifications
// ("paymentResponse", "passData") carrying the result text. The first result
// dismisses the screen and, a turn later, tells the main page by the order's
// origin (`orderfrom`): "successView" for a food order, "successViewEcom" for a
// shop order, with "Success,payu" or "failure,Payu". Later results of the same
// checkout are ignored. Back asks first; the nib's back control does not.
//
// The object is bound and bridge messages are taken only while the web view
// shows a page of the gateway's host or of the builder's service host (the
// success and failure pages) and loads no other, so no other site can report
// a result; a new load of the view drops the binding as it starts. On a live
// engine both channels reach the app from the main frame's document alone.

#include <memory>
#include <optional>
#include <string>

#include "payments/PayUWebViewResponse.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WebViewMessageBridge.h"

namespace tovimar {

class PayUResultWebViewController : public platform::ui::ViewController,
                                    public platform::ui::WebViewDelegate,
                                    public platform::ui::ScrollViewDelegate,
                                    public platform::ui::AlertViewDelegate,
                                    public PayUAppWebViewResponseDelegate {
public:
    // What the opener gives the screen: the layout, the checkout request it
    // loads once, and the main page's web view, which hears the outcome.
    struct Launch {
        std::string nibName = "PayUResultWebViewController";
        platform::ui::URLRequest requestResultWebView;
        std::weak_ptr<platform::ui::WebView> mywebview;
    };

    explicit PayUResultWebViewController(Launch launch);
    std::string className() const override { return "PayUResultWebViewController"; }

    // The acknowledgement a bridge message gets.
    static constexpr const char* kAcknowledgement = "Received";

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void configurePayUResponse();
    void handleBackButton();
    // The outcome word of a result text: "failure,Payu" when its "status" is
    // "failure" or when it has no readable "status"; else "Success,payu".
    static std::string outcomeOf(const std::optional<std::string>& result);
    void dataReceived(const platform::Notification& notification);
    void successViewEcom(const std::string& outcome);
    void PayUSuccessResponse(const std::optional<std::string>& result) override;
    void PayUFailureResponse(const std::optional<std::string>& result) override;
    void goBack();
    void backClkPayU();
    unsigned supportedInterfaceOrientations() const override;

    // Whether the web view shows a page of the gateway's or the result pages'
    // host, and loads no other.
    bool onCheckoutPage() const;

    bool shouldStartLoadWithRequest(platform::ui::WebView& webView, const platform::ui::URLRequest& request,
                                    platform::ui::NavigationType type) override;
    void webViewDidFinishLoad(platform::ui::WebView& webView) override;
    void scrollViewDidEndZooming(platform::ui::ScrollView& scrollView, platform::ui::View* view,
                                 double scale) override;
    void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;

    // The web view the checkout runs in (none before the view loads).
    const std::shared_ptr<platform::ui::WebView>& checkoutWebView() const { return resultWebView; }
    // Whether a result has come through the page's `PayU` object, after which
    // no load binds it again.
    bool resultCallbackCalled() const { return webViewResponse && webViewResponse->delegateMethodCalled(); }

private:
    template <class Delegate>
    std::shared_ptr<Delegate> as() {
        return std::shared_ptr<Delegate>(shared_from_this(), static_cast<Delegate*>(this));
    }
    Launch launch_;
    // ---- the nib ----
    std::shared_ptr<platform::ui::WebView> resultWebView;
    std::shared_ptr<platform::ui::Button> backButton;  // calls backClkPayU
    // ---- the two channels ----
    std::shared_ptr<platform::ui::WebViewMessageBridge> PayU;
    std::shared_ptr<PayUWebViewResponse> webViewResponse;
    platform::ObserverToken passData_, paymentResponse_;
    std::shared_ptr<platform::ui::AlertView> cancelAlert_;
    bool resultHandled_ = false;
};

}  // namespace tovimar
