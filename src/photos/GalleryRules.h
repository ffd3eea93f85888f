#pragma once
// The gallery's rules that depend on nothing but their arguments: the index
// arithmetic of the pager, the page a host offset stands for, the page size,
// where the caption sits, and where a newsstand picture may be read from.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/Geometry.h"

namespace tovimar::photos {

// ((i rem n) + n) rem n for n > 0: always in 0..n-1 (-1 gives n-1, n gives 0).
std::int64_t positiveModulo(std::int64_t i, std::int64_t n);

// The host page an offset stands for: floor((x - w/2) / w) + 1 (0 for a zero width).
std::int64_t hostPage(double offsetX, double width);

// The height of a page of a host `hostHeight` high on a screen `screenHeight` high.
double pageHeight(double hostHeight, double screenHeight);

// The caption's frame inside the centre image view (w x ph) for the
// orientation and screen size at load: tested is the screen's width in
// landscape and its height in portrait. None for a size the rule does not know.
std::optional<platform::ui::Rect> captionFrame(bool landscape, double screenWidth, double screenHeight, double w,
                                               double ph);

// The marker the page leaves at the end of caption, like and comment entries.
inline constexpr std::string_view kEntryMarker = "@#@#@#";
// `text` with every marker removed.
std::string withoutMarker(std::string_view text);

// A location holding "Documents/newStandData/" names a picture of a downloaded
// edition: the file at the rest of the location inside `documents`/newStandData,
// resolved and kept inside that folder. None for a location without the marker
// and for one that would lead out of the folder.
inline constexpr std::string_view kNewsstandMarker = "Documents/newStandData/";
bool isNewsstandLocation(std::string_view location);
std::optional<std::filesystem::path> newsstandFile(std::string_view location, const std::filesystem::path& documents);

}  // namespace tovimar::photos
