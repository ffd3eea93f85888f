#pragma once
// One entry of the page's beacon list: eight fields joined by "@@" (uuid,
// major, minor, status, message, coupon, page, notify hours).

#include <optional>
#include <string>
#include <string_view>

namespace tovimar::beacons {

struct BeaconEntry {
    std::string uuid, major, minor, status, message, couponIndex, selectedPage, notifyHours;
};

// One entry's fields; none when it has fewer than eight or its uuid is not a
// valid UUID (either would have no beacon to match).
std::optional<BeaconEntry> parseBeaconEntry(std::string_view entry);

// The rate key of a beacon: uuid, major and minor joined by "$$$$".
std::string rateKey(const std::string& uuid, const std::string& major, const std::string& minor);

}  // namespace tovimar::beacons
