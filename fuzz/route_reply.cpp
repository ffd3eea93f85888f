// Feeds any bytes as a reply of the web maps service: the route text found by
// the regular expression, and the points decoded from it and from the bytes
// themselves. Decoding never reads past the text, every point is a finite
// coordinate, and a text gives at most one point per two characters.

#include <cmath>
#include <cstdint>
#include <string>

#include "maps/MapClasses/MapView.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

void checkPoints(const std::string& text) {
    const auto points = tovimar::MapView::decodePolyLine(text);
    check(points.size() <= text.size() / 2);
    for (const auto& p : points) check(std::isfinite(p.latitude) && std::isfinite(p.longitude));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string route = tovimar::MapView::routeText(bytes);
    check(route.find('"') == std::string::npos);
    checkPoints(route);
    checkPoints(bytes);
    return 0;
}
