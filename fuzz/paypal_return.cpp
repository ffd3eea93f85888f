// Feeds any bytes as an address the PayPal checkout is about to load: a
// decision is always made, and an address on no host of the builder's never
// ends the checkout.

#include <cstdint>
#include <string>

#include "payments/PaypalReturn.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tovimar::paypal;
    const std::string url(reinterpret_cast<const char*>(data), size);
    const ReturnHosts hosts{"svc.example", "apps.example", "dev.example", "shop.reseller.example"};
    ReturnHandler handler = decideReturn(url, hosts);
    const std::string host = hostOf(url);
    const bool builder = host == "svc.example" || host == "apps.example" || host == "dev.example" ||
                         host == "shop.reseller.example";
    if (handler != ReturnHandler::None && !builder) __builtin_trap();
    (void)handlerName(handler);
    return 0;
}
