#pragma once
// The page's beacon list: entries joined by "$,$", each eight fields joined by
// "@@" (uuid, major, minor, status, message, coupon, page, notify hours).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovimar::beacons {

struct BeaconEntry {
    std::string uuid, major, minor, status, message, couponIndex, selectedPage, notifyHours;
};


// The entries of a `beaconcheck` list: split at "$,$" with the last piece
// dropped (a list keeps all its entries only when it ends with "$,$").
std::vector<std::string> beaconList(std::string_view payload);

// One entry's fields; none when it has fewer than eight or its uuid is not a
// valid UUID (either would have no beacon to match).
std::optional<BeaconEntry> parseBeaconEntry(std::string_view entry);

// The rate key of a beacon: uuid, major and minor joined by "$$$$".
std::string rateKey(const std::string& uuid, const std::string& major, const std::string& minor);

// The integer value of a text as the platform reads it: leading blanks, a sign,
// then digits; 0 when there are none.
long long integerValue(std::string_view text);

}  // namespace tovimar::beacons
