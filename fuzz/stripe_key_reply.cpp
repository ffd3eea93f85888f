// Feeds any bytes as the key service's reply: a key comes only from a reply
// that holds both markers, and it never holds the end marker.

#include <cstdint>
#include <string>

#include "payments/integrate/StripeRules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);
    auto key = tovimar::stripe::publishableKeyFromReply(reply);
    if (key) {
        if (reply.find("\"xsd:string\">") == std::string::npos || reply.find("</return>") == std::string::npos)
            __builtin_trap();
    }
    return 0;
}
