/*
 * Hands out the checkout's per-second transaction ids and hashes its form text. The id state lives
 * in the one instance that the router state keeps.
 */
#include "router/PayUTransactions.h"

#include <cmath>

#include "platform/text/Crypto.h"
#include "platform/text/Locale.h"
#include "router/CommandContext.h"
#include "router/RouterState.h"

namespace tovimar::router {

std::shared_ptr<PayUTransactions> PayUTransactions::of(CommandContext& main) {
    return main.state().keep<PayUTransactions>();
}

std::string PayUTransactions::getTransactionID() {
    double second = std::floor(platform::currentDate());
    // Calls at 10:00:00.3 and 10:00:00.8 give ids ending 100000 and then 100001. A later call at
    // 10:00:01.2 gives 100002.
    if (second <= lastTransactionSecond_) second = lastTransactionSecond_ + 1;
    lastTransactionSecond_ = second;
    return platform::formatDateWithPattern(second, "yyyyMMddHHmmss");
}

std::string PayUTransactions::createCheckSumString(const std::string& hashText) {
    return platform::crypto::sha512Hex(hashText);
}

}  // namespace tovimar::router
