#pragma once
// Handlers of the payment commands, which open the checkout screens of
// src/payments or start a card payment: `callpayumoney`, `ecompaypal`,
// `foodpaypal`, `newsstandpaypal`, `callstripe`. Each payload is parsed into
// its screen's launch by a pure function here; the handler adds the main page's
// web view (and the card payment's overlay) and opens or starts the screen.

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "payments/PayUResultWebViewController.h"
#include "payments/PaypalWebViewViewController.h"
#include "payments/integrate/RWStripeViewController.h"
#include "platform/net/FormBody.h"
#include "router/CommandTable.h"

namespace tovimar::router::payments {

// This area's handlers by command name; the command table takes them from here.
std::span<const NamedHandler> handlers();

// The PayU checkout form of `callpayumoney`: the payload's values as the page
// sent them, the merchant key and salt from the settings.
inline constexpr const char* kPayUProductInfo = "i Phone";
struct PayUCheckout {
    std::string key, salt, txnid, amount, firstname, email, phone, surl, furl;
};
// key|txnid|amount|"i Phone"|firstname|email|u1|u2|u3|u4|u5, five empty fields, salt.
std::string payuHashText(const PayUCheckout& checkout);
// The form's pairs in their order, `hash` last. The body is their form
// encoding, so the gateway reads back exactly the values that were hashed.
platform::FormPairs payuFormPairs(const PayUCheckout& checkout, const std::string& hash);

// What the PayU checkout takes from the settings: the merchant key and salt,
// the builder's service host (of the success and failure pages) and the
// gateway's checkout address.
struct PayUSettings {
    std::string merchantKey, salt, serviceHost, checkoutUrl;
};
// The hash of a hash text (the main screen's checksum).
using Checksum = std::function<std::string(const std::string& hashText)>;

// `callpayumoney`: the result screen with the gateway's signed form request,
// under the transaction id `txnid`. No value without the payload's 12 fields.
// The handler stores the order's origin (field 11) under `orderfrom`.
std::optional<PayUResultWebViewController::Launch> parseCallPayUMoney(const ParsedCommand& parsed,
                                                                      const std::string& txnid,
                                                                      const PayUSettings& settings,
                                                                      const Checksum& checksum);

// `ecompaypal` and `foodpaypal`: the checkout screen on the whole payload,
// decoded (the empty page when it does not decode), titled `appName`.
PaypalWebViewViewController::Launch parsePaypal(const ParsedCommand& parsed, const std::string& appName);
// `newsstandpaypal`: field 0 decoded as the page, field 1 as it stands as the
// edition id, `checkBack` "YES". No value without the two fields.
std::optional<PaypalWebViewViewController::Launch> parseNewsstandPaypal(const ParsedCommand& parsed,
                                                                        const std::string& appName);

// `callstripe`: the card payment from fields 0 to 19 as they stand; fields 7
// and 8 (a client id and a key from the page) and 13 are not kept. No value
// without the 20 fields.
std::optional<RWStripeViewController::Launch> parseCallStripe(const ParsedCommand& parsed);

}  // namespace tovimar::router::payments
