#include "notifications/BeaconEntries.h"

#include <limits>

#include "platform/text/TextPieces.h"
#include "platform/text/Uuid.h"

namespace tovimar::beacons {

std::vector<std::string> beaconList(std::string_view payload) {
    auto pieces = platform::splitFields(payload, "$,$");
    pieces.pop_back();  // split always gives at least one piece
    return pieces;
}

std::optional<BeaconEntry> parseBeaconEntry(std::string_view entry) {
    auto f = platform::splitFields(entry, "@@");
    if (f.size() < 8 || !platform::Uuid::parse(f[0])) return std::nullopt;
    return BeaconEntry{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]};
}

std::string rateKey(const std::string& uuid, const std::string& major, const std::string& minor) {
    return uuid + "$$$$" + major + "$$$$" + minor;
}

long long integerValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    constexpr long long kLimit = std::numeric_limits<long long>::max() / 10 - 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value > kLimit) break;  // saturate rather than overflow
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

}  // namespace tovimar::beacons
