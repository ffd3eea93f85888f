// Feeds any bytes as a page's beacon list, cut the way the `beaconcheck`
// command cuts it: the command table's fields with the last piece dropped, then
// each entry's fields and its rate key. Nothing may crash or read past the end;
// a parsed entry always comes from eight fields and a valid UUID.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/IntegerValue.h"
#include "notifications/BeaconEntries.h"
#include "platform/text/TextPieces.h"
#include "platform/text/Uuid.h"
#include "router/CommandTable.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tovimar;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const router::CommandRow* row = router::findCommand("beaconcheck");
    check(row != nullptr);
    auto parsed = router::parseCommand(*row, "beaconcheck:" + text);
    check(parsed && !parsed->fields.empty());
    auto list = parsed->fields;
    list.pop_back();  // the list keeps its entries up to the last "$,$"
    std::size_t total = 0;
    for (const auto& entry : list) {
        total += entry.size();
        auto entryFields = beacons::parseBeaconEntry(entry);
        if (!entryFields) continue;
        check(platform::Uuid::parse(entryFields->uuid).has_value());
        check(platform::splitFields(entry, "@@").size() >= 8);
        check(beacons::rateKey(entryFields->uuid, entryFields->major, entryFields->minor).size() ==
              entryFields->uuid.size() + entryFields->major.size() + entryFields->minor.size() + 8);
        integerValue(entryFields->notifyHours);
    }
    check(total <= text.size());
    return 0;
}
