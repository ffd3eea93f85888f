#pragma once
// Cutting a text at a separator (empty pieces kept), replacing every
// occurrence of one text in another, and trimming white space.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// `text` split at every occurrence of `separator`, empty pieces kept: an empty
// text gives one empty piece, a text that ends with the separator ends with an
// empty piece. An empty separator gives the whole text as the one piece.
std::vector<std::string_view> splitKeepingEmpty(std::string_view text, std::string_view separator);
// The same, each piece copied.
std::vector<std::string> splitFields(std::string_view text, std::string_view separator);

// Every occurrence of `from` replaced by `to` (an empty `from` changes nothing).
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

// `text` without the ASCII white space (space, tab, line breaks, form feed,
// vertical tab) at either end.
std::string trimmed(std::string_view text);
// The same, as a view into `text`.
std::string_view trimmedView(std::string_view text);

}  // namespace platform
