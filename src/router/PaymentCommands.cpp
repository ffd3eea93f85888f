// The handlers of the payment commands: `callpayumoney` builds and signs the
// PayU checkout request and opens the PayU result screen; `ecompaypal`,
// `foodpaypal` and `newsstandpaypal` open the PayPal checkout screen on the
// page's HTML; `callstripe` starts the card payment, which has no screen. The
// parses are pure; the handlers add what only the running app has.

#include "router/PaymentCommands.h"

#include "common/AppSettings.h"
#include "common/PageCall.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/FormBody.h"
#include "platform/net/Url.h"
#include "platform/text/Localization.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Window.h"
#include "router/CommandContext.h"
#include "router/PayUTransactions.h"
#include "router/Payload.h"

namespace tovimar::router::payments {

// Joins the checkout's values with "|" in a fixed order. With key K, txnid T, amount 10, firstname
// A and email E it reads K|T|10|i Phone|A|E|u1|u2|u3|u4|u5||||||salt.
std::string payuHashText(const PayUCheckout& c) {
    std::string text = c.key + "|" + c.txnid + "|" + c.amount + "|" + kPayUProductInfo + "|" + c.firstname + "|" +
                       c.email;
    // The five user-defined fields carry the fixed texts u1 to u5. payuFormPairs sends the same
    // texts as udf1 to udf5, so the hash and the form agree.
    for (const char* udf : {"u1", "u2", "u3", "u4", "u5"}) text += std::string("|") + udf;
    // Six bars after u5 leave five empty fields before the salt. The salt goes into the hash but
    // not into the form pairs.
    text += "||||||" + c.salt;
    return text;
}

// Every pair except service_provider and hash comes from the same checkout that payuHashText
// reads.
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

std::optional<PayUResultWebViewController::Launch> parseCallPayUMoney(const ParsedCommand& parsed,
                                                                      const std::string& txnid,
                                                                      const PayUSettings& settings,
                                                                      const Checksum& checksum) {
    const auto& f = parsed.fields;
    // Twelve fields are required even though field 11 is read by the handler, not here. Fields 4,
    // 5, 7, 8 and 9 are not read at all.
    if (f.size() < 12) return std::nullopt;
    PayUCheckout checkout;
    checkout.txnid = txnid;
    checkout.key = settings.merchantKey;
    checkout.salt = settings.salt;
    checkout.amount = f[0];
    checkout.firstname = f[3];
    checkout.email = f[10];
    checkout.phone = f[6];
    // The success address carries the order (field 1) and the app (field 2), each percent-escaped
    // so that a "/" in them cannot add path segments. Order 42 and app 7 end the path in
    // /orderId/42/appId/7. The failure address carries neither.
    const std::string service = "http://" + settings.serviceHost;
    checkout.surl = service + "/services/payu-success/orderId/" + platform::percentEscapeComponent(f[1]) + "/appId/" +
                    platform::percentEscapeComponent(f[2]);
    checkout.furl = service + "/services/payu-failure";

    PayUResultWebViewController::Launch launch;
    auto& request = launch.requestResultWebView;
    // The request posts to the checkout address with "/_payment" appended and waits at most 60
    // seconds.
    request = platform::ui::URLRequest::withString(settings.checkoutUrl + "/_payment");
    request.method = "POST";
    request.timeoutInterval = 60;
    request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");
    // The checksum is taken over the hash text of the very checkout that fills the form, so
    // changing a checkout value after this line would leave the form and the hash out of step.
    request.body = platform::formEncode(payuFormPairs(checkout, checksum(payuHashText(checkout))));
    return launch;
}

PaypalWebViewViewController::Launch parsePaypal(const ParsedCommand& parsed, const std::string& appName) {
    PaypalWebViewViewController::Launch launch;
    // There is no field count to check here, so this parse always gives a launch.
    launch.htmlString = decodedUtf8OrEmpty(parsed.payload);
    launch.appname = appName;
    return launch;
}

std::optional<PaypalWebViewViewController::Launch> parseNewsstandPaypal(const ParsedCommand& parsed,
                                                                        const std::string& appName) {
    const auto& f = parsed.fields;
    if (f.size() < 2) return std::nullopt;
    PaypalWebViewViewController::Launch launch;
    launch.htmlString = decodedUtf8OrEmpty(f[0]);
    launch.appname = appName;
    // Only the newsstand path sets checkBack; parsePaypal leaves it at its default.
    launch.checkBack = "YES";
    launch.newsstandID = f[1];
    return launch;
}

std::optional<RWStripeViewController::Launch> parseCallStripe(const ParsedCommand& parsed) {
    const auto& f = parsed.fields;
    // Fields are copied without decoding or any check on their content, so any payload with 20
    // fields yields a launch.
    if (f.size() < 20) return std::nullopt;
    RWStripeViewController::Launch launch;
    launch.cardNumberStr = f[0];
    launch.expirationMonthStr = f[1];
    launch.expirationYearStr = f[2];
    launch.cvvStr = f[3];
    launch.nameStr = f[4];
    launch.amount = f[5];
    launch.orderId = f[6];
    launch.currency = f[9];
    launch.email = f[10];
    launch.appId = f[11];
    launch.product = f[12];
    launch.city = f[14];
    launch.state = f[15];
    launch.country = f[16];
    launch.zip = f[17];
    launch.address = f[18];
    launch.reseller = f[19];
    return launch;
}

namespace {

void callpayumoney(CommandContext& main, const CommandRequest& command) {
    const PayUSettings payu{settings::payuMerchantKey(), settings::payuSalt(), settings::builderServiceHost(),
                            settings::payuCheckoutUrl()};
    // The id is taken before the parse, so a payload with too few fields still spends one.
    auto launch = parseCallPayUMoney(command.parsed, PayUTransactions::of(main)->getTransactionID(), payu,
                                     &PayUTransactions::createCheckSumString);
    if (!launch) return;
    // The result screen gets the main page's web view, which the pure parse has no access to.
    launch->mywebview = main.webView();
    // The order the checkout is for, once its screen came up.
    main.present(std::make_shared<PayUResultWebViewController>(std::move(*launch)), true,
                 [orderFrom = command.field(11)] {
                     auto& defaults = platform::UserDefaults::standard();
                     defaults.setString(orderFrom, "orderfrom");
                     defaults.synchronize();
                 });
}

void openPaypal(CommandContext& main, PaypalWebViewViewController::Launch launch) {
    // The page's loader is hidden before the checkout opens, for both `ecompaypal` and
    // `newsstandpaypal`.
    main.evaluatePageCall(pageCall("$('.tovimar-loader').hide();"));
    launch.mainWebView = main.webView();
    main.present(std::make_shared<PaypalWebViewViewController>(std::move(launch)), false);
}

void ecompaypal(CommandContext& main, const CommandRequest& command) {
    // `foodpaypal` is bound to this same handler, so both commands open the same checkout.
    openPaypal(main, parsePaypal(command.parsed, main.configuration().m_pAppName));
}

void newsstandpaypal(CommandContext& main, const CommandRequest& command) {
    // A newsstand payload without two fields opens nothing and leaves the loader showing, since
    // openPaypal is never reached.
    if (auto launch = parseNewsstandPaypal(command.parsed, main.configuration().m_pAppName))
        openPaypal(main, std::move(*launch));
}

void callstripe(CommandContext& main, const CommandRequest& command) {
    auto launch = parseCallStripe(command.parsed);
    if (!launch) return;
    launch->stripeWebView = main.webView();
    // The progress overlay is shown only when a window is found. Without one, the payment still
    // starts, with no overlay.
    if (platform::ui::Window* window = platform::ui::ProgressOverlay::lastWindow())
        launch->hud = platform::ui::ProgressOverlay::showAddedTo(*window, true, platform::localized("Sending"));
    // The card payment has no screen to present: the controller is made and told to pay at once.
    std::make_shared<RWStripeViewController>(std::move(*launch))->makePayment();
}

}  // namespace

std::span<const NamedHandler> handlers() {
    // The table is static, so the returned span stays valid after the call. `ecompaypal` and
    // `foodpaypal` map to one function.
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
