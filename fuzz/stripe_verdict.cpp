// Feeds any bytes as the notification reply and as an amount: the verdict is
// one of the three words, and the minor units never crash whatever the text.

#include <cstdint>
#include <string>

#include "payments/integrate/StripeRules.h"
#include "platform/net/HostName.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    auto verdict = tovimar::stripe::verdictFromReply(bytes);
    if (verdict.outcome != "Success" && verdict.outcome != "fail" && verdict.outcome != "Cancel") __builtin_trap();
    for (const char* currency : {"USD", "KWD", "MGA", "VUV"}) (void)tovimar::stripe::minorUnits(bytes, currency);
    (void)platform::isBareHostName(bytes);
    return 0;
}
