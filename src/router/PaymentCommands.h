#pragma once
// Handlers of the payment commands, which open the checkout screens of
// src/payments or start a card payment: `callpayumoney`, `ecompaypal`,
// `foodpaypal`, `newsstandpaypal`, `callstripe`.

#include <span>

#include "router/CommandTable.h"

namespace tovimar::router::payments {

// This area's handlers by command name; the command table takes them from here.
std::span<const NamedHandler> handlers();

}  // namespace tovimar::router::payments
