#pragma once
// The card payment, without a screen. The `callstripe` command makes it from
// the page's payload, puts up the "Sending" overlay and sends `makePayment`:
// the amount goes into minor units, the name and the card are checked, the
// app's publishable key comes from the builder's key service (a SOAP request
// with the SOAP time-out, answered on the main run loop while the app goes on
// under the overlay; no key, or a server field that is no host name to ask,
// is told by the alert "Error" / "Please try again" and
// "successFormStripe('cancel')"), the card-tokenization client turns the
// card into a token, and the token, the order and the amount go to the
// builder's notification address. The reply's verdict reaches the page as
// "successFormStripe(...)". The controller is held by the keep-alive registry
// from `makePayment` until its last answer, and answers the page at most once.
//
// Card data, the name and the token are secrets: nothing of them reaches the
// log or the transcript (the notification request is recorded without its
// query), and the card data is dropped once the token request has answered.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/Http.h"
#include "platform/services/CardTokenizer.h"
#include "platform/services/KeepAlive.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

namespace tovimar {

class RWStripeViewController : public platform::ui::ViewController, public platform::ui::AlertViewDelegate {
public:
    // The tag of the card-error alert.
    static constexpr int kCardErrorTag = 10;

    // What the opener gives the payment: the payload's fields, the main page's
    // web view, which hears the outcome, and the overlay the opener put up.
    struct Launch {
        std::string nameStr, cardNumberStr, cvvStr, expirationMonthStr, expirationYearStr;
        std::string orderId, appId, email, address, city, state, country, zip, product, currency, amount, reseller;
        std::weak_ptr<platform::ui::WebView> stripeWebView;
        std::shared_ptr<platform::ui::ProgressOverlay> hud;
    };

    explicit RWStripeViewController(Launch launch);
    std::string className() const override { return "RWStripeViewController"; }

    // The flow up to its asynchronous steps.
    void makePayment();
    bool validateCustomerInfo();
    // The key request, and (once the key has come) the token request.
    void performStripeOperation();
    void keyArrived(const platform::HttpResponse& reply);
    // The notification request with the token id.
    void postStripeToken(const std::string& tokenId);
    void handleStripeError(const platform::CardError& error);
    void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;

    // The notification reply.
    void connectionDidReceiveResponse(const platform::HttpResponse& response);
    void connectionDidReceiveData(const std::string& piece);
    void connectionDidFinishLoading();
    void connectionDidFailWithError(const platform::HttpResponse& response);

    // The body of the key request.
    static std::string keyRequestBody(const std::string& reseller, const std::string& appId);

private:
    // One page call, the first only.
    void answerPage(const platform::MarkedText& call);
    // Ends the flow with no key (none came, or no host to ask): the alert
    // "Error" / "Please try again", overlay removed, "cancel" to the page.
    void cancelWithoutKey();
    // Takes the opener's overlay off at once.
    void removeHud();
    void dropCardData();
    // Ends the controller's hold (it goes at the next turn).
    void finish();
    Launch launch_;
    std::int32_t calculateAmt = 0;  // the amount in minor units
    std::optional<platform::Card> stripeCard;
    std::string data;  // the notification reply as it arrives
    // Held from makePayment until finish.
    platform::KeepAlive::Hold hold_;
    platform::HttpClient::Handle keyRequest_;
    bool answered_ = false;
    std::shared_ptr<platform::ui::AlertView> alert_;
};

}  // namespace tovimar
