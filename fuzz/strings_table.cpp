// Feeds any bytes to the localisation table reader: it must stop quietly on
// broken input and never read past the end.

#include <cstdint>
#include <string>

#include "platform/text/Localization.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto table = platform::Localization::parseStrings(std::string(reinterpret_cast<const char*>(data), size));
    (void)table;
    return 0;
}
