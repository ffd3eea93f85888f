// The main screen's two PayU operations: the transaction id and the checksum
// of the checkout form.

#include <cmath>

#include "app/MainViewController.h"
#include "platform/text/Crypto.h"
#include "platform/text/Locale.h"

namespace tovimar {

std::string MainViewController::getTransactionID() {
    double second = std::floor(platform::currentDate());
    if (second <= lastTransactionSecond_) second = lastTransactionSecond_ + 1;
    lastTransactionSecond_ = second;
    return platform::formatDateWithPattern(second, "yyyyMMddHHmmss");
}

std::string MainViewController::createCheckSumString(const std::string& hashText) const {
    return platform::crypto::sha512Hex(hashText);
}

}  // namespace tovimar
