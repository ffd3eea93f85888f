#pragma once
// What the payment tests read of the page: the page calls of the payment
// screens (the main screen's own calls, such as those of its reappearance,
// left out).

#include <string>
#include <vector>

#include "support/TestApp.h"

namespace tovimar::test {

inline std::vector<std::string> paymentCalls(const TestApp& t) {
    static const char* const kPrefixes[] = {"$('.tovimar-loader').hide();", "successView", "successFormStripe",
                                            "paypal", "inappSuccess"};
    std::vector<std::string> out;
    for (const std::string& call : t.pageCalls())
        for (const char* prefix : kPrefixes)
            if (call.rfind(prefix, 0) == 0) {
                out.push_back(call);
                break;
            }
    return out;
}

}  // namespace tovimar::test
