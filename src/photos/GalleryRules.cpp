/*
 * Pure helpers for the gallery: index wrap-around, the host page an offset stands for, page and
 * caption sizes by screen size, and the handling of the entry marker and newsstand locations.
 */
#include "photos/GalleryRules.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Sandbox.h"
#include "platform/text/TextPieces.h"

namespace tovimar::photos {

std::int64_t positiveModulo(std::int64_t i, std::int64_t n) {
    if (n <= 0) return i;
    // Adding n after the first remainder lifts C++'s negative remainders into range: i = -1, n = 5
    // gives (-1 + 5) % 5 = 4.
    return ((i % n) + n) % n;
}

std::int64_t hostPage(double offsetX, double width) {
    if (!(width > 0)) return 0;
    // Rounds to the nearest page, switching at half a width: with w = 320, x = 159 gives
    // floor(-1/320) + 1 = 0 and x = 160 gives 1.
    double page = std::floor((offsetX - width / 2) / width) + 1;
    if (!std::isfinite(page)) return 0;
    // The clamp keeps huge offsets inside what the integer cast can hold.
    return static_cast<std::int64_t>(std::clamp(page, -1e15, 1e15));
}

double pageHeight(double hostHeight, double screenHeight) {
    return screenHeight <= 736 ? hostHeight - 80 : hostHeight - 60;
}

std::optional<platform::ui::Rect> captionFrame(bool landscape, double screenWidth, double screenHeight, double w,
                                               double ph) {
    using platform::ui::Rect;
    double tested = landscape ? screenWidth : screenHeight;
    if (tested == 480) return Rect(20, ph - 40, w - 40, 40);
    if (tested == 568) return Rect(20, ph - 80, w - 40, 80);
    if (tested >= 667) return Rect(20, landscape ? ph - 100 : ph - 80, w - 40, 80);
    return std::nullopt;
}

std::string withoutMarker(std::string_view text) { return platform::replaceAll(text, kEntryMarker, ""); }

bool isNewsstandLocation(std::string_view location) {
    return location.find(kNewsstandMarker) != std::string_view::npos;
}

std::optional<std::filesystem::path> newsstandFile(std::string_view location, const std::filesystem::path& documents) {
    std::size_t at = location.find(kNewsstandMarker);
    if (at == std::string_view::npos) return std::nullopt;
    std::string rest(location.substr(at + kNewsstandMarker.size()));
    return platform::resolveInside(documents / "newStandData", rest);
}

}  // namespace tovimar::photos
