// Feeds any bytes as a page's beacon list: the entries kept, each entry's
// fields, and its rate key. Nothing may crash or read past the end; a parsed
// entry always comes from eight fields and a valid UUID.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/text/TextPieces.h"
#include "notifications/BeaconEntries.h"
#include "platform/text/Uuid.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tovimar::beacons;
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto list = beaconList(text);
    std::size_t total = 0;
    for (const auto& entry : list) {
        total += entry.size();
        auto parsed = parseBeaconEntry(entry);
        if (!parsed) continue;
        auto uuid = platform::Uuid::parse(parsed->uuid);
        check(uuid.has_value());
        check(platform::splitFields(entry, "@@").size() >= 8);
        check(rateKey(parsed->uuid, parsed->major, parsed->minor).size() ==
              parsed->uuid.size() + parsed->major.size() + parsed->minor.size() + 8);
        integerValue(parsed->notifyHours);
    }
    check(total <= text.size());
    return 0;
}
