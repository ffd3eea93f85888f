// Feeds any bytes as the place lists of the places map (split at NUL bytes
// into latitudes, longitudes, indexes and titles) and checks the pins of both
// pin modes: pin-list mode makes no more pins than its shortest list, and
// directory mode no more than its longitudes, stopping at the first gap.

#include <cstdint>
#include <string>
#include <vector>

#include "maps/MapClasses/currentLocationViewController.h"
#include "platform/net/Url.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

std::size_t listLength(const std::string& text) {
    std::size_t n = 1;
    for (char c : text) n += c == ',';
    return n;
}

// The entries of a list the screen percent-decodes first (none when it cannot).
std::size_t decodedLength(const std::string& text) {
    auto decoded = platform::percentDecodeUtf8(text);
    return decoded ? listLength(*decoded) : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts(4);
    std::size_t at = 0;
    for (char c : bytes) {
        if (c == '\0' && at < 3)
            ++at;
        else
            parts[at] += c;
    }
    const std::string &lat = parts[0], &lon = parts[1], &index = parts[2], &titles = parts[3];
    const auto pins = tovimar::pinListEntries(index, lat, lon, titles);
    check(pins.size() <= listLength(titles) && pins.size() <= decodedLength(lat) && pins.size() <= decodedLength(lon) &&
          pins.size() <= decodedLength(index));
    bool complete = false;
    const auto directory = tovimar::directoryEntries(lat, lon, titles, complete);
    check(directory.size() <= decodedLength(lon));
    return 0;
}
