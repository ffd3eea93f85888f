// Feeds any bytes as the public-IP check page: the address read from it is
// either none or one non-empty word of the page without blanks, and pages too
// long to read give none.

#include <cstdint>
#include <string>

#include "ads/AdRequest.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string page(reinterpret_cast<const char*>(data), size);
    auto address = tovimar::ads::publicAddressFromPage(page);
    if (!address) return 0;
    check(size <= tovimar::ads::kMaxPublicIpPage);
    check(!address->empty() && address->size() < size);
    check(address->find(' ') == std::string::npos);
    check(page.find("Address:") != std::string::npos);
    return 0;
}
