// Feeds any bytes as a PayU result text and as a form body: the outcome is
// one of the two words, and
// a body that decodes encodes back to a body that decodes to the same pairs.

#include <cstdint>
#include <string>

#include "payments/PayUResultWebViewController.h"
#include "platform/net/FormBody.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string outcome = tovimar::PayUResultWebViewController::outcomeOf(bytes);
    if (outcome != "Success,payu" && outcome != "failure,Payu") __builtin_trap();
    if (auto pairs = platform::formDecode(bytes)) {
        auto again = platform::formDecode(platform::formEncode(*pairs));
        if (!again || *again != *pairs) __builtin_trap();
    }
    return 0;
}
