#pragma once
// Small text helpers of the map screens.

#include <string>
#include <string_view>
#include <vector>

namespace tovimar::maps {

// Every occurrence of `from` replaced by `to`.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);
// `text` split at every ",", empty pieces kept (an empty text is one empty piece).
std::vector<std::string> splitList(std::string_view text);

}  // namespace tovimar::maps
