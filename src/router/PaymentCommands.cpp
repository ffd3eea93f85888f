// The handlers of the payment commands: `callpayumoney` builds and signs the
// PayU checkout request and opens the PayU result screen; `ecompaypal`,
// `foodpaypal` and `newsstandpaypal` open the PayPal checkout screen on the
// page's HTML; `callstripe` starts the card payment, which has no screen.

#include "router/PaymentCommands.h"

#include "common/AppSettings.h"
#include "common/PageCall.h"
#include "payments/PayUResultWebViewController.h"
#include "payments/PaypalWebViewViewController.h"
#include "payments/integrate/RWStripeViewController.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/FormBody.h"
#include "platform/net/Url.h"
#include "platform/text/Localization.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Window.h"
#include "router/CommandContext.h"
#include "router/Payload.h"

namespace tovimar::router::payments {

namespace {

}  // namespace

std::string payuHashText(const PayUCheckout& c) {
    std::string text = c.key + "|" + c.txnid + "|" + c.amount + "|" + kPayUProductInfo + "|" + c.firstname + "|" +
                       c.email;
    for (const char* udf : {"u1", "u2", "u3", "u4", "u5"}) text += std::string("|") + udf;
    text += "||||||" + c.salt;
    return text;
}

platform::FormPairs payuFormPairs(const PayUCheckout& c, const std::string& hash) {
    return {{"service_provider", "payu_paisa"},
            {"key", c.key},
            {"txnid", c.txnid},
            {"amount", c.amount},
            {"productinfo", kPayUProductInfo},
            {"firstname", c.firstname},
            {"email", c.email},
            {"udf1", "u1"},
            {"udf2", "u2"},
            {"udf3", "u3"},
            {"udf4", "u4"},
            {"udf5", "u5"},
            {"surl", c.surl},
            {"furl", c.furl},
            {"phone", c.phone},
            {"hash", hash}};
}

namespace {

void callpayumoney(CommandContext& main, const CommandRequest& command) {
    PayUCheckout checkout;
    checkout.txnid = main.getTransactionID();
    auto& defaults = platform::UserDefaults::standard();
    defaults.setString(command.field(11), "orderfrom");
    defaults.synchronize();
    checkout.key = settings::payuMerchantKey();
    checkout.salt = settings::payuSalt();
    checkout.amount = command.field(0);
    checkout.firstname = command.field(3);
    checkout.email = command.field(10);
    checkout.phone = command.field(6);
    const std::string service = "http://" + settings::builderServiceHost();
    checkout.surl = service + "/services/payu-success/orderId/" + platform::percentEscapeComponent(command.field(1)) +
                    "/appId/" + platform::percentEscapeComponent(command.field(2));
    checkout.furl = service + "/services/payu-failure";

    platform::ui::URLRequest request = platform::ui::URLRequest::withString(settings::payuCheckoutUrl() + "/_payment");
    request.method = "POST";
    request.timeoutInterval = 60;
    request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");
    request.body = platform::formEncode(payuFormPairs(checkout, main.createCheckSumString(payuHashText(checkout))));

    auto screen = std::make_shared<PayUResultWebViewController>("PayUResultWebViewController");
    screen->requestResultWebView = request;
    screen->mywebview = main.webView();
    main.presentViewController(screen, true);
}

void openPaypal(CommandContext& main, std::string html, const std::optional<std::string>& newsstandID) {
    main.evaluatePageCall(pageCall("$('.tovimar-loader').hide();"));
    auto screen = std::make_shared<PaypalWebViewViewController>();
    screen->mainController = main.mainScreen();
    screen->htmlString = std::move(html);
    screen->appname = main.configuration().m_pAppName;
    if (newsstandID) {
        screen->checkBack = "YES";
        screen->newsstandID = newsstandID;
    }
    main.presentViewController(screen, false);
}

void ecompaypal(CommandContext& main, const CommandRequest& command) {
    openPaypal(main, decodedUtf8OrEmpty(command.payload()), std::nullopt);
}

void newsstandpaypal(CommandContext& main, const CommandRequest& command) {
    openPaypal(main, decodedUtf8OrEmpty(command.field(0)), command.field(1));
}

void callstripe(CommandContext& main, const CommandRequest& command) {
    auto payment = std::make_shared<RWStripeViewController>();
    // Fields 7 and 8 (a client id and a key from the page) are not kept: the
    // publishable key comes from the builder's key service alone.
    payment->nameStr = command.field(4);
    payment->cardNumberStr = command.field(0);
    payment->cvvStr = command.field(3);
    payment->expirationMonthStr = command.field(1);
    payment->expirationYearStr = command.field(2);
    payment->orderId = command.field(6);
    payment->appId = command.field(11);
    payment->email = command.field(10);
    payment->address = command.field(18);
    payment->city = command.field(14);
    payment->state = command.field(15);
    payment->country = command.field(16);
    payment->zip = command.field(17);
    payment->product = command.field(12);
    payment->currency = command.field(9);
    payment->amount = command.field(5);
    payment->reseller = command.field(19);
    payment->stripeWebView = main.webView();
    if (platform::ui::Window* window = platform::ui::ProgressOverlay::lastWindow())
        payment->hud = platform::ui::ProgressOverlay::showAddedTo(*window, true, platform::localized("Sending"));
    payment->makePayment();
}

}  // namespace

std::span<const NamedHandler> handlers() {
    static constexpr NamedHandler list[] = {
        {"callpayumoney", &callpayumoney},
        {"ecompaypal", &ecompaypal},
        {"foodpaypal", &ecompaypal},
        {"newsstandpaypal", &newsstandpaypal},
        {"callstripe", &callstripe},
    };
    return list;
}

}  // namespace tovimar::router::payments
