/*
 * Splits one entry of the beacon list into its fields, and builds the key under which a beacon's
 * last notice time is stored.
 */
#include "notifications/BeaconEntries.h"

#include "platform/text/TextPieces.h"
#include "platform/text/Uuid.h"

namespace tovimar::beacons {

std::optional<BeaconEntry> parseBeaconEntry(std::string_view entry) {
    auto f = platform::splitFields(entry, "@@");
    // Fields after the eighth are ignored.
    if (f.size() < 8 || !platform::Uuid::parse(f[0])) return std::nullopt;
    return BeaconEntry{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]};
}

std::string rateKey(const std::string& uuid, const std::string& major, const std::string& minor) {
    return uuid + "$$$$" + major + "$$$$" + minor;
}

}  // namespace tovimar::beacons
