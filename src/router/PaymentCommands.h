#pragma once
// Handlers of the payment commands, which open the checkout screens of
// src/payments or start a card payment: `callpayumoney`, `ecompaypal`,
// `foodpaypal`, `newsstandpaypal`, `callstripe`.

#include <span>
#include <string>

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

}  // namespace tovimar::router::payments
